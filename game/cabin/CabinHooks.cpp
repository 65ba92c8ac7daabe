#include "game/cabin/CabinHooks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace {
// By registered name, since the classes live above this layer. This runs for every
// collider a crowd zone counts, so the names become types once, and each type seen on an
// object is told apart once and kept in a slot: comparing two types compares their names.
class TypesNamed {
public:
    TypesNamed(std::initializer_list<std::string_view> names) : names_(names) {}
    bool AnyOn(const engine::GameObject& go) {
        if (!resolved_) {
            for (auto n : names_)
                if (const engine::ComponentType* t = engine::ComponentRegistry::Instance().Find(n))
                    types_.push_back(t->type);
            resolved_ = true;
        }
        for (const auto& c : go.components()) {
            const std::type_info* type = &typeid(*c);
            // A slot per type by its address: a person's dozen kinds of component rarely
            // share one, and a type that lost its slot is told apart again.
            Verdict& v = verdicts_[(reinterpret_cast<std::uintptr_t>(type) >> 4) % verdicts_.size()];
            if (v.type != type)
                v = {type, std::find(types_.begin(), types_.end(), std::type_index(*type)) != types_.end()};
            if (v.named) return true;
        }
        return false;
    }

private:
    struct Verdict {
        const std::type_info* type = nullptr;
        bool named = false;
    };
    std::vector<std::string_view> names_;
    std::vector<std::type_index> types_;
    std::array<Verdict, 64> verdicts_{};
    bool resolved_ = false;
};

bool DefaultIsPerson(const engine::GameObject& go) {
    static TypesNamed people{"Person", "Passenger", "CrewMember", "UserPassenger"};
    return people.AnyOn(go);
}
bool DefaultIsUserPassenger(const engine::GameObject& go) {
    static TypesNamed user{"UserPassenger"};
    return user.AnyOn(go);
}
}  // namespace

std::function<bool(const engine::GameObject&)> CabinHooks::isPerson = DefaultIsPerson;
std::function<bool(const engine::GameObject&)> CabinHooks::isUserPassenger = DefaultIsUserPassenger;
std::function<std::uint32_t()> CabinHooks::personLayers;

void CabinHooks::Reset() {
    isPerson = DefaultIsPerson;
    isUserPassenger = DefaultIsUserPassenger;
    personLayers = nullptr;
}
