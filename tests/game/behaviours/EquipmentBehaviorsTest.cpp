/*
 * Checks the gestures with which people take, wear and inflate a life vest and put on an oxygen
 * mask. People are made from character prefabs, because the tests look at the vest models in the
 * pouch, in the hand and at the neck, and masks are registered with the scenario manager, whose
 * TriggerMasks drops them. A test asks for a behaviour and samples the models and the animator on
 * each frame until it ends, since much of what it checks is visible only for part of a gesture.
 * The effects on the person must hold after an interruption too.
 */
#include <gtest/gtest.h>

#include "engine/render/SkinnedMeshRenderer.h"
#include "game/behaviours/LifeVestBehaviors.h"
#include "game/behaviours/TakeAndWearOxygenMaskBehavior.h"
#include "game/cabin/OxygenMask.h"
#include "game/common/Utility.h"
#include "game/runtime/CrewMember.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

class EquipmentTest : public BehaviorTest {
protected:
    // A person on the real character model (vest models, hand mask place).
    template <class P = Passenger>
    P* Model(const std::string& name, Vector3 at, const char* prefab = "Prefabs/Characters/PassengerMaleLow") {
        engine::GameObject* go = Utility::Instantiate(prefab);
        go->SetName(name);
        go->transform().SetPosition(at);
        return go->AddComponent<P>();
    }
    engine::GameObject* Vest(Person& p, const char* path) { return &p.transform().Find(path)->gameObject(); }
    float Inflation(Person& p) {
        // The weight counts down: 100 is a deflated vest and 0 an inflated one.
        return Vest(p, life_vest::kNeckPath)->GetComponent<engine::SkinnedMeshRenderer>()->GetBlendShapeWeight(0);
    }
    // A dropped-mask box of the cabin at `at`, listed with the scenario manager.
    OxygenMask* Mask(const std::string& name, Vector3 at) {
        engine::GameObject* go = w.world.CreateGameObject(name);
        go->transform().SetPosition(at);
        // The names and nesting matter: the box holds OxygenMask, which holds Mask, which holds
        // Top. The mask test finds the worn cup again by the path OxygenMask/Mask.
        engine::GameObject* model = w.world.CreateGameObject("OxygenMask");
        model->transform().SetParent(&go->transform(), false);
        engine::GameObject* cup = w.world.CreateGameObject("Mask");
        cup->transform().SetParent(&model->transform(), false);
        engine::GameObject* top = w.world.CreateGameObject("Top");
        top->transform().SetParent(&cup->transform(), false);
        auto* mask = go->AddComponent<OxygenMask>();
        w.manager->oxygenMaskList.push_back(mask);
        return mask;
    }
    // A behaviour that has been removed counts as done as well. The handle is tested first, so
    // completed is never read through a null one.
    static bool Done(const engine::Handle<QuorvinBehavior>& b) { return !b || b->completed; }
};

TEST_F(EquipmentTest, ASeatedPassengerTakesTheVestAlongTheGestureAndWearsIt) {
    Passenger* p = Model("P", {0, 0, 0});
    w.Step();
    engine::Handle<QuorvinBehavior> b(Ask(*p, "TakeAndWearLifeVest"));
    bool pouchSeen = false, handSeen = false, wornEarly = false;
    int frames = FramesUntil([&] {
        // Pouch and hand models show for only part of the gesture, so their sightings are gathered
        // over the frames. The pouch is updated before the neck line reads it, so both appearing
        // in one frame does not count as worn too early.
        pouchSeen |= Vest(*p, life_vest::kPouchPath)->activeSelf();
        handSeen |= Vest(*p, life_vest::kHandPath)->activeSelf();
        wornEarly |= Vest(*p, life_vest::kNeckPath)->activeSelf() && !pouchSeen;
        return Done(b);
    });
    // 4 * 0.55 / 0.02 is 110 frames, the least time the gesture must take.
    EXPECT_GT(frames, int(4 * 0.55f / 0.02f)) << "the gesture plays first";
    EXPECT_TRUE(pouchSeen && handSeen);
    EXPECT_FALSE(wornEarly);
    EXPECT_TRUE(p->hasLifeVest);
    w.Step(2);
    EXPECT_TRUE(Vest(*p, life_vest::kNeckPath)->activeSelf());
    EXPECT_FALSE(Vest(*p, life_vest::kHandPath)->activeSelf());
    EXPECT_FALSE(Vest(*p, life_vest::kPouchPath)->activeSelf());
    EXPECT_EQ(Inflation(*p), 100.0f) << "worn deflated";

    engine::Handle<QuorvinBehavior> inflate(Ask(*p, "InflateLifeVest"));
    float mid = -1;
    ASSERT_GT(FramesUntil([&] {
                  // Samples the weight once, on the first frame past 45 percent of the seated
                  // animation. A value between 10 and 90 shows that the vest fills gradually.
                  if (Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("InflateLifeVestSeated") &&
                      Anim(*p).GetCurrentAnimatorStateInfo(0).normalizedTime > 0.45f && mid < 0)
                      mid = Inflation(*p);
                  return Done(inflate);
              }),
              0);
    EXPECT_GT(mid, 10.0f);
    EXPECT_LT(mid, 90.0f);
    EXPECT_EQ(Inflation(*p), 0.0f);
    EXPECT_TRUE(p->hasInflatedLiveVest);
}

TEST_F(EquipmentTest, InterruptedGesturesStillGrantTheVestAndTheInflationButATryChangesNothing) {
    Passenger* p = Model("P", {0, 0, 0});
    w.Step();
    Ask(*p, "TakeAndWearLifeVest");
    ASSERT_GT(FramesUntil([&] { return Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("TakeAndWearLifeVest"); }), 0);
    // Another 20 frames, 0.4 s, put the interruption inside the gesture, before the vest would be
    // worn in the normal way.
    w.Step(20);
    Ask(*p, "Idle");
    w.Step();
    EXPECT_TRUE(p->hasLifeVest);
    EXPECT_TRUE(Vest(*p, life_vest::kNeckPath)->activeSelf());
    // Pouch and hand models must be cleared on interruption, or the passenger would show a second
    // vest beside the worn one.
    EXPECT_FALSE(Vest(*p, life_vest::kPouchPath)->activeSelf());
    EXPECT_FALSE(Vest(*p, life_vest::kHandPath)->activeSelf());

    Ask(*p, "InflateLifeVest");
    w.Step(3);
    Ask(*p, "Idle");
    w.Step();
    EXPECT_TRUE(p->hasInflatedLiveVest);
    EXPECT_EQ(Inflation(*p), 0.0f) << "shown inflated";

    Passenger* q = Model("Q", {2, 0, 0});
    w.Step();
    engine::Handle<QuorvinBehavior> tryTaking(Ask(*q, "TryTakingLifeVest"));
    // The attempt must play its gesture although it grants nothing. Without this check a behaviour
    // that ended at once would pass too.
    bool gestured = false;
    ASSERT_GT(FramesUntil([&] {
                  gestured |= Anim(*q).GetCurrentAnimatorStateInfo(0).IsName("TryTakingLifeVest");
                  return Done(tryTaking);
              }),
              0);
    EXPECT_TRUE(gestured);
    EXPECT_FALSE(q->hasLifeVest);
    EXPECT_FALSE(Vest(*q, life_vest::kNeckPath)->activeSelf());
}

// A standing crew member reads seated (the flag's default) while its animator stands: the
// inflation follows the animator and ends; the vest comes at once, without gesture or sound.
TEST_F(EquipmentTest, AStandingCrewMemberWearsTheVestAtOnceAndInflatesStanding) {
    CrewMember* c = Model<CrewMember>("C", {0, 0, 0}, "Prefabs/Characters/CrewFemale");
    w.Step();
    // The two asserts pin down the disagreement this test is about: the flag says seated and the
    // animator says standing.
    ASSERT_TRUE(c->isSeated);
    ASSERT_FALSE(Anim(*c).GetBool("Seated"));
    QuorvinBehavior* take = Ask(*c, "TakeAndWearLifeVest");
    EXPECT_EQ(FramesToComplete(take), 1) << "the start step and the first settled frame";
    EXPECT_TRUE(c->hasLifeVest);
    EXPECT_TRUE(Vest(*c, life_vest::kNeckPath)->activeSelf());
    EXPECT_FALSE(c->gameObject().GetComponent<engine::AudioSource>()->isPlaying());
    w.Step();
    engine::Handle<QuorvinBehavior> inflate(Ask(*c, "InflateLifeVest"));
    bool standing = false;
    ASSERT_GT(FramesUntil([&] {
                  standing |= Anim(*c).GetCurrentAnimatorStateInfo(0).IsName("InflateLifeVestStanding");
                  return Done(inflate);
              }, 10.0f),
              0);
    EXPECT_TRUE(standing);
    EXPECT_TRUE(c->hasInflatedLiveVest);
}

TEST_F(EquipmentTest, DroppedMasksGoNearestFreeFirstToWhoeverStartsFirst) {
    // The far mask is listed before the near one, so taking the first free entry of the list would
    // give the first passenger the wrong mask.
    OxygenMask* far = Mask("Far", {0, 1.5f, 1.5f});
    OxygenMask* nearA = Mask("NearA", {0, 1.5f, 0.3f});
    OxygenMask* tooFar = Mask("TooFar", {0, 1.5f, 2.5f});
    Passenger* first = Model("First", {0, 0, 0});
    Passenger* second = Model("Second", {0, 0, 0.2f});
    Passenger* third = Model("Third", {0, 0, 0.1f});
    w.Step();
    w.manager->TriggerMasks();
    EXPECT_TRUE(w.manager->masksTriggered);
    engine::Handle<QuorvinBehavior> a(Ask(*first, "TakeAndWearOxygenMask"));
    auto* taking = dynamic_cast<TakeAndWearOxygenMaskBehavior*>(a.get());
    // The first passenger gets a whole frame before the second asks, so NearA is already taken.
    // The second stands only 0.1 m from it along the cabin, yet has to go for Far, 1.3 m along.
    w.Step();
    engine::Handle<QuorvinBehavior> b(Ask(*second, "TakeAndWearOxygenMask"));
    w.Step();
    EXPECT_FALSE(nearA->free);
    EXPECT_FALSE(far->free) << "the second takes the next free one, though NearA is nearer to it";
    EXPECT_TRUE(tooFar->free);
    QuorvinBehavior* c = Ask(*third, "TakeAndWearOxygenMask");
    EXPECT_EQ(FramesToComplete(c), 1) << "nothing free within 2 m: done at the start step";
    bool onHand = false;
    std::vector<std::string> chain;
    ASSERT_GT(FramesUntil([&] {
                  auto info = Anim(*first).GetCurrentAnimatorStateInfo(0);
                  // Repeated frames of one state are stored once, so the chain lists the changes
                  // of state in order.
                  if (chain.empty() || chain.back() != info.shortName()) chain.emplace_back(info.shortName());
                  // The handle is checked before the raw pointer taken from it, because the first
                  // passenger may finish while the second is still busy.
                  onHand |= a && taking->attachOnHand;
                  return Done(a) && Done(b);
              }),
              0);
    EXPECT_TRUE(onHand);
    std::vector<std::string> links = {"TakeMask_PRE", "TakeMask_POST", "SlipMask_PRE",
                                      "SlipMask_POST", "Tighten_PRE", "Tighten_POST"};
    // The search matches only an unbroken run, so a return to idle between two links would make it
    // fail.
    auto at = std::search(chain.begin(), chain.end(), links.begin(), links.end());
    EXPECT_NE(at, chain.end()) << "each link straight after the other";
    w.Step(2);
    // The person keeps the cup inside the box, not the box itself.
    EXPECT_EQ(first->oxygenMask.get(), &nearA->transform().Find("OxygenMask/Mask")->gameObject());
    EXPECT_EQ(second->oxygenMask.get(), &far->transform().Find("OxygenMask/Mask")->gameObject());
    EXPECT_FALSE(third->oxygenMask);
}

// The player's safety chain, each step chosen as from the action buttons: the controls are
// locked through every gesture and come back after it.
TEST_F(EquipmentTest, ThePlayersChainBeltBraceUnbraceVestInflateMaskLocksAndUnlocksEachTime) {
    playerObject->transform().SetPosition({0, 0, 0});
    Mask("M", {0, 1.5f, 0.3f});
    // The mask is dropped before the chain begins, so it is ready when the last gesture asks for
    // one.
    w.manager->TriggerMasks();
    w.Step();
    // The order is part of the test: Unbrace needs the Brace before it, and the vest is put on
    // before it is inflated.
    for (const char* name : {"FastenSeatBelt", "Brace", "Unbrace", "TakeAndWearLifeVest", "InflateLifeVest",
                             "TakeAndWearOxygenMask"}) {
        SCOPED_TRACE(name);
        engine::Handle<QuorvinBehavior> b(Ask(*player, name));
        w.Step(2);
        EXPECT_FALSE(controls->interactionEnabled);
        int frames = FramesUntil([&] {
            // The condition leaves out the frame in which the behaviour ends, since the controls
            // may come back from then on.
            if (!Done(b)) EXPECT_FALSE(controls->interactionEnabled);
            return Done(b);
        });
        ASSERT_GT(frames, 0);
        w.Step(2);
        EXPECT_TRUE(controls->interactionEnabled);
    }
    EXPECT_TRUE(player->hasSeatBeltFastened);
    EXPECT_FALSE(player->isBracing);
    EXPECT_TRUE(player->hasLifeVest);
    EXPECT_TRUE(player->hasInflatedLiveVest);
    EXPECT_TRUE(player->oxygenMask);
}

}  // namespace
