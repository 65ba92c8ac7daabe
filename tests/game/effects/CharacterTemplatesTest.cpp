#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

// Every character carries the whole rig, and every piece of its body finds its bone.
TEST(CharacterTemplatesTest, BodiesHangOnTheRig) {
    struct Case {
        const char* name;
        float scale;
    } cases[] = {{"PassengerFemaleHigh", 1}, {"PassengerMaleHigh", 1}, {"PassengerChildHigh", 0.7f},
                 {"PassengerFemaleLow", 1},  {"PassengerMaleLow", 1},  {"PassengerChildLow", 0.7f},
                 {"CrewFemale", 1},          {"CrewMale", 1}};
    World world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* person = Resources::Instantiate(std::string("Prefabs/Characters/") + c.name);
        ASSERT_TRUE(person);
        person->transform().SetPosition({0, 0, 0});
        Transform* hand = person->transform().Find(
            "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/"
            "Bip001 R Forearm/Bip001 R Hand");
        ASSERT_TRUE(hand);
        // Standing at rest the right hand hangs at the right hip (+x is the person's right);
        // measured in the person's own space, as the looks vary its size.
        Vector3 at = person->transform().InverseTransformPoint(hand->position());
        EXPECT_NEAR(at.x, 0.2f * c.scale, 0.01f);
        EXPECT_NEAR(at.y, 0.91f * c.scale, 0.01f);
        int pieces = 0;
        for (auto* r : person->GetComponentsInChildren<SkinnedMeshRenderer>(true)) {
            for (const auto& bone : r->bones()) EXPECT_TRUE(bone.get()) << r->gameObject().name();
            pieces += int(r->bones().size());
        }
        EXPECT_GE(pieces, 18) << "torso, limbs, head and hands";
        EXPECT_FALSE(log.Contains("no bone"));
    }
}

}  // namespace
