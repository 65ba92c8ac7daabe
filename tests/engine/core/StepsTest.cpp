#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Counts the steps it gets; the classes below reach them in the ways derived code does.
class Counting : public Component {
public:
    int updates = 0;
    int lateUpdates = 0;
};

class Plain : public Counting {};
// Overrides with any access, through a class that has no step of its own.
class PrivateStep : public Plain {
    void Update() override { ++updates; }
};
class ProtectedStep : public Counting {
protected:
    void Update() override { ++updates; }
};
class InheritsStep : public ProtectedStep {};
// A derived step that runs its base's step first: the base's, not a default.
class ExtendsStep : public InheritsStep {
protected:
    void Update() override {
        InheritsStep::Update();
        ++updates;
    }
};
class LateOnly : public Plain {
public:
    void LateUpdate() override { ++lateUpdates; }
};

static_assert(!detail::ComponentSteps::HasUpdate<Plain>() && !detail::ComponentSteps::HasLateUpdate<Plain>());
static_assert(detail::ComponentSteps::HasUpdate<PrivateStep>());
static_assert(detail::ComponentSteps::HasUpdate<InheritsStep>() && !detail::ComponentSteps::HasLateUpdate<InheritsStep>());
static_assert(!detail::ComponentSteps::HasUpdate<LateOnly>() && detail::ComponentSteps::HasLateUpdate<LateOnly>());

class ExtendsStepFromFile : public ExtendsStep {};
CABINDRILL_COMPONENT(ExtendsStepFromFile);

TEST(ComponentSteps, EveryOverrideKeepsRunningFrameAfterFrameHoweverItIsReached) {
    World world;
    GameObject* go = world.CreateGameObject("Steps");
    auto* plain = go->AddComponent<Plain>();
    auto* priv = go->AddComponent<PrivateStep>();
    auto* inherited = go->AddComponent<InheritsStep>();
    auto* extended = go->AddComponent<ExtendsStep>();
    auto* late = go->AddComponent<LateOnly>();
    // Made by the registry, as scene files and clones make components.
    auto* fromFile = static_cast<Counting*>(
        go->AddComponent(ComponentRegistry::Instance().Find("ExtendsStepFromFile")->make()));
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_EQ(plain->updates + plain->lateUpdates, 0);
    EXPECT_EQ(priv->updates, 5);
    EXPECT_EQ(inherited->updates, 5);
    EXPECT_EQ(extended->updates, 10);
    EXPECT_EQ(fromFile->updates, 10);
    EXPECT_EQ(late->lateUpdates, 5);
    EXPECT_EQ(late->updates, 0);

    GameObject* copy = world.Instantiate(*go);
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(copy->GetComponent<ExtendsStepFromFile>()->updates, 4);
}

// Notes its late steps (or, told to, its per-frame steps) in a shared log; told to, it sits
// that walk out from its next step on, and its step may run something (wake others).
class Sleeper : public Component {
public:
    std::string label;
    std::vector<std::string>* log = nullptr;
    bool sleep = false;
    bool perFrame = false;  // the per-frame walk instead of the late one
    std::function<void()> then;
    using Component::SitOutLateUpdate;
    using Component::SitOutUpdate;
    void Wake() { perFrame ? RejoinUpdate() : RejoinLateUpdate(); }

protected:
    void Update() override {
        if (perFrame) Note();
    }
    void LateUpdate() override {
        if (!perFrame) Note();
    }

private:
    void Note() {
        log->push_back(label);
        if (then) then();
        if (sleep) perFrame ? SitOutUpdate() : SitOutLateUpdate();
    }
};

struct SleeperRow {
    World world;
    std::vector<std::string> log;
    std::vector<Sleeper*> row;
    explicit SleeperRow(int n, bool perFrame = false) {
        for (int i = 0; i < n; ++i) {
            auto* s = world.CreateGameObject("S" + std::to_string(i))->AddComponent<Sleeper>();
            s->label = std::string(1, char('a' + i % 26)) + (i < 26 ? "" : std::to_string(i / 26));  // a..z, a1..
            s->log = &log;
            s->perFrame = perFrame;
            row.push_back(s);
        }
    }
    std::vector<std::string> Frame() {
        log.clear();
        world.Step(0.02);
        return log;
    }
};

using Labels = std::vector<std::string>;

// Whoever sits out is not called, and comes back to its own place in creation order, whenever
// and in whatever order it is woken: during the walk, one behind the walk waits for the next
// frame and one ahead of it runs in this one. The same for both walks.
TEST(ComponentSteps, AStepSatOutComesBackToItsPlace) {
    for (bool perFrame : {false, true}) {
        SCOPED_TRACE(perFrame ? "per-frame steps" : "late steps");
        SleeperRow s(5, perFrame);
        Sleeper *a = s.row[0], *b = s.row[1], *c = s.row[2], *d = s.row[3], *e = s.row[4];
        b->sleep = d->sleep = true;
        EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(s.Frame(), (Labels{"a", "c", "e"}));
        d->sleep = b->sleep = false;
        d->Wake();
        b->Wake();
        c->Wake();  // never left
        EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c", "d", "e"}));

        a->sleep = e->sleep = true;
        s.Frame();
        c->then = [&] { a->Wake(), e->Wake(); };
        EXPECT_EQ(s.Frame(), (Labels{"b", "c", "d", "e"}));
        c->then = nullptr;
        EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c", "d"})) << "both sat out again after their step";
    }
}

// Destroyed while out, it is gone for good; the list closes its holes around those out
// without losing their places.
TEST(ComponentSteps, SittingOutSurvivesDestroysAndTheListClosingItsHoles) {
    SleeperRow s(80);
    for (int i = 0; i < 80; i += 10) s.row[std::size_t(i)]->sleep = true;
    s.Frame();
    for (int i = 0; i < 80; ++i)
        if (i % 10 != 0 && i != 75) s.world.Destroy(&s.row[std::size_t(i)]->gameObject());
    s.world.Destroy(&s.row[40]->gameObject());
    EXPECT_EQ(s.Frame(), (Labels{"x2"}));
    for (int i = 70; i >= 0; i -= 10)
        if (i != 40) s.row[std::size_t(i)]->RejoinLateUpdate();
    EXPECT_EQ(s.Frame(), (Labels{"a", "k", "u", "e1", "y1", "i2", "s2", "x2"}));
}

// Those out when the list closes its holes leave it; woken, they come back by creation order,
// during the walk too: behind it for the next frame, ahead of it (the very last as well) in this
// one, whoever joined since staying behind them.
TEST(ComponentSteps, OnesThatLeftTheListComeBackByCreationOrder) {
    for (bool perFrame : {false, true}) {
        SCOPED_TRACE(perFrame ? "per-frame steps" : "late steps");
        SleeperRow s(80, perFrame);
        for (Sleeper* z : s.row) z->sleep = true;
        s.row[10]->sleep = s.row[50]->sleep = false;
        s.Frame();
        EXPECT_EQ(s.Frame(), (Labels{"k", "y1"}));
        for (Sleeper* z : s.row) z->sleep = false;
        Sleeper* late = nullptr;
        s.row[10]->then = [&] {
            late = s.world.CreateGameObject("Late")->AddComponent<Sleeper>();
            late->label = "late", late->log = &s.log, late->perFrame = perFrame;
            s.row[60]->Wake(), s.row[5]->Wake(), s.row[79]->Wake();
        };
        EXPECT_EQ(s.Frame(), (Labels{"k", "y1", "i2", "b3"}));
        s.row[10]->then = nullptr;
        EXPECT_EQ(s.Frame(), (Labels{"f", "k", "y1", "i2", "b3", "late"}));
    }
}

// One waiting for another component to be switched on comes back with the switch, at its place
// in the walk (ahead of the one that switched it on: in the same frame), and only then: not
// for a switch off, not once the other is gone. A waiter gone before the switch is passed by.
TEST(ComponentSteps, OneWaitingForASwitchOnRejoinsThePerFrameStepsWithIt) {
    SleeperRow s(4, true);
    Sleeper *a = s.row[0], *b = s.row[1], *c = s.row[2], *d = s.row[3];
    Plain* awaited = s.world.CreateGameObject("Awaited")->AddComponent<Plain>();
    awaited->SetEnabled(false);
    c->sleep = d->sleep = true;
    c->then = [&] { awaited->RejoinUpdateOnEnable(*c); };
    d->then = [&] { awaited->RejoinUpdateOnEnable(*d); };
    EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c", "d"}));
    c->then = d->then = nullptr;
    c->sleep = false;
    awaited->SetEnabled(false);
    EXPECT_EQ(s.Frame(), (Labels{"a", "b"}));
    b->then = [&] { awaited->SetEnabled(true); };
    EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c", "d"}));
    b->then = nullptr;
    EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c"})) << "d sat out again, and waits for nobody";
    awaited->SetEnabled(false);
    awaited->SetEnabled(true);
    EXPECT_EQ(s.Frame(), (Labels{"a", "b", "c"}));

    // Gone before the switch, either side.
    Plain* other = s.world.CreateGameObject("Other")->AddComponent<Plain>();
    a->sleep = true;
    a->then = [&] { awaited->RejoinUpdateOnEnable(*a), other->RejoinUpdateOnEnable(*a); };
    awaited->SetEnabled(false);
    other->SetEnabled(false);
    s.Frame();
    a->then = nullptr;
    s.world.Destroy(&a->gameObject());
    s.world.Destroy(other);
    EXPECT_EQ(s.Frame(), (Labels{"b", "c"}));
    awaited->SetEnabled(true);
    EXPECT_EQ(s.Frame(), (Labels{"b", "c"}));
}

}  // namespace
