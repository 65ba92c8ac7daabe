// Where the walkers stand, coarsely: to tell that nobody walks near a place.
#include <algorithm>
#include <cmath>

#include "engine/navigation/NavCrowd.h"

namespace engine {
namespace {

constexpr float kCell = 4.0f;  // m

// Floor division by truncation, exact well inside an int's range of cells, where queries keep
// (kFar): the inline floorf takes several times as long.
constexpr float kFar = 1e6f;  // m
int Cell(float v) {
    const float c = v / kCell;
    const int i = int(c);
    return i - int(float(i) > c);
}
unsigned Hash(int x, int z) { return unsigned(x) * 73856093u ^ unsigned(z) * 19349663u; }

}  // namespace

void NavCrowd::IndexWalkers() {
    walkerFound_.resize(walkers_.size());
    float minX = Mathf::Infinity, maxX = -Mathf::Infinity, minZ = Mathf::Infinity, maxZ = -Mathf::Infinity;
    for (std::size_t k = 0; k < walkers_.size(); ++k) {
        const Vector3 p = Get(walkers_[k]).pos;
        walkerFound_[k] = p;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    walkersMinX_ = minX, walkersMaxX_ = maxX, walkersMinZ_ = minZ, walkersMaxZ_ = maxZ;
    walkersIndexed_ = true;
    walkersBinned_ = false;
}

void NavCrowd::BinWalkers() {
    const std::size_t walkers = walkerFound_.size();
    std::size_t buckets = 16;
    while (buckets < walkers * 2) buckets *= 2;
    walkersBinned_ = true;
    // The bins hang on the walkers' buckets in their order alone: with the same as last time, each
    // walker keeps its place in them, and only where it stands is written again.
    bool same = walkerPlace_.size() == walkers && walkerStart_.size() == buckets + 1;
    for (std::size_t k = 0; same && k < walkers; ++k) {
        const Vector3 p = walkerFound_[k];
        same = (Hash(Cell(p.x), Cell(p.z)) & walkerMask_) == walkerBucket_[k];
    }
    if (same) {
        for (std::size_t k = 0; k < walkers; ++k) walkerAt_[walkerPlace_[k]] = walkerFound_[k];
        return;
    }
    walkerMask_ = unsigned(buckets - 1);
    walkerStart_.assign(buckets + 1, 0);
    walkerBucket_.resize(walkers);
    for (std::size_t k = 0; k < walkers; ++k) {
        const Vector3 p = walkerFound_[k];
        walkerBucket_[k] = Hash(Cell(p.x), Cell(p.z)) & walkerMask_;
        walkerStart_[walkerBucket_[k] + 1]++;
    }
    for (std::size_t h = 0; h < buckets; ++h) walkerStart_[h + 1] += walkerStart_[h];
    walkerAt_.resize(walkers);
    walkerPlace_.resize(walkers);
    walkerCursor_.assign(walkerStart_.begin(), walkerStart_.end() - 1);
    for (std::size_t k = 0; k < walkers; ++k) {
        walkerPlace_[k] = std::size_t(walkerCursor_[walkerBucket_[k]]++);
        walkerAt_[walkerPlace_[k]] = walkerFound_[k];
    }
}

// Every walker in the box is at least as far from `at` along each axis as the box, and so is
// its distance as the walk over the cells works it out (float rounding keeps the order), so a
// box out of reach answers for all of them.
bool NavCrowd::NoWalkerWithin(Vector3 at, float reach) {
    if (!walkersIndexed_ || !(std::fabs(at.x) < kFar) || !(std::fabs(at.z) < kFar) || !(reach < kCell * 64))
        return false;
    const float gapX = at.x > walkersMaxX_ ? at.x - walkersMaxX_ : at.x < walkersMinX_ ? walkersMinX_ - at.x : 0.0f;
    const float gapZ = at.z > walkersMaxZ_ ? at.z - walkersMaxZ_ : at.z < walkersMinZ_ ? walkersMinZ_ - at.z : 0.0f;
    if (gapX * gapX + gapZ * gapZ > reach * reach) return true;  // so too with no walkers: the box is empty
    if (!walkersBinned_) BinWalkers();
    const int x0 = Cell(at.x - reach), x1 = Cell(at.x + reach), z1 = Cell(at.z + reach);
    for (int z = Cell(at.z - reach); z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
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
