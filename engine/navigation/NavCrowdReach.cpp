// Where the walkers stand, coarsely: to tell that nobody walks near a place.
#include <cmath>

#include "engine/navigation/NavCrowd.h"

namespace engine {
namespace {

constexpr float kCell = 4.0f;  // m

int Cell(float v) { return int(std::floor(v / kCell)); }
unsigned Hash(int x, int z) { return unsigned(x) * 73856093u ^ unsigned(z) * 19349663u; }

}  // namespace

void NavCrowd::IndexWalkers() {
    const std::size_t walkers = walkers_.size();
    std::size_t buckets = 16;
    while (buckets < walkers * 2) buckets *= 2;
    walkerMask_ = unsigned(buckets - 1);
    walkerStart_.assign(buckets + 1, 0);
    for (int i : walkers_) {
        const Vector3 p = Get(i).pos;
        walkerStart_[(Hash(Cell(p.x), Cell(p.z)) & walkerMask_) + 1]++;
    }
    for (std::size_t h = 0; h < buckets; ++h) walkerStart_[h + 1] += walkerStart_[h];
    walkerAt_.resize(walkers);
    walkerCursor_.assign(walkerStart_.begin(), walkerStart_.end() - 1);
    for (int i : walkers_) {
        const Vector3 p = Get(i).pos;
        walkerAt_[std::size_t(walkerCursor_[Hash(Cell(p.x), Cell(p.z)) & walkerMask_]++)] = p;
    }
}

bool NavCrowd::NoWalkerWithin(Vector3 at, float reach) const {
    if (walkerStart_.empty() || !std::isfinite(at.x) || !std::isfinite(at.z) || !(reach < kCell * 64)) return false;
    for (int z = Cell(at.z - reach); z <= Cell(at.z + reach); ++z)
        for (int x = Cell(at.x - reach); x <= Cell(at.x + reach); ++x) {
            const unsigned h = Hash(x, z) & walkerMask_;
            for (int k = walkerStart_[h]; k < walkerStart_[h + 1]; ++k) {
                const Vector3 d = walkerAt_[std::size_t(k)] - at;
                // Another cell in the bucket counts too: the answer only errs on the safe side.
                if (d.x * d.x + d.z * d.z <= reach * reach) return false;
            }
        }
    return true;
}

}  // namespace engine
