// The default answers of who is a person and who the player: by the registered person
// kinds, however many other component types were met before and in whatever order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/cabin/CabinHooks.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

template <int N>
class Filler : public engine::Component {};

template <int... N>
void AddFillers(engine::GameObject& go, std::integer_sequence<int, N...>) {
    (go.AddComponent<Filler<N>>(), ...);
}

TEST(CabinHooksTest, PeopleAndThePlayerAreToldByKindAmongMoreTypesThanAreKept) {
    CabinHooks::Reset();
    RuntimeWorld w;
    engine::GameObject* crowd = w.world.CreateGameObject("Fillers");
    // Far more component types than the verdicts kept, so that types share slots and the
    // last ones find none free.
    AddFillers(*crowd, std::make_integer_sequence<int, 150>{});
    struct Case {
        engine::GameObject* go;
        bool person, user;
    };
    std::vector<Case> cases = {
        {crowd, false, false},
        {&w.AddPerson<Passenger>("P")->gameObject(), true, false},
        {&w.AddPerson<CrewMember>("C")->gameObject(), true, false},
        {&w.AddPerson<UserPassenger>("U")->gameObject(), true, true},
        {w.world.CreateGameObject("Empty"), false, false},
    };
    // A person with the fillers before its kind, and one with them after.
    engine::GameObject* late = w.world.CreateGameObject("Late");
    AddFillers(*late, std::make_integer_sequence<int, 150>{});
    late->AddComponent<Passenger>();
    cases.push_back({late, true, false});
    engine::GameObject* early = &w.AddPerson<CrewMember>("Early")->gameObject();
    AddFillers(*early, std::make_integer_sequence<int, 150>{});
    cases.push_back({early, true, false});
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            EXPECT_EQ(CabinHooks::IsPerson(*c.go), c.person) << c.go->name() << " round " << round;
            EXPECT_EQ(CabinHooks::IsUserPassenger(*c.go), c.user) << c.go->name() << " round " << round;
        }
}

}  // namespace
