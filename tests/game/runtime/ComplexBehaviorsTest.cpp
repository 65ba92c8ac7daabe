/*
 * Pins down, frame by frame, how sequences and choices start, finish and end their inner
 * behaviours. Each test registers a small XML document, hands its name to a passenger as a request
 * and steps the world, then compares the runtime events with an exact timetable. "Wait" serves as
 * the inner behaviour throughout: with "AlwaysTrue" as its guard it completes on its first frame,
 * and without a guard it holds until replaced. A change in the frame on which anything is started
 * or ended breaks these expectations even if the order stays the same.
 */
#include <gtest/gtest.h>

#include "game/runtime/ChoiceBehavior.h"
#include "game/runtime/SequenceBehavior.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using Names = std::vector<std::string>;

// Frame offset (from the frame before the request) and entry of each new runtime event.
struct Trace {
    std::vector<std::pair<int, std::string>> entries;
    // Equality covers offsets, texts and their order, so an additional event also makes a trace
    // differ.
    bool operator==(const Trace&) const = default;
};

class ComplexBehaviorsTest : public ::testing::Test {
protected:
    // Hands the request to the person between frames and steps, noting when each event appears.
    Trace Run(const std::string& name, const std::string& target, int frames) {
        // Events from before the request, such as those of creating the person, are skipped by
        // starting at the present queue length.
        std::size_t seen = w.manager->runtimeEventQueue.size();
        person->SetTrackBehavior(RuntimeWorld::Request(name, target));
        Trace t;
        auto collect = [&](int offset) {
            Names all = w.Events();
            for (; seen < all.size(); ++seen) t.entries.emplace_back(offset, all[seen]);
        };
        // Offset 0 holds what the request triggers immediately, before any frame has run.
        collect(0);
        for (int i = 1; i <= frames; ++i) {
            w.Step();
            collect(i);
        }
        return t;
    }

    RuntimeWorld w;
    Passenger* person = w.AddPerson("P");
};

TEST_F(ComplexBehaviorsTest, SequenceSkipsAFalseStepAndPassesItsTargetOn) {
    // The fields of a step are condition, behaviour, target, repeatable flag and guard.
    // "ParentTarget" is replaced by the sequence's own target, here "2L". The first Wait ends in
    // frame 3, frame 4 is spent on the false second step, and frame 5 starts the third.
    w.AddComplex(SequenceXml("Three", {{"", "Wait", "ParentTarget", false, "AlwaysTrue"},
                                       {"!AlwaysTrue", "Wait", "Never"},
                                       {"", "Wait", "X", false, "AlwaysTrue"}}));
    Trace t = Run("Three", "2L", 10);
    // A step starts, completes on its first frame, is ended the next; one step is looked at
    // per frame; the sequence completes the frame after its last step is ended.
    EXPECT_EQ(t, (Trace{{{0, "+Three/2L"},
                         {1, "+Wait/2L"},
                         {3, "-Wait/2L"},
                         {5, "+Wait/X"},
                         {7, "-Wait/X"},
                         {9, "-Three/2L"},
                         {10, "+Idle"}}}));
}

TEST_F(ComplexBehaviorsTest, RepeatableStepRunsWhileItsConditionHolds) {
    w.AddComplex(SequenceXml("Again", {{"PersonHasLifeVest", "Wait", "", true, "AlwaysTrue"},
                                       {"", "Wait", "after", false, "AlwaysTrue"}}));
    person->hasLifeVest = true;
    person->SetTrackBehavior(RuntimeWorld::Request("Again"));
    int starts = 0;
    for (int i = 0; i < 30; ++i) {
        w.Step();
        Names events = w.Events();
        starts = int(std::count(events.begin(), events.end(), "+Wait"));
        // Clearing the flag during the second run does not cut that run short; it makes the
        // condition false when the step is considered again, so the sequence moves on.
        if (starts == 2) person->hasLifeVest = false;
    }
    Names events = w.Events();
    // The count matches the whole text, so "+Wait/after" from the second step is not included.
    EXPECT_EQ(std::count(events.begin(), events.end(), "+Wait"), 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "+Wait/after"), events.end());
}

TEST_F(ComplexBehaviorsTest, ChoiceRunsTheFirstTrueBranchOnlyAndCompletesWithIt) {
    // The third branch is also true but comes too late. Wait/A ends in frame 3 and the choice ends
    // in frame 4, one frame sooner than a sequence would, which first has to look for a further
    // step.
    w.AddComplex(ChoiceXml("Pick", {{"!AlwaysTrue", "Wait", "no"},
                                    {"AlwaysTrue", "Wait", "A", false, "AlwaysTrue"},
                                    {"AlwaysTrue", "Wait", "B"}}));
    Trace t = Run("Pick", "", 6);
    EXPECT_EQ(t, (Trace{{{0, "+Pick"}, {1, "+Wait/A"}, {3, "-Wait/A"}, {4, "-Pick"}, {5, "+Idle"}}}));
}

TEST_F(ComplexBehaviorsTest, ChoiceWithoutTrueBranchCompletesAtOnce) {
    w.AddComplex(ChoiceXml("None", {{"!AlwaysTrue", "Wait"}}));
    Trace t = Run("None", "", 3);
    // Frame 1 finds no branch and completes, frame 2 ends the choice, and frame 3 brings the
    // person back to Idle.
    EXPECT_EQ(t, (Trace{{{0, "+None"}, {2, "-None"}, {3, "+Idle"}}}));
}

TEST_F(ComplexBehaviorsTest, EndingASequenceEndsItsStepFirst) {
    w.AddComplex(SequenceXml("Hold", {{"", "Wait", "ParentTarget"}}));
    Run("Hold", "1R", 3);
    person->SetTrackBehavior(RuntimeWorld::Request("Idle"));
    Names events = w.Events();
    // No frame is stepped between the request and this check: replacing the sequence ends the
    // inner step, then the sequence, and starts Idle within the one call.
    EXPECT_EQ(Names(events.end() - 3, events.end()), (Names{"-Wait/1R", "-Hold/1R", "+Idle"}));
    w.Step(3);
    EXPECT_EQ(w.Events().size(), events.size()) << "nothing of the old sequence runs on";
}

TEST_F(ComplexBehaviorsTest, UnknownStepIsPassedOnTheNextFrame) {
    w.AddComplex(SequenceXml("Gap", {{"", "NoSuchBehavior"}, {"", "Wait", "Z", false, "AlwaysTrue"}}));
    Trace t = Run("Gap", "", 3);
    // The unknown name costs frame 1 and leaves no event. Wait/Z would end in frame 4, beyond the
    // three frames traced.
    EXPECT_EQ(t, (Trace{{{0, "+Gap"}, {2, "+Wait/Z"}}}));
}

}  // namespace
