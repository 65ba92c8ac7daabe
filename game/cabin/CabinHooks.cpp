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
// object is told apart once and kept: comparing two types compares their names. Types
// sharing a slot go on to the next free one (two that took turns in one slot were told
// apart again at nearly every call), and with every slot taken the rest are told apart
// each time.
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
        // From the back: a person's kind comes after its model's components, and only its
        // behaviours after it.
        const auto& components = go.components();
        for (auto c = components.rbegin(); c != components.rend(); ++c)
            if (Named(typeid(**c))) return true;
        return false;
    }

private:
    struct Verdict {
        const std::type_info* type = nullptr;
        bool named = false;
    };
    bool Named(const std::type_info& type) {
        std::size_t at = (reinterpret_cast<std::uintptr_t>(&type) >> 4) % verdicts_.size();
        for (std::size_t probe = 0; probe < verdicts_.size(); ++probe) {
            Verdict& v = verdicts_[(at + probe) % verdicts_.size()];
            if (v.type == &type) return v.named;
            if (!v.type) {
                v = {&type, Lists(type)};
                return v.named;
            }
        }
        return Lists(type);
    }
    bool Lists(const std::type_info& type) const {
        return std::find(types_.begin(), types_.end(), std::type_index(type)) != types_.end();
    }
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
