/*
 * Runs input scripts through the parser and through a stepped World, and checks which frame each
 * event lands in. Install parses a text and adds it to the InputSystem as a ScriptedInput backend;
 * the Probe component then reads Input from its own Update, as game code would. With fixed steps
 * of 0.02 s, the frame at time t has number t x 50, and the expected frame numbers follow from
 * that. The parser tests call InputScript::Parse directly and need no stepping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// Expected frame numbers are times divided by this: 12.50 s is frame 625. A different step would
// shift them.
constexpr double kFrame = 0.02;

// Records what a per-frame step sees, frame by frame.
class Probe : public Component {
public:
    // May be empty, in which case the frame passes unrecorded. It is swapped between runs, so one
    // probe serves a whole test.
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class InputScriptTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE leaves the function with a bare return. The parser's error
    // is printed if the text is refused.
    void Install(const char* text) {
        std::string error;
        auto script = InputScript::Parse(text, "drill.txt", error);
        ASSERT_TRUE(script) << error;
        world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(std::move(*script)));
    }
    // Steps until the frame at `seconds` has run and returns the frames at which `seen` held.
    std::vector<int> FramesWhere(double seconds, std::function<bool()> seen) {
        // Replaces any onUpdate the test has set. The clock is not reset, so a second call carries
        // on from where the first stopped.
        std::vector<int> frames;
        probe->onUpdate = [&] {
            if (seen()) frames.push_back(int(Time::frameCount()));
        };
        while (world.time().unscaledTime < seconds - 1e-9) world.Step(kFrame);
        // The lambda refers to `frames` and `seen`, which end with this call; left in place, the
        // next Step would use them after they are gone.
        probe->onUpdate = nullptr;
        return frames;
    }
    // Both ends are included, unlike a script's range, whose end time is not: 20.00-22.00 is
    // Span(1000, 1099).
    static std::vector<int> Span(int first, int last) {
        std::vector<int> v;
        for (int f = first; f <= last; ++f) v.push_back(f);
        return v;
    }
    World world;
    // Needs `world` to be built already, so it must stay declared after it.
    Probe* probe = world.CreateGameObject("Probe")->AddComponent<Probe>();
};

TEST_F(InputScriptTest, LinesBecomeTimedEventsInTimeOrder) {
    std::string error;
    auto script = InputScript::Parse(R"(# drill opening
at 12.50 press button 3
20.00-22.00 axis Vertical 1   # stick forward
at 5 touch 0 began 640 360
at 5 axis Mouse X -0.5
at 30 key escape
at 6 pointer 1 10 20
3-4 press ToggleFPS
at 7 axis "Mouse Y" 2
)",
                                     "drill.txt", error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->events();
    ASSERT_EQ(e.size(), 8u);
    std::vector<int> lines;
    for (auto& ev : e) lines.push_back(ev.line);
    EXPECT_EQ(lines, (std::vector{8, 4, 5, 7, 9, 2, 3, 6}));
    EXPECT_EQ(e[0].kind, InputEvent::Kind::Button);
    EXPECT_EQ(e[0].name, "ToggleFPS");
    EXPECT_TRUE(e[0].range);
    // The name was written without quotes, so the last word is the value and the words before it
    // form the name.
    EXPECT_EQ(e[2].name, "Mouse X");
    EXPECT_FLOAT_EQ(e[2].value, -0.5f);
    EXPECT_EQ(e[3].index, 1);
    EXPECT_EQ(e[3].position, (Vector2{10, 20}));
    EXPECT_EQ(e[4].name, "Mouse Y");
    // `press button 3` is stored under the action's name, so from here on it is like any other
    // named button.
    EXPECT_EQ(e[5].name, "Action3");
    EXPECT_DOUBLE_EQ(e[5].start, 12.5);
    EXPECT_DOUBLE_EQ(e[6].end, 22.0);
    EXPECT_EQ(e[7].key, KeyCode::Escape);
}

TEST_F(InputScriptTest, ErrorsNameTheFileAndTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1 jump", "drill.txt:1: unknown command 'jump'"},
        {"\n\nsoon key Escape", "drill.txt:3: a line starts with 'at TIME' or 'START-END'"},
        {"at -1 key A", "drill.txt:1: '-1' is not a time"},
        {"5-4 axis Vertical 1", "drill.txt:1: the range ends before it starts"},
        {"at 1 key Banana", "drill.txt:1: unknown key 'Banana'"},
        {"at 1 axis Vertical fast", "drill.txt:1: 'fast' is not an axis value"},
        {"at 1 press button 0", "drill.txt:1: '0' is not an action button number"},
        {"at 1 touch 0 wiggled 1 1", "drill.txt:1: touch phase 'wiggled'"},
        {"1-2 touch 0 began 1 1", "drill.txt:1: a touch happens at a time"},
        {"at 1 pointer 3", "drill.txt:1: '3' is not a pointer button"},
        {"at 1 axis \"Mouse X 1", "drill.txt:1: unclosed quote"},
        {"at 1 touch 0 began 5 5\nat 2 touch 0 began 5 5", "drill.txt:2: finger 0 begins again"},
        {"at 3 touch 2 ended 5 5\nat 1 touch 2 began 5 5\nat 2 touch 2 ended 5 5",
         "drill.txt:1: finger 2 is not on the screen"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "drill.txt", error)) << c.text;
        // rfind from position 0 asks whether the message starts with the expected text; it may go
        // on after that.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
    }
}

TEST_F(InputScriptTest, InstallingABadOrMissingFileReportsItAndAddsNothing) {
    TempAssets dir;
    auto bad = dir.root() / "bad.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read.
    std::ofstream(bad) << "at 1 key Escape\nat 2 kick\n";
    LogCapture log;
    std::string error;
    EXPECT_FALSE(InstallInputScript(world, bad, &error));
    EXPECT_NE(error.find("bad.txt:2: unknown command 'kick'"), std::string::npos) << error;
    EXPECT_FALSE(InstallInputScript(world, dir.root() / "none.txt", &error));
    EXPECT_NE(error.find("none.txt: cannot open"), std::string::npos) << error;
    // A folder or a device is no script, not an empty one.
    for (const std::filesystem::path& notAFile : {dir.root(), std::filesystem::path("/dev/null")}) {
        EXPECT_FALSE(InstallInputScript(world, notAFile, &error)) << notAFile;
        EXPECT_NE(error.find(notAFile.string() + ": the input script is not a regular file"), std::string::npos)
            << error;
    }
    // One log line for each of the four refused installs: the bad file, the missing one, the
    // folder and the device.
    EXPECT_EQ(log.Lines().size(), 4u);
    // The first line of bad.txt is valid by itself, so a half-installed script would show Escape
    // at 1 s. The run also brings the clock to 1.1 s, which the next part relies on.
    EXPECT_TRUE(FramesWhere(1.1, [] { return Input::GetKey(KeyCode::Escape); }).empty());

    auto good = dir.root() / "good.txt";
    std::ofstream(good) << "at 0.5 key Escape\nat 1.5 key Escape\n";
    EXPECT_TRUE(InstallInputScript(world, good));  // at 1.1 s: what is past happens at once
    // Frame 55 was the last to run, so the press due at 0.5 s comes in frame 56; the one at 1.5 s
    // keeps its own frame, 75.
    EXPECT_EQ(FramesWhere(2, [] { return Input::GetKeyDown(KeyCode::Escape); }), (std::vector{56, 75}));
}

TEST_F(InputScriptTest, RangeHoldsAnAxisForExactlyItsFrames) {
    Install("20.00-22.00 axis Vertical 1\n");
    auto frames = FramesWhere(23, [] { return Input::GetAxis("Vertical") == 1.0f; });
    EXPECT_EQ(frames, Span(1000, 1099));  // from 20.00 up to, not including, 22.00
}

TEST_F(InputScriptTest, TimedPressesLastOneFrameAndRangesHold) {
    Install(R"(at 12.50 press button 3
at 30 key Escape
40-40.1 key W
)");
    std::vector<int> down, up, held, escape, w, wDown, wUp;
    probe->onUpdate = [&] {
        int f = int(Time::frameCount());
        if (Input::GetButtonDown("Action3")) down.push_back(f);
        if (Input::GetButtonUp("Action3")) up.push_back(f);
        if (Input::GetButton("Action3")) held.push_back(f);
        if (Input::GetKeyDown(KeyCode::Escape)) escape.push_back(f);
        if (Input::GetKey(KeyCode::W)) w.push_back(f);
        if (Input::GetKeyDown(KeyCode::W)) wDown.push_back(f);
        if (Input::GetKeyUp(KeyCode::W)) wUp.push_back(f);
    };
    // 2100 steps reach 42 s, past the last release at 40.1 s.
    for (int i = 0; i < 2100; ++i) world.Step(kFrame);
    EXPECT_EQ(down, (std::vector{625}));
    EXPECT_EQ(held, (std::vector{625}));
    EXPECT_EQ(up, (std::vector{626}));
    EXPECT_EQ(escape, (std::vector{1500}));
    // 40.1 s would be frame 2005. The end is left out, so W is held for five frames and its
    // release shows in 2005.
    EXPECT_EQ(w, Span(2000, 2004));
    EXPECT_EQ(wDown, (std::vector{2000}));
    EXPECT_EQ(wUp, (std::vector{2005}));
}

TEST_F(InputScriptTest, TimedAxisStaysUntilSetAgainAndRangesOverrideIt) {
    Install(R"(at 1 axis Horizontal 0.5
2-3 axis Horizontal -1
at 4 axis Horizontal 0
)");
    std::map<int, float> value;
    probe->onUpdate = [&] { value[int(Time::frameCount())] = Input::GetAxis("Horizontal"); };
    for (int i = 0; i < 250; ++i) world.Step(kFrame);
    // Checks both sides of each change. The range hides the 0.5 set at 1 s without erasing it: -1
    // holds for frames 100 to 149, and 0.5 is back at 150 until the line at 4 s sets 0.
    std::pair<int, float> expected[] = {{49, 0.0f},  {50, 0.5f},   {99, 0.5f},  {100, -1.0f},
                                        {149, -1.0f}, {150, 0.5f}, {199, 0.5f}, {200, 0.0f}};
    for (auto [frame, v] : expected) EXPECT_EQ(value[frame], v) << "frame " << frame;
}

TEST_F(InputScriptTest, ScriptRunsOnWhileTheGameIsPaused) {
    Install("at 1 key Escape\nat 2 key Escape\n");
    // The script has to follow unscaled time to get anywhere now. FramesWhere waits on the same
    // clock; on game time its loop would not end.
    world.SetTimeScale(0);  // the pause menu stops game time
    EXPECT_EQ(FramesWhere(2.1, [] { return Input::GetKeyDown(KeyCode::Escape); }), (std::vector{50, 100}));
}

TEST_F(InputScriptTest, ScriptedTouchesGoThroughEveryPhase) {
    Install(R"(at 1 touch 3 began 100 100
at 1.06 touch 3 moved 130 90
at 1.1 touch 3 ended 130 90
at 2 touch 4 began 10 10
at 2 touch 4 ended 20 10
at 3 touch 5 began 1 1
at 3.02 touch 5 canceled 1 1
)");
    std::vector<std::string> seen;
    probe->onUpdate = [&] {
        // Indexed by the numeric value of TouchPhase, so the letters must keep the order began,
        // moved, stationary, ended, canceled.
        const char* names[] = {"B", "M", "S", "E", "C"};
        for (const Touch& t : Input::touches())
            seen.push_back(std::to_string(Time::frameCount()) + ":" + std::to_string(t.fingerId) +
                           names[int(t.phase)] + std::to_string(int(t.deltaPosition.x)));
    };
    for (int i = 0; i < 160; ++i) world.Step(kFrame);
    // Each entry is frame, finger, phase letter and x movement. Finger 3 goes from 100 to 130 at
    // 1.06 s, hence "53:3M30", and frames with no line of their own report it stationary. Finger
    // 4's end is put off to frame 101 and still carries its move from 10 to 20.
    EXPECT_EQ(seen, (std::vector<std::string>{"50:3B0", "51:3S0", "52:3S0", "53:3M30", "54:3S0", "55:3E0",
                                              // ended at the time it began: seen beginning first
                                              "100:4B0", "101:4E10", "150:5B0", "151:5C0"}));
}

}  // namespace
