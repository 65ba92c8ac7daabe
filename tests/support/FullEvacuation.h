#pragma once
// A whole cabin leaves the aircraft on land (scenes "Evacuation<Model>", every seat taken):
// a crew member at the station of every floor-level door, assisting at the usable ones
// ("ReachAndAssistOnExit": opens the door, then manages the flow) and blocking the others;
// the rows beside a usable overwing hatch leave through it ("ReachAndExitDoorOnWings"),
// everybody else by "ExitPlane" to the nearest usable floor-level door. The harness plays
// the time-line's part: a slide asked for, or at an open door, becomes deployable. Shared
// by the full evacuation tests and their benchmark.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/common/Utility.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/SimulationStateHash.h"
#include "game/runtime/UserPassenger.h"

// Every exit of the A320 and of the 777, in their cabin scenes.
inline const std::vector<std::string> kA320Exits = {"1L", "1R", "2L", "2R", "LeftOverwing1", "LeftOverwing2",
                                                    "RightOverwing1", "RightOverwing2"};
inline const std::vector<std::string> k777Exits = {"1L", "1R", "2L", "2R", "3L", "3R", "4L", "4R", "5L", "5R"};

// A crew member made at the "CrewPlace" of `exit`, given `behaviour` toward it.
inline CrewMember* CrewAt(engine::World& world, const std::string& exit, const std::string& behaviour) {
    engine::GameObject* go = Utility::Instantiate("Prefabs/Characters/CrewFemale");
    go->SetName("Crew " + exit);
    engine::Transform* place = world.Find(exit)->transform().Find("CrewPlace");
    go->transform().SetPositionAndRotation(place->position(), place->rotation());
    auto* crew = go->AddComponent<CrewMember>();
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = behaviour;
    r->Target = exit;
    world.Step(0.02);
    crew->SetTrackBehavior(r);
    return crew;
}

class FullEvacuation {
public:
    struct Leaver {
        engine::Handle<Passenger> person;
        std::string exit;
        float outAt = -1;   // began to leave through the exit
        float doneAt = -1;  // its way out over, idle outside
    };

    explicit FullEvacuation(engine::World& world) : world_(world) {}
    ~FullEvacuation() {
        if (trace_) std::fclose(trace_);
    }
    FullEvacuation(const FullEvacuation&) = delete;
    FullEvacuation& operator=(const FullEvacuation&) = delete;

    // Loads the scene, puts the crew at their stations and sends everybody but the player
    // out by the usable exits; false when the scene made nobody.
    bool Start(const std::string& scene, const std::vector<std::string>& usable) {
        if (!world_.scenes().LoadScene(scene)) return false;
        // Work on speed must not change what happens: CABINDRILL_HASH_TRACE names a file
        // that gets the state hash every 25 frames, to compare two builds run for run.
        if (const char* path = std::getenv("CABINDRILL_HASH_TRACE")) {
            trace_ = std::fopen(path, "a");
            if (!trace_) std::fprintf(stderr, "CABINDRILL_HASH_TRACE: cannot append to %s\n", path);
            scene_ = scene;
            for (const std::string& e : usable) scene_ += " " + e;
        }
        for (int i = 0; i < 60; ++i) world_.Step(0.02);
        sm_ = SimulationManager::simulationManagerInstance.get();
        if (!sm_ || !sm_->airplane) return false;
        sm_->evacuationIsOnWater = false;
        usable_ = usable;
        // Exits and slides are scene content: looked up once, not by name every frame.
        for (const std::string& exit : usable) {
            engine::GameObject* go = world_.Find(exit);
            watched_.push_back({exit, go->GetComponent<Door>(), go->GetComponent<Slide>()});
        }
        for (const char* name : {"LeftOverwingSlide", "RightOverwingSlide"})
            if (engine::GameObject* go = world_.Find(name))
                if (Slide* s = go->GetComponent<Slide>()) overwingSlides_.emplace_back(s);
        for (const auto& [exit, at] : sm_->airplane->exitPositions) {
            bool open = std::find(usable.begin(), usable.end(), exit) != usable.end();
            if (!open) unusable_.push_back(exit);
            Door* door = world_.Find(exit)->GetComponent<Door>();
            if (door && door->isFloorLevel && world_.Find(exit)->transform().Find("CrewPlace"))
                crew.emplace_back(CrewAt(world_, exit, open ? "ReachAndAssistOnExit" : "BlockExit"));
        }
        for (auto& h : sm_->passengers) {
            Passenger* p = h.get();
            if (!p || dynamic_cast<UserPassenger*>(p) || !p->currentSeat) continue;
            p->unusableExits = unusable_;
            Leaver l;
            l.person = h;
            std::string behaviour = "ExitPlane";
            for (const std::string& exit : usable)
                if (p->IsOnSeatNearOverwingExit(exit)) {
                    l.exit = exit;
                    behaviour = "ReachAndExitDoorOnWings";
                }
            if (l.exit.empty()) l.exit = ClosestDoor(*p);
            watching_.push_back({h, -1.0f, std::uint32_t(leavers.size())});
            leavers.push_back(l);
            Ask(*p, behaviour, l.exit);
        }
        return !leavers.empty();
    }

    // One frame.
    void Step() {
        world_.Step(0.02);
        time += 0.02f;
        if (trace_ && ++frames_ % 25 == 0)
            std::fprintf(trace_, "%s | %d %s\n", scene_.c_str(), frames_,
                         SimulationStateHash::Text(SimulationStateHash::Of(world_)).c_str());
        for (Watched& w : watched_) {
            Door* d = w.door.get();
            if (!d || !d->open) continue;
            if (!w.opened) openedAt.try_emplace(w.name, time), w.opened = true;
            if (Slide* s = w.slide.get()) s->deployable = true;
        }
        for (const engine::Handle<Slide>& h : overwingSlides_)
            if (Slide* s = h.get(); s && s->deployingRequested) s->deployable = true;
        // Read in place: copying 369 names a frame would weigh on the benchmark's frames. Those
        // done leave the list of those still watched (their order does not matter).
        for (std::size_t i = 0; i < watching_.size();) {
            Watching& w = watching_[i];
            Passenger* p = w.person.get();
            if (p && !Watch(w, *p)) {
                ++i;
                continue;
            }
            watching_[i] = watching_.back();
            watching_.pop_back();
        }
    }

    // Steps until everybody is out or `seconds` have passed; true when everybody is.
    bool Run(float seconds) {
        while (time < seconds && !AllDone()) Step();
        return AllDone();
    }
    bool AllDone() const { return done_ == int(leavers.size()); }
    int Done() const { return done_; }

    // One line of the results table: exits used, people, total time (the last one idle
    // outside), and per exit the people through it, the time from its opening to the last
    // one through, and its flow once flowing (people after the first over the time since).
    std::string Report(const std::string& run) const {
        struct Through {
            int n = 0;
            float first = 1e9f, last = 0;
        };
        std::map<std::string, Through> by;
        float total = 0;
        for (const Leaver& l : leavers) {
            Through& t = by[l.exit];
            ++t.n;
            t.first = std::min(t.first, l.outAt);
            t.last = std::max(t.last, l.outAt);
            total = std::max(total, l.doneAt);
        }
        char cell[128];
        std::snprintf(cell, sizeof cell, "| %-24s | %2zu exits | %3zu people | %6.1f s |", run.c_str(), usable_.size(),
                      leavers.size(), total);
        std::string line = cell;
        for (const auto& [exit, t] : by) {
            auto opened = openedAt.find(exit);
            float span = t.last - (opened == openedAt.end() ? 0.0f : opened->second);
            if (t.n > 1)
                std::snprintf(cell, sizeof cell, " %s %d by %.1f s, %.2f/s |", exit.c_str(), t.n, span,
                              float(t.n - 1) / std::max(t.last - t.first, 0.02f));
            else
                std::snprintf(cell, sizeof cell, " %s %d by %.1f s |", exit.c_str(), t.n, span);
            line += cell;
        }
        return line;
    }

    std::vector<Leaver> leavers;
    std::vector<engine::Handle<CrewMember>> crew;
    std::map<std::string, float> openedAt;  // exit -> when its door or hatch was open
    float time = 0.0f;

private:
    // A leaver not done yet, with what its every-frame check reads: the leavers' own records
    // are a cache line each.
    struct Watching {
        engine::Handle<Passenger> person;
        float outAt;
        std::uint32_t leaver;
    };
    // Whether the leaver is done (idle outside), as of this frame.
    bool Watch(Watching& w, const Passenger& p) {
        if (w.outAt < 0 && p.currentLeafBehavior && p.currentLeafBehavior->Name &&
            Leaving(*p.currentLeafBehavior->Name))
            w.outAt = leavers[w.leaver].outAt = time;
        if (w.outAt < 0 || !p.mainBehavior || std::string_view(p.mainBehavior->behaviorName) != "Idle") return false;
        leavers[w.leaver].doneAt = time;
        ++done_;
        return true;
    }
    // Asked of every person every frame: the first letter turns most names away before any
    // string compare.
    static bool Leaving(const std::string& leaf) {
        if (leaf.empty()) return false;
        switch (leaf[0]) {
        case 'J': return leaf == "JumpAndSlide" || leaf == "JumpDown";
        case 'E': return leaf == "ExitOverwingDoor" || leaf.starts_with("ExitFLDoor");
        case 'I': return leaf.starts_with("InflateAndExit");
        default: return false;
        }
    }
    std::string ClosestDoor(const Passenger& p) const {
        std::vector<std::string> skip = unusable_;
        for (const auto& [exit, at] : sm_->airplane->exitPositions)
            if (Door* d = world_.Find(exit)->GetComponent<Door>(); !d || !d->isFloorLevel) skip.push_back(exit);
        return sm_->airplane->FindClosestUsableExit(p.transform().position(), skip);
    }
    static void Ask(Person& p, const std::string& name, const std::string& target) {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        r->Target = target;
        p.SetTrackBehavior(r);
    }

    engine::World& world_;
    SimulationManager* sm_ = nullptr;
    std::vector<std::string> usable_, unusable_;
    struct Watched {
        std::string name;
        engine::Handle<Door> door;
        engine::Handle<Slide> slide;
        bool opened = false;
    };
    std::vector<Watched> watched_;
    std::vector<engine::Handle<Slide>> overwingSlides_;
    std::vector<Watching> watching_;
    std::FILE* trace_ = nullptr;
    std::string scene_;
    int frames_ = 0;
    int done_ = 0;
};
