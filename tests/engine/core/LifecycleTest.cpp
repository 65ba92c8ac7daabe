#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/CachedFind.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string>* gLog = nullptr;

// Writes each step it gets into the shared log, tagged with its label.
class Probe : public Component {
public:
    std::string label = "p";
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onLateUpdate;
    std::function<void(Probe&)> onStart;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* step) {
        if (gLog) gLog->push_back(label + "." + step + "@" + std::to_string(Time::frameCount()));
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
    World world;
};

TEST_F(LifecycleTest, CreationInsideAddStartNextFrameBeforeUpdates) {
    auto* go = world.CreateGameObject("A");
    auto* a = go->AddComponent<Probe>();
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake@0", "p.OnEnable@0"}));
    a->label = "a";
    log.clear();
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start@1", "a.Update@1", "a.LateUpdate@1"}));

    // Added during an Update: creation at once, start on the next frame, stable order.
    log.clear();
    a->onUpdate = [&](Probe& self) {
        if (Time::frameCount() == 2) self.gameObject().AddComponent<Probe>()->label = "b";
    };
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update@2", "p.Awake@2", "p.OnEnable@2", "a.LateUpdate@2",
                                             "b.Start@3", "a.Update@3", "b.Update@3", "a.LateUpdate@3",
                                             "b.LateUpdate@3"}));
}

// A step that adds many components moves the storage of the walk's list: the walk goes on
// over the members it began with, in order, and the newcomers step from the next frame.
TEST_F(LifecycleTest, StepsThatGrowTheListLeaveTheWalkWhole) {
    for (int i = 0; i < 4; ++i) world.CreateGameObject("P")->AddComponent<Probe>()->label = std::to_string(i);
    Probe* grower = world.FindObjectsOfType<Probe>()[1];
    world.Step(0.02);
    auto stepped = [&](const std::string& step) {
        log.clear();
        world.Step(0.02);
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.find(step) != std::string::npos) out.push_back(e.substr(0, e.find('.')));
        return out;
    };
    std::vector<std::string> members{"0", "1", "2", "3"};
    for (const char* walk : {"Update", "LateUpdate"}) {
        SCOPED_TRACE(walk);
        const bool late = walk == std::string("LateUpdate");
        bool grown = false;
        (late ? grower->onLateUpdate : grower->onUpdate) = [&, walk](Probe&) {
            if (std::exchange(grown, true)) return;
            for (int i = 0; i < 300; ++i) world.CreateGameObject("N")->AddComponent<Probe>()->label = walk;
        };
        const std::string step = std::string(".") + walk + "@";
        EXPECT_EQ(stepped(step), members);
        members.insert(members.end(), 300, walk);
        EXPECT_EQ(stepped(step), members);
        grower->onUpdate = grower->onLateUpdate = nullptr;
    }
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivation) {
    auto* parent = world.CreateGameObject("Parent");
    parent->SetActive(false);
    auto* child = world.CreateGameObject("Child", &parent->transform());
    child->AddComponent<Probe>();
    world.Step(0.02);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake@1", "p.OnEnable@1"}));
    world.Step(0.02);
    EXPECT_EQ(log.back(), "p.LateUpdate@2");
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable@2"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    auto* go = world.CreateGameObject("A");
    auto* p = go->AddComponent<Probe>();
    p->SetEnabled(false);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake@0", "p.OnEnable@0", "p.OnDisable@0"}));
    log.clear();
    p->SetEnabled(true);
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnEnable@2", "p.Start@3", "p.Update@3", "p.LateUpdate@3"}));
}

// Components switched off step again once switched on, their object or its parent activated:
// from inside the step walk, in that walk when their place is still ahead, from the next
// frame when it has been passed; over a long list, and after the list closed its holes.
TEST_F(LifecycleTest, ComponentsPassedOverByTheStepWalkComeBackWhenSwitchedOn) {
    constexpr int kCount = 200;
    GameObject* parent = world.CreateGameObject("Parent");
    std::vector<Probe*> row;
    for (int i = 0; i < kCount; ++i) {
        auto* go = world.CreateGameObject("P" + std::to_string(i), i == 130 ? &parent->transform() : nullptr);
        row.push_back(go->AddComponent<Probe>());
        row.back()->label = std::to_string(i);
    }
    auto updated = [&] {
        std::vector<int> out;
        for (const std::string& e : log)
            if (e.find(".Update@") != std::string::npos) out.push_back(std::stoi(e));
        return out;
    };
    auto frame = [&] {
        log.clear();
        world.Step(0.02);
        return updated();
    };
    auto allBut = [&](std::vector<int> skipped) {
        std::vector<int> out;
        for (int i = 0; i < kCount; ++i)
            if (std::find(skipped.begin(), skipped.end(), i) == skipped.end()) out.push_back(i);
        return out;
    };
    auto setOff = [&](bool on) {
        row[3]->SetEnabled(on);
        row[70]->gameObject().SetActive(on);
        parent->SetActive(on);
        row[199]->SetEnabled(on);
    };
    EXPECT_EQ(frame(), allBut({}));
    setOff(false);
    EXPECT_EQ(frame(), allBut({3, 70, 130, 199}));
    EXPECT_EQ(frame(), allBut({3, 70, 130, 199}));
    // Switched back on from the step of the one at 10: 3 has been passed already.
    row[10]->onUpdate = [&](Probe& self) {
        setOff(true);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), allBut({3}));
    EXPECT_EQ(frame(), allBut({}));

    // Most of the row destroyed, so that the list closes its holes; one kept switched off
    // through that comes back all the same.
    row[150]->SetEnabled(false);
    for (int i = 0; i < kCount; ++i)
        if (i % 10 != 0) world.Destroy(&row[i]->gameObject());
    const std::vector<int> kept{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 160, 170, 180, 190};
    EXPECT_EQ(frame(), kept);
    EXPECT_EQ(frame(), kept);
    row[150]->SetEnabled(true);
    EXPECT_EQ(frame(), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190}));
}

// Taken out of a walk by an earlier step of the same frame, in any of the ways that stop one
// stepping, a component ahead gets no more steps in it; one switched back on steps again
// from the next frame.
TEST_F(LifecycleTest, OneTakenOutByAnEarlierStepStepsNoMoreInThatFrame) {
    struct Way {
        const char* name;
        std::function<void(Probe&)> takeOut, putBack;
    };
    const std::vector<Way> ways{
        {"disabled", [](Probe& p) { p.SetEnabled(false); }, [](Probe& p) { p.SetEnabled(true); }},
        {"object off", [](Probe& p) { p.gameObject().SetActive(false); },
         [](Probe& p) { p.gameObject().SetActive(true); }},
        {"parent off", [](Probe& p) { p.transform().parent()->gameObject().SetActive(false); },
         [](Probe& p) { p.transform().parent()->gameObject().SetActive(true); }},
        {"destroyed", [&](Probe& p) { world.Destroy(&p); }, nullptr},
        {"object destroyed", [&](Probe& p) { world.Destroy(&p.gameObject()); }, nullptr},
    };
    for (const Way& way : ways)
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (late ? " in the late walk" : " in the update walk"));
            GameObject* parent = world.CreateGameObject("Parent");
            auto* first = world.CreateGameObject("First")->AddComponent<Probe>();
            auto* ahead = world.CreateGameObject("Ahead", &parent->transform())->AddComponent<Probe>();
            first->label = "first";
            ahead->label = "ahead";
            world.Step(0.02);
            (late ? first->onLateUpdate : first->onUpdate) = [&](Probe&) { way.takeOut(*ahead); };
            log.clear();
            world.Step(0.02);
            const std::string at = "@" + std::to_string(Time::frameCount());
            std::erase_if(log, [](const std::string& e) { return e.starts_with("first."); });
            std::vector<std::string> expected{"ahead.OnDisable" + at};
            if (late) expected.insert(expected.begin(), "ahead.Update" + at);
            if (!way.putBack) expected.push_back("ahead.OnDestroy" + at);
            EXPECT_EQ(log, expected);
            first->onUpdate = first->onLateUpdate = nullptr;
            if (way.putBack) {
                way.putBack(*ahead);
                log.clear();
                world.Step(0.02);
                const std::string next = "@" + std::to_string(Time::frameCount());
                EXPECT_EQ(log, (std::vector<std::string>{"first.Update" + next, "ahead.Update" + next,
                                                         "first.LateUpdate" + next, "ahead.LateUpdate" + next}));
            }
            world.Destroy(parent);
            world.Destroy(&first->gameObject());
        }
}

// Starts come in the order components joined the queue, those waiting switched off ahead of
// newcomers: one switched on by a start later in the same walk starts in it, one the walk
// has passed (or one made by a start) on the next frame; over several words of places, and
// after the queue closed its holes.
TEST_F(LifecycleTest, StartsComeInQueueOrderWhoeverSwitchesTheWaitingOn) {
    std::vector<Probe*> waiting;
    auto add = [&](std::string label, bool on) {
        auto* p = world.CreateGameObject(label)->AddComponent<Probe>();
        p->label = std::move(label);
        p->SetEnabled(on);
        return p;
    };
    for (int i = 0; i < 130; ++i) waiting.push_back(add("w" + std::to_string(i), false));
    world.Step(0.02);
    auto starts = [&] {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.find(".Start@") != std::string::npos) out.push_back(e.substr(0, e.find('.')));
        return out;
    };
    auto frame = [&] {
        log.clear();
        world.Step(0.02);
        return starts();
    };

    waiting[100]->SetEnabled(true);
    waiting[5]->SetEnabled(true);
    add("n1", true);
    EXPECT_EQ(frame(), (std::vector<std::string>{"w5", "w100", "n1"}));

    Probe* n2 = add("n2", true);
    Probe* n3 = add("n3", false);
    n2->onStart = [&](Probe&) {
        waiting[120]->SetEnabled(true);  // passed: ahead of n2
        n3->SetEnabled(true);            // behind n2
        add("n4", true);
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"n2", "n3"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"w120", "n4"}));
    EXPECT_TRUE(frame().empty());

    for (int i = 0; i < 130; ++i)
        if (i % 9 != 0 && i != 5 && i != 100 && i != 120) world.Destroy(&waiting[i]->gameObject());
    waiting[117]->SetEnabled(true);
    waiting[9]->SetEnabled(true);
    add("n5", true);
    EXPECT_EQ(frame(), (std::vector<std::string>{"w9", "w117", "n5"}));
    waiting[126]->SetEnabled(true);
    waiting[0]->SetEnabled(true);
    EXPECT_EQ(frame(), (std::vector<std::string>{"w0", "w126"}));
}

// Switched off, a component waits in the start queue; destroyed there (alone or with its
// object), it must leave it, so that the next walk of the queue meets only the living.
TEST_F(LifecycleTest, AComponentWaitingToStartLeavesTheQueueWhenDestroyed) {
    for (bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "its object destroyed" : "the component destroyed");
        auto* gone = world.CreateGameObject("Gone")->AddComponent<Probe>();
        gone->label = "gone";
        gone->SetEnabled(false);
        auto* kept = world.CreateGameObject("Kept")->AddComponent<Probe>();
        kept->label = "kept";
        kept->SetEnabled(false);
        world.Step(0.02);
        if (wholeObject)
            world.Destroy(&gone->gameObject());
        else
            world.Destroy(gone);
        world.Step(0.02);
        log.clear();
        kept->SetEnabled(true);
        world.Step(0.02);
        const int n = Time::frameCount();
        auto at = [](const char* step, int frame) { return std::string("kept.") + step + "@" + std::to_string(frame); };
        EXPECT_EQ(log, (std::vector<std::string>{at("OnEnable", n - 1), at("Start", n), at("Update", n), at("LateUpdate", n)}));
        world.Destroy(&kept->gameObject());
        world.Step(0.02);
    }
}

// What a step throws is logged with the step, the object and the reason, and the frame
// goes on with the components after it.
TEST_F(LifecycleTest, AStepThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> toss;
        const char* logged;
    } cases[] = {
        {"an exception", [] { throw std::runtime_error("seat jammed"); }, "' failed: seat jammed"},
        {"anything else", [] { throw 42; }, "' failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        auto* thrower = world.CreateGameObject("Thrower")->AddComponent<Probe>();
        thrower->onUpdate = [&](Probe&) { c.toss(); };
        auto* after = world.CreateGameObject("After")->AddComponent<Probe>();
        after->label = "after";
        world.Step(0.02);
        log.clear();
        capture.Clear();
        world.Step(0.02);
        const std::string frame = "@" + std::to_string(Time::frameCount());
        ASSERT_EQ(capture.Lines().size(), 1u);
        const std::string line = capture.Lines()[0];
        EXPECT_EQ(line.find("Update of "), 0u) << line;
        EXPECT_NE(line.find(" on 'Thrower" + std::string(c.logged)), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - std::string(c.logged).size()), c.logged) << line;
        EXPECT_NE(std::find(log.begin(), log.end(), "after.Update" + frame), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "p.LateUpdate" + frame), log.end());
        world.Destroy(&thrower->gameObject());
        world.Destroy(&after->gameObject());
        world.Step(0.02);
    }
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto* owner = world.CreateGameObject("Owner")->AddComponent<Probe>();
    owner->label = "owner";
    auto* victim = world.CreateGameObject("Victim")->AddComponent<Probe>();
    victim->label = "victim";
    Handle<Probe> h(victim);
    world.Step(0.02);
    log.clear();

    bool seenLiveAfterDestroy = false;
    owner->onUpdate = [&](Probe&) {
        if (Time::frameCount() != 2) return;
        world.Destroy(&h->gameObject());
        seenLiveAfterDestroy = bool(h) && h->label == "victim" && world.Find("Victim") != nullptr;
    };
    world.Step(0.02);
    EXPECT_TRUE(seenLiveAfterDestroy);
    // The destroyed one does no more per-frame work; its destroy steps run at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"owner.Update@2", "owner.LateUpdate@2", "victim.OnDisable@2",
                                             "victim.OnDestroy@2"}));
    EXPECT_FALSE(h);
    EXPECT_EQ(world.Find("Victim"), nullptr);
}

// Hears trigger stays, which is all it does.
class StayHearer : public Component {
    void OnTriggerStay(Collider&) override {}
};

// The count of stay hearers moves when one comes or goes, as that takes effect (a destroy
// inside a frame, at its end); switching one or its object, or any other component, does not.
TEST_F(LifecycleTest, TheCountOfStayHearersMovesWhenOneComesOrGoes) {
    auto* go = world.CreateGameObject("Owner");
    auto* child = world.CreateGameObject("Child", &go->transform());
    child->AddComponent<StayHearer>();
    auto* kept = go->AddComponent<StayHearer>();
    auto* other = world.CreateGameObject("Other");
    other->AddComponent<StayHearer>();
    auto* bystander = world.CreateGameObject("Bystander");
    bystander->AddComponent<Probe>();
    // Each case acts from an update, inside a frame.
    auto* actor = world.CreateGameObject("Actor")->AddComponent<Probe>();
    world.Step(0.02);
    struct Case {
        const char* name;
        std::function<void()> act;
        bool moves;       // at once
        bool movesByEnd;  // by the end of the frame
    };
    const Case cases[] = {
        {"added", [&] { go->AddComponent<StayHearer>(); }, true, true},
        {"other kind added", [&] { go->AddComponent<Probe>(); }, false, false},
        {"switched off", [&] { kept->SetEnabled(false); }, false, false},
        {"switched on", [&] { kept->SetEnabled(true); }, false, false},
        {"object switched off and on", [&] { go->SetActive(false), go->SetActive(true); }, false, false},
        {"destroyed", [&] { world.Destroy(kept); }, false, true},
        {"other kind destroyed", [&] { world.Destroy(bystander); }, false, false},
        {"its parent destroyed", [&] { world.Destroy(go); }, false, true},
        {"its object destroyed at once", [&] { world.DestroyImmediate(other); }, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::uint64_t before = world.changes().stayHearers;
        bool moved = false;
        actor->onUpdate = [&](Probe&) {
            k.act();
            moved = world.changes().stayHearers != before;
        };
        world.Step(0.02);
        actor->onUpdate = nullptr;
        EXPECT_EQ(moved, k.moves);
        EXPECT_EQ(world.changes().stayHearers != before, k.movesByEnd);
    }
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndDelayedDestroyWaits) {
    auto* parent = world.CreateGameObject("P");
    auto* child = world.CreateGameObject("C", &parent->transform());
    Handle<GameObject> hc(child);
    Handle<GameObject> hp(parent);
    world.Destroy(parent, 0.05f);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_TRUE(hc);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
}

TEST_F(LifecycleTest, LookupsByNamePathTagAndType) {
    auto* gui = world.CreateGameObject("GUI");
    auto* controls = world.CreateGameObject("Controls", &gui->transform());
    auto* base = world.CreateGameObject("Base", &controls->transform());
    auto* slider = world.CreateGameObject("Slider", &base->transform());
    slider->SetTag("Player");
    auto* p = slider->AddComponent<Probe>();
    EXPECT_EQ(world.Find("GUI/Controls/Base/Slider"), slider);
    EXPECT_EQ(gui->transform().Find("Controls/Base"), &base->transform());
    EXPECT_EQ(world.FindWithTag("Player"), slider);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), p);
    EXPECT_EQ(gui->GetComponentInChildren<Probe>(), p);
    EXPECT_EQ(slider->GetComponent<Component>(), p);  // base classes match

    slider->SetName("Knob");
    EXPECT_EQ(world.Find("Slider"), nullptr);
    EXPECT_EQ(world.Find("Knob"), slider);

    gui->SetActive(false);
    EXPECT_EQ(world.Find("Knob"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>(true), p);
}

// Type lookups remember each component type's cast: asked again and again, across types
// that do and do not match, through a second base that sits at an offset, they answer as
// dynamic_cast does.
struct Hearing {
    virtual ~Hearing() = default;
    int heard = 0;
};
struct Plain : Component {};
struct Listening : Component, Hearing {
    double padding[3] = {};
};
struct LoudListening : Listening {};
struct HearingFirst : Hearing, Component {};

TEST_F(LifecycleTest, TypeLookupsAnswerAsCastsDoAcrossTypesAndBases) {
    auto* plain = world.CreateGameObject("Plain");
    auto* mixed = world.CreateGameObject("Mixed");
    auto* p = plain->AddComponent<Plain>();
    auto* m0 = mixed->AddComponent<Plain>();
    auto* m1 = mixed->AddComponent<LoudListening>();
    auto* m2 = mixed->AddComponent<HearingFirst>();
    auto* m3 = mixed->AddComponent<Listening>();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(plain->GetComponent<Hearing>(), nullptr);
        EXPECT_EQ(plain->GetComponent<Plain>(), p);
        EXPECT_EQ(mixed->GetComponent<Plain>(), m0);
        EXPECT_EQ(mixed->GetComponent<Listening>(), m1);
        EXPECT_EQ(mixed->GetComponent<LoudListening>(), m1);
        EXPECT_EQ(mixed->GetComponent<Hearing>(), static_cast<Hearing*>(m1));
        EXPECT_EQ(mixed->GetComponents<Hearing>(),
                  (std::vector<Hearing*>{static_cast<Hearing*>(m1), static_cast<Hearing*>(m2), static_cast<Hearing*>(m3)}));
        EXPECT_EQ(mixed->GetComponents<Listening>(), (std::vector<Listening*>{m1, m3}));
        EXPECT_EQ(mixed->GetComponent<HearingFirst>(), m2);
    }
    mixed->GetComponent<Hearing>()->heard = 1;
    EXPECT_EQ(m1->heard, 1);
}

// More pairs of types than casts are remembered for: pairs that share a place take turns in
// it, and every cast answers as dynamic_cast does, asked over and over in changing orders.
template <int N>
struct CastRoot : Component {
    int mark = N;
};
template <int N>
struct CastLeaf : CastRoot<N % 8> {};

template <int R>
void ExpectCastAsDynamicCast(Component* c) {
    EXPECT_EQ(c->gameObject().GetComponent<CastRoot<R>>(), dynamic_cast<CastRoot<R>*>(c)) << R;
}

template <int... L, int... R>
void ExpectCastsAnswerAsDynamicCasts(World& world, std::integer_sequence<int, L...>, std::integer_sequence<int, R...>) {
    std::vector<Component*> leaves{world.CreateGameObject("Leaf")->AddComponent<CastLeaf<L>>()...};
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            Component* c = leaves[round == 1 ? leaves.size() - 1 - i : i];
            (ExpectCastAsDynamicCast<R>(c), ...);
        }
}

TEST_F(LifecycleTest, CastsOfManyPairsOfTypesAnswerAsDynamicCasts) {
    ExpectCastsAnswerAsDynamicCasts(world, std::make_integer_sequence<int, 96>{}, std::make_integer_sequence<int, 8>{});
}

// Many objects sharing a name and a tag, most of them destroyed (the indexes drop their holes
// on the way), one renamed and retagged: lookups still answer in the order objects joined.
TEST_F(LifecycleTest, NameAndTagLookupsKeepJoinOrderThroughDestroysAndRenames) {
    std::vector<GameObject*> bones;
    for (int i = 0; i < 40; ++i) {
        bones.push_back(world.CreateGameObject("Hips"));
        bones.back()->SetTag("Bone");
    }
    for (int i = 0; i < 40; ++i)
        if (i % 8 != 5) world.Destroy(bones[i]);
    world.Step(0.02);
    std::vector<GameObject*> left{bones[5], bones[13], bones[21], bones[29], bones[37]};
    EXPECT_EQ(world.FindGameObjectsWithTag("Bone"), left);
    EXPECT_EQ(world.FindWithTag("Bone"), bones[5]);
    EXPECT_EQ(world.Find("Hips"), bones[5]);

    bones[5]->SetTag("Spare");
    bones[5]->SetName("Spare");
    auto* late = world.CreateGameObject("Hips");
    late->SetTag("Bone");
    bones[5]->SetName("Hips");
    bones[5]->SetTag("Bone");
    EXPECT_EQ(world.FindWithTag("Bone"), bones[13]);
    EXPECT_EQ(world.Find("Hips"), bones[13]);
    EXPECT_EQ(world.FindWithTag("Spare"), nullptr);
    EXPECT_EQ(world.FindGameObjectsWithTag("Bone").size(), 6u);  // serial order, all six

    for (GameObject* g : world.FindGameObjectsWithTag("Bone")) world.Destroy(g);
    world.Step(0.02);
    EXPECT_EQ(world.FindWithTag("Bone"), nullptr);
    EXPECT_EQ(world.Find("Hips"), nullptr);
}

// A cached lookup answers as Find does, asked after each change Find reads: objects made,
// renamed, switched off alone or with their parent, destroyed (live until the frame ends),
// moved out of the scene, made again under the same name; and in a later world, which may
// sit where the first one did with as many changes counted.
TEST_F(LifecycleTest, CachedFindAnswersAsFindThroughEveryChange) {
    CachedFind front("Front");
    GameObject* cabin = world.CreateGameObject("Cabin");
    GameObject *first = nullptr, *second = nullptr, *third = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        GameObject** expected;
    };
    GameObject* none = nullptr;
    const Step steps[] = {
        {"none yet", [] {}, &none},
        {"made", [&] { first = world.CreateGameObject("Front", &cabin->transform()); }, &first},
        {"another of the name", [&] { second = world.CreateGameObject("Front"); }, &first},
        {"first renamed", [&] { first->SetName("Back"); }, &second},
        {"first named again, now after", [&] { first->SetName("Front"); }, &second},
        {"second switched off", [&] { second->SetActive(false); }, &first},
        {"first's parent switched off", [&] { cabin->SetActive(false); }, &none},
        {"parent on", [&] { cabin->SetActive(true); }, &first},
        {"second on", [&] { second->SetActive(true); }, &second},
        {"second destroyed in a frame, live until it ends",
         [&] {
             auto* p = cabin->AddComponent<Probe>();
             p->onUpdate = [&](Probe& self) {
                 world.Destroy(second);
                 EXPECT_EQ(front(world), second);
                 world.Destroy(&self);
             };
             world.Step(0.02);
         },
         &first},
        {"first into the template store", [&] { first->transform().SetParent(world.TemplateStore()); }, &none},
        {"made again", [&] { third = world.CreateGameObject("Front"); }, &third},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(world.Find("Front"), *step.expected) << step.what;
        EXPECT_EQ(front(world), *step.expected) << step.what;
    }

    CachedFind other("Front");
    auto made = std::make_unique<World>();
    made->CreateGameObject("Front");
    ASSERT_TRUE(other(*made));
    const std::uint64_t counted = made->changes().names;
    made.reset();
    made = std::make_unique<World>();
    made->CreateGameObject("Elsewhere");
    ASSERT_EQ(made->changes().names, counted);
    EXPECT_EQ(other(*made), nullptr);
}

// A destroyed tree takes its objects, and only those, out of every tag's list; the others
// keep their order.
TEST_F(LifecycleTest, DestroyedTreesLeaveTheOthersTaggedInOrder) {
    std::vector<GameObject*> seats;
    GameObject* cart = nullptr;
    for (int i = 0; i < 6; ++i) {
        seats.push_back(world.CreateGameObject("Seat" + std::to_string(i)));
        seats.back()->SetTag("Seat");
        if (i != 2) continue;
        cart = world.CreateGameObject("Cart");
        cart->SetTag("Seat");
        for (const char* tag : {"Seat", "Untagged", "Crew", "Seat"})
            world.CreateGameObject("Load", &cart->transform())->SetTag(tag);
    }
    world.Destroy(cart);
    world.Step(0.02);
    EXPECT_EQ(world.FindGameObjectsWithTag("Seat"), seats);
    EXPECT_EQ(world.FindWithTag("Crew"), nullptr);
    EXPECT_EQ(world.Find("Load"), nullptr);
}

namespace {
struct Seat : Component {};
struct WindowSeat : Seat {};
struct Lamp : Component {};
}  // namespace

// Lookups by type see derived types too, in creation order across types, and follow
// components added, destroyed and added again after a type's every component had gone.
TEST_F(LifecycleTest, TypeLookupsKeepCreationOrderAcrossDerivedTypes) {
    auto* go = world.CreateGameObject("Row");
    EXPECT_TRUE(world.FindObjectsOfType<Seat>().empty());
    Seat* aisle = go->AddComponent<Seat>();
    go->AddComponent<Lamp>();
    WindowSeat* window = go->AddComponent<WindowSeat>();
    Seat* middle = go->AddComponent<Seat>();
    EXPECT_EQ(world.FindObjectsOfType<Seat>(), (std::vector<Seat*>{aisle, window, middle}));
    EXPECT_EQ(world.FindObjectsOfType<WindowSeat>(), (std::vector<WindowSeat*>{window}));
    EXPECT_EQ(world.FindObjectsOfType<Component>().size(), 4u);

    world.Destroy(aisle);
    EXPECT_EQ(world.FindObjectOfType<Seat>(), window);
    EXPECT_EQ(world.FindObjectsOfType<Seat>(), (std::vector<Seat*>{window, middle}));

    // Many gone: the lists shrink, the order holds.
    std::vector<Lamp*> lamps;
    for (int i = 0; i < 40; ++i) lamps.push_back(go->AddComponent<Lamp>());
    for (int i = 0; i < 40; i += 2) world.Destroy(lamps[std::size_t(i)]);
    world.Destroy(window);
    world.Step(0.02);
    std::vector<Lamp*> kept;
    for (int i = 1; i < 40; i += 2) kept.push_back(lamps[std::size_t(i)]);
    std::vector<Lamp*> found = world.FindObjectsOfType<Lamp>();
    ASSERT_EQ(found.size(), kept.size() + 1);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), found.begin() + 1));
    EXPECT_EQ(world.FindObjectsOfType<WindowSeat>(), std::vector<WindowSeat*>{});

    WindowSeat* again = go->AddComponent<WindowSeat>();
    EXPECT_EQ(world.FindObjectsOfType<Seat>(), (std::vector<Seat*>{middle, again}));
}

TEST_F(LifecycleTest, TransformKeepsWorldPlacementOrResetsOnReparent) {
    auto* a = world.CreateGameObject("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto* b = world.CreateGameObject("B");
    b->transform().SetPosition({10, 0, 5});

    b->transform().SetParent(&a->transform(), true);
    Vector3 p = b->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(b->transform().localPosition().x, -5, 1e-4);  // a faces +x: world +z is its left

    auto* c = world.CreateGameObject("C");
    c->transform().SetLocalPosition({0, 0, 1});
    c->transform().SetParent(&a->transform(), false);
    EXPECT_NEAR(c->transform().position().x, 11, 1e-4);
    Vector3 f = a->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    EXPECT_NEAR(f.z, 0, 1e-4);
}

// World placement is cached: every kind of move, by the object or an ancestor, must show
// in the next query. The reference walks the hierarchy from the local values.
TEST_F(LifecycleTest, CachedWorldPlacementFollowsEveryMove) {
    auto reference = [](const Transform& t, Vector3 p) {
        for (const Transform* n = &t; n; n = n->parent())
            p = n->localRotation() * Vector3::Scale(n->localScale(), p) + n->localPosition();
        return p;
    };
    auto* a = world.CreateGameObject("A");
    auto* b = world.CreateGameObject("B", &a->transform());
    auto* c = world.CreateGameObject("C", &b->transform());
    auto* other = world.CreateGameObject("Other");
    b->transform().SetLocalPosition({1, 2, 3});
    b->transform().SetLocalScale({2, 1, 0.5f});
    c->transform().SetLocalPosition({0, 0, 4});
    c->transform().SetLocalEulerAngles({0, 30, 0});

    std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"root moves", [&] { a->transform().SetPosition({5, 0, 0}); }},
        {"root turns", [&] { a->transform().Rotate({0, 90, 0}, Space::Self); }},
        {"middle scales", [&] { b->transform().SetLocalScale({1, 3, 1}); }},
        {"middle turns in world", [&] { b->transform().Rotate({10, 0, 0}, Space::World); }},
        {"leaf moves in world", [&] { c->transform().SetPosition({-2, 1, 0}); }},
        {"middle reparents", [&] { b->transform().SetParent(&other->transform(), false); }},
        {"unrelated root moves", [&] { a->transform().SetLocalPosition({0, 9, 0}); }},
        {"middle detaches", [&] { b->transform().SetParent(nullptr, true); }},
        {"root moves, then the leaf's own placement before a read",
         [&] {
             b->transform().SetPosition({1, 1, 1});
             c->transform().SetLocalEulerAngles({0, 45, 0});
         }},
    };
    // The world rotation is kept apart from the matrix: each is read before the move alone,
    // with the other, or not at all, and after it in either order.
    auto referenceTurn = [](const Transform& t) {
        Quaternion q = Quaternion::identity();
        for (const Transform* n = &t; n; n = n->parent()) q = n->localRotation() * q;
        return q;
    };
    struct Reads {
        const char* what;
        bool pointBefore, turnBefore, turnFirst;
    };
    const Reads reads[] = {{"point read before, point first", true, false, false},
                           {"turn read before, turn first", false, true, true},
                           {"both read before, point first", true, true, false},
                           {"nothing read before, turn first", false, false, true}};
    for (const Reads& r : reads)
        for (auto& [what, move] : moves) {
            SCOPED_TRACE(std::string(r.what) + ": " + what);
            Transform& t = c->transform();
            if (r.pointBefore) (void)t.position();
            if (r.turnBefore) (void)t.rotation();
            std::uint32_t stamp = t.worldStamp();
            Vector3 before = reference(t, {});
            move();
            Quaternion turn;
            if (r.turnFirst) turn = t.rotation();
            Vector3 want = reference(t, {0.5f, -1, 2});
            Vector3 got = t.TransformPoint({0.5f, -1, 2});
            if (!r.turnFirst) turn = t.rotation();
            EXPECT_NEAR(got.x, want.x, 1e-4);
            EXPECT_NEAR(got.y, want.y, 1e-4);
            EXPECT_NEAR(got.z, want.z, 1e-4);
            EXPECT_NEAR(std::fabs(Quaternion::Dot(turn, referenceTurn(t))), 1, 1e-5);
            bool moved = (reference(t, {}) - before).magnitude() > 1e-5f;
            if (moved) {
                EXPECT_NE(t.worldStamp(), stamp);
            }
            if (std::string_view(what) == "unrelated root moves") {
                EXPECT_EQ(t.worldStamp(), stamp);
            }
        }

    // Set where it already stands, a transform has not moved: what skips still objects skips it.
    other->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::identity());
    (void)other->transform().position();
    const std::uint32_t still = other->transform().worldStamp();
    other->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(other->transform().worldStamp(), still);
    other->transform().SetPosition({1, 2, 3.5f});
    EXPECT_NE(other->transform().worldStamp(), still);
}

// A watcher is handed each transform it watches that may have changed since it last took its
// list and since it began to watch it: moved, alone or with an ancestor, or its object's layer
// set; each once, and none that was destroyed meanwhile. What it takes, it reads, as a watcher
// does.
TEST_F(LifecycleTest, WatchersAreHandedWhatMayHaveChangedOnce) {
    const int mine = world.AddWatcher(), theirs = world.AddWatcher();
    GameObject* root = world.CreateGameObject("Root");
    GameObject* child = world.CreateGameObject("Child", &root->transform());
    GameObject* loose = world.CreateGameObject("Loose");
    world.CreateGameObject("Unwatched", &root->transform());
    child->transform().Watch(mine);
    loose->transform().Watch(mine);
    root->transform().Watch(theirs);
    // By id, each of which must lead to one of the objects still there.
    auto take = [&](int watcher) {
        std::vector<std::uint32_t> ids;
        world.TakeChangedIds(watcher, [&](std::uint32_t id) { ids.push_back(id); });
        std::vector<std::string> names;
        for (const char* name : {"Child", "Loose", "New", "Root", "Unwatched"})
            if (GameObject* go = world.Find(name); go && std::count(ids.begin(), ids.end(), go->transform().watchId())) {
                (void)go->transform().position();
                names.push_back(name);
            }
        EXPECT_EQ(names.size(), ids.size());
        return names;
    };
    for (GameObject* go : {root, child, loose}) (void)go->transform().position();
    take(mine);
    take(theirs);

    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        Names mine, theirs;
    } cases[] = {
        {"nothing", [] {}, {}, {}},
        {"the root moves", [&] { root->transform().SetPosition({1, 0, 0}); }, {"Child"}, {"Root"}},
        {"set where it stands", [&] { root->transform().SetPosition({1, 0, 0}); }, {}, {}},
        {"moved twice, read between",
         [&] {
             child->transform().SetLocalPosition({0, 1, 0});
             (void)child->transform().position();
             child->transform().SetLocalPosition({0, 2, 0});
         },
         {"Child"}, {}},
        {"a layer set", [&] { loose->SetLayer(3); }, {"Loose"}, {}},
        {"the same layer again", [&] { loose->SetLayer(3); }, {}, {}},
        {"reparented, world placement kept",
         [&] { child->transform().SetParent(&loose->transform()); }, {"Child"}, {}},
        {"the new parent scales", [&] { loose->transform().SetLocalScale({2, 2, 2}); }, {"Child", "Loose"}, {}},
        {"moved, taken by one, moved again, then watched by the other", [&] {
             root->transform().SetPosition({2, 0, 0});
             take(theirs);
             root->transform().SetPosition({2.5f, 0, 0});
             root->transform().Watch(mine);
         },
         {}, {"Root"}},
        {"moved, watched by both", [&] { root->transform().SetPosition({3, 0, 0}); }, {"Root"}, {"Root"}},
        {"moved, one watcher let go", [&] {
             root->transform().Unwatch(mine);
             root->transform().SetPosition({4, 0, 0});
         },
         {}, {"Root"}},
        {"moved, then watched again", [&] {
             loose->transform().SetPosition({5, 0, 0});
             loose->transform().Watch(mine);
         },
         {"Child", "Loose"}, {}},
        {"moved, then destroyed",
         [&] {
             child->transform().SetLocalPosition({0, 3, 0});
             world.Destroy(child);
             world.Step(0.02);
         },
         {}, {}},
        // It may take the place the destroyed one had among the watched.
        {"a new one watched by the other, moved", [&] {
             Transform& t = world.CreateGameObject("New")->transform();
             t.Watch(theirs);
             (void)t.position();
             t.SetPosition({0, 0, 1});
         },
         {}, {"New"}},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(take(mine), c.mine) << c.what;
        EXPECT_EQ(take(theirs), c.theirs) << c.what;
    }
}

// Children with no local placement of their own (a person's body parts on its root) share the
// matrix the first of them works out. Each must still read, bit for bit, what a lone child of a
// parent placed alike reads, whichever of them is read first, after any of them moved, left or
// was destroyed.
TEST_F(LifecycleTest, ChildrenAtTheirParentsPlacementReadAsALoneChildDoes) {
    auto* parent = world.CreateGameObject("Parent");
    auto* other = world.CreateGameObject("Other");
    // Turns with negative components put -0 into the matrix, where sums of zeros would differ;
    // these are unit to the bit, so that a twin set to them holds the same bits.
    parent->transform().SetLocalPosition({1, -2, 3});
    parent->transform().SetLocalRotation({-0.5f, -0.5f, 0.5f, 0.5f});
    other->transform().SetLocalRotation({0.5f, 0.5f, 0.5f, -0.5f});
    std::vector<GameObject*> kids;
    for (const char* name : {"A", "B", "C", "D"}) kids.push_back(world.CreateGameObject(name, &parent->transform()));
    GameObject *a = kids[0], *b = kids[1], *c = kids[2], *d = kids[3];
    d->transform().SetLocalPosition({0, 0.5f, 0});

    // Reads every child in the given order and compares each with a lone child, under a root
    // placed as its parent, holding its local values.
    auto check = [&](std::vector<GameObject*> order) {
        for (GameObject* kid : order) {
            SCOPED_TRACE(kid->name());
            const Transform& t = kid->transform();
            const Transform& p = *t.parent();
            GameObject* twinParent = world.CreateGameObject("TwinParent");
            twinParent->transform().SetLocalPosition(p.localPosition());
            twinParent->transform().SetLocalRotation(p.localRotation());
            twinParent->transform().SetLocalScale(p.localScale());
            Transform& twin = world.CreateGameObject("Twin", &twinParent->transform())->transform();
            twin.SetLocalPosition(t.localPosition());
            twin.SetLocalRotation(t.localRotation());
            twin.SetLocalScale(t.localScale());
            ASSERT_TRUE(SameBits(twinParent->transform().localRotation(), p.localRotation()));
            ASSERT_TRUE(SameBits(twin.localRotation(), t.localRotation()));
            for (Vector3 v : {Vector3{}, Vector3{-0.0f, 1, -0.0f}, Vector3{0.25f, -3, 7}}) {
                const Vector3 got = t.TransformPoint(v), want = twin.TransformPoint(v);
                EXPECT_TRUE(SameBits(got, want)) << got.x << " " << got.y << " " << got.z;
            }
            const Vector3 gotScale = t.lossyScale(), wantScale = twin.lossyScale();
            EXPECT_TRUE(SameBits(gotScale, wantScale));
            world.Destroy(twinParent);
        }
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<GameObject*> order;
    };
    const std::vector<Step> steps = {
        {"first read", [] {}, {a, b, c, d}},
        {"the parent moves, the last read first", [&] { parent->transform().SetPosition({4, 0, -1}); }, {d, c, b, a}},
        {"the one read first takes an offset as the parent moves",
         [&] {
             c->transform().SetLocalPosition({0, 1, 0});
             parent->transform().SetPosition({4, 0, -2});
         },
         {c, b, a}},
        {"and gives it back while the parent turns",
         [&] {
             c->transform().SetLocalPosition({});
             parent->transform().SetLocalRotation({0, -1, 0, 0});
         },
         {c, a, b, d}},
        {"the parent scales, one of them is scaled",
         [&] {
             parent->transform().SetLocalScale({2, -1, 0.5f});
             b->transform().SetLocalScale({1, 1, 2});
         },
         {b, a, c}},
        {"the one read first leaves for another parent",
         [&] {
             b->transform().SetLocalScale(Vector3::one());
             parent->transform().SetPosition({0, 1, 0});
             (void)b->transform().position();
             b->transform().SetParent(&other->transform(), false);
         },
         {b, a, c}},
        {"the one read first is destroyed",
         [&] {
             parent->transform().SetPosition({0, 1.5f, 0});
             (void)a->transform().position();
             world.Destroy(a);
             world.Step(0.02);
             parent->transform().SetPosition({0, 2, 0});
         },
         {c, d}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        check(s.order);
    }
}

// A move marks stale every child read since the last one, wherever it sits among many siblings
// and however the siblings were rearranged in between: each child then reads where its parent
// put it.
TEST_F(LifecycleTest, AMoveReachesEveryChildReadSinceAmongManySiblings) {
    auto* parent = world.CreateGameObject("Parent");
    auto* other = world.CreateGameObject("Other");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 70; ++i) {
        kids.push_back(world.CreateGameObject("Kid" + std::to_string(i), &parent->transform()));
        kids.back()->transform().SetLocalPosition({float(i), 0, 0});
    }
    auto kid = [&](int i) { return &kids[std::size_t(i)]->transform(); };
    struct Case {
        const char* what;
        std::function<void()> rearrange;
    } cases[] = {
        {"as made", [] {}},
        {"the first to the end", [&] { kid(0)->SetAsLastSibling(); }},
        {"the last to the front", [&] { kid(69)->SetAsFirstSibling(); }},
        {"one from the middle leaves", [&] { kid(30)->SetParent(&other->transform(), false); }},
        {"and comes back", [&] { kid(30)->SetParent(&parent->transform(), false); }},
        {"one destroyed", [&] {
             world.Destroy(kids[10]);
             world.Step(0.02);
             kids.erase(kids.begin() + 10);
         }},
    };
    float x = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.rearrange();
        for (GameObject* k : kids) (void)k->transform().position();
        parent->transform().SetPosition({++x, 0, 0});
        for (GameObject* k : kids) {
            const Transform& t = k->transform();
            EXPECT_EQ(t.position().x, t.parent()->position().x + t.localPosition().x) << k->name();
        }
        // Read only a few, far apart, before the next move.
        parent->transform().SetPosition({++x, 0, 0});
        for (int i : {1, 30, 31, 40, 62, 63, 66}) (void)kid(i)->position();
        parent->transform().SetPosition({++x, 0, 0});
        for (int i : {1, 30, 31, 40, 62, 63, 66})
            EXPECT_EQ(kid(i)->position().x, kid(i)->parent()->position().x + kid(i)->localPosition().x) << i;
    }
}

// The state hash reads placements bit for bit, so a child's world placement keeps even the
// sign of a zero: a mirrored child of a parent at -0 maps -0 to -0.
TEST_F(LifecycleTest, WorldPlacementKeepsTheSignOfZero) {
    auto* parent = world.CreateGameObject("Parent");
    parent->transform().SetPosition({-0.0f, 0, 0});
    auto* child = world.CreateGameObject("Child", &parent->transform());
    child->transform().SetLocalPosition({-0.0f, -1, -1});
    child->transform().SetLocalScale({1, -1, 1});
    const Vector3 p = child->transform().TransformPoint({-0.0f, 1, -1});
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_TRUE(std::signbit(p.x));
}

// A point set in world space lands where the inverse sums through the parents put it, to the
// bit: under a root with no placement those give most points back as they are, but not every
// zero, infinity or NaN.
TEST_F(LifecycleTest, PointsSetInWorldLandWhereTheInverseSumsPutThem) {
    auto* root = world.CreateGameObject("Root");
    auto* mid = world.CreateGameObject("Mid", &root->transform());
    auto* child = world.CreateGameObject("Child", &root->transform());
    auto* grandchild = world.CreateGameObject("Grandchild", &mid->transform());
    const float inf = Mathf::Infinity, nan = std::nanf("");
    const std::vector<Vector3> points = {
        {1.5f, -2.25f, 3}, {1e-40f, -7, 0.125f}, {-0.0f, 1, 2},  {0, -1, 2},   {-0.0f, -1, 0},
        {2, 0, -0.0f},     {inf, 1, 1},          {1, -inf, 2},   {nan, 1, 2},  {-0.0f, -0.0f, -0.0f},
    };
    struct Parent {
        const char* what;
        std::function<void()> place;
    };
    // A read refreshes the root's placement; a move marks it for the next read.
    auto read = [&] { (void)child->transform().position(); };
    const std::vector<Parent> parents = {
        {"a root with no placement", read},
        {"moved since it was read", [&] { root->transform().SetLocalPosition({0, 3, 0}); }},
        {"moved back", [&] { root->transform().SetLocalPosition({}); }},
        {"moved back and read", read},
        {"turned by minus zero", [&] {
             root->transform().SetLocalRotation({-0.0f, -0.0f, -0.0f, 1});
             read();
         }},
        {"turned and scaled", [&] {
             root->transform().SetLocalRotation({0, 0.6f, 0, 0.8f});
             root->transform().SetLocalScale({2, 1, 0.5f});
             read();
         }},
    };
    for (const Parent& parent : parents) {
        SCOPED_TRACE(parent.what);
        parent.place();
        for (Transform* t : {&child->transform(), &grandchild->transform()})
            for (Vector3 p : points) {
                SCOPED_TRACE(t->gameObject().name() + " at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                             std::to_string(p.z));
                t->SetLocalPosition({5, 5, 5});
                t->SetPosition(p);
                const Vector3 got = t->localPosition(), want = t->parent()->InverseTransformPoint(p);
                EXPECT_TRUE(SameBits(got, want)) << got.x << " " << got.y << " " << got.z;
            }
    }
}

}  // namespace
