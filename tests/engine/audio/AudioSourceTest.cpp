/*
 * Drives AudioSource playback through World::Step with a fixed frame time and checks it from two
 * sides: the state a source reports, and the history of events that AudioSystem keeps. Most clips
 * are ramps built in memory, whose length is a whole number of frames and whose sample values tell
 * where they were read. Sources start by a direct call between frames, by a component inside a
 * frame, or by being switched on; each Step then moves the play positions and records the ends.
 * The last test builds the same components from a scene file instead.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "support/TempAssets.h"
#include "tests/engine/audio/WavBytes.h"

using namespace engine;

namespace {

// At this step a clip of 1 s lasts 50 frames and one of 0.2 s lasts 10, so ends fall on exact
// frame counts.
constexpr double kFrame = 0.02;

// Builds the clip in memory, with no asset file or load; the path serves as the name that shows up
// in the event history.
AudioClipRef Clip(const char* path, float seconds, int rate = 8000) {
    return std::make_shared<AudioClip>(path, Ramp(int(seconds * rate)), 1, rate);
}

class AudioSourceTest : public ::testing::Test {
protected:
    // The clip is set after AddComponent has already switched the source on, so playOnAwake finds
    // nothing to start and each test begins playback itself.
    AudioSource* Source(const char* name, AudioClipRef clip = nullptr) {
        auto* s = world.CreateGameObject(name)->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    std::vector<AudioEventKind> Kinds() const {
        std::vector<AudioEventKind> out;
        for (auto& e : audio().history()) out.push_back(e.kind);
        return out;
    }
    AudioSystem& audio() const { return world.Service<AudioSystem>(); }

    // Mutable so that audio(), which is const for the sake of Kinds(), can still hand out a
    // service that tests may change.
    mutable World world;
    AudioClipRef second = Clip("Sounds/Test/Second", 1.0f);
};

TEST_F(AudioSourceTest, PlayPositionRunsAtPitchAndStopsAtTheClipsEnd) {
    // Each frame moves the position by 0.02 s times the pitch: at pitch 2 that is 0.04 s, so the 1
    // s clip ends after 25 frames.
    struct Case {
        float pitch;
        int framesToEnd;
    } cases[] = {{1.0f, 50}, {2.0f, 25}, {0.5f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        // The cases share one world, so the events of the case before must go or the exact
        // comparison of kinds would fail.
        audio().ClearHistory();
        AudioSource* s = Source("Voice", second);
        s->SetPitch(c.pitch);
        // Play is called between frames and is logged under the last finished frame; the end comes
        // framesToEnd steps later.
        std::uint64_t started = Time::frameCount();
        s->Play();
        Frames(c.framesToEnd - 1);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), (c.framesToEnd - 1) * kFrame * c.pitch, 1e-4);
        Frames(1);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0.0f);
        ASSERT_EQ(Kinds(), (std::vector{AudioEventKind::Play, AudioEventKind::End}));
        EXPECT_EQ(audio().history()[0].frame, started);
        EXPECT_EQ(audio().history()[1].frame, started + std::uint64_t(c.framesToEnd));
        EXPECT_EQ(audio().history()[1].clip, "Sounds/Test/Second");
        EXPECT_EQ(audio().history()[1].object, "Voice");
    }
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndNeverEnds) {
    AudioSource* s = Source("Engine", Clip("Sounds/Test/Half", 0.5f));
    s->SetLoop(true);
    s->Play();
    Frames(30);  // 0.6 s
    EXPECT_TRUE(s->isPlaying());
    // 30 frames make 0.6 s, and one wrap takes off the 0.5 s length. The wrap itself leaves no
    // event.
    EXPECT_NEAR(s->time(), 0.1f, 1e-4);
    EXPECT_EQ(Kinds(), (std::vector{AudioEventKind::Play}));
}

TEST_F(AudioSourceTest, PositionSetBeforePlayIsWherePlayStartsAndStopRewinds) {
    AudioSource* s = Source("Fire", second);
    s->SetTime(5.0f);
    EXPECT_EQ(s->time(), 1.0f);  // no further than the clip's end
    s->SetTime(0.9f);
    s->Play();
    // 0.9 + 4 * 0.02 = 0.98, one frame short of the end, so the source is still playing when Stop
    // is called.
    Frames(4);
    EXPECT_NEAR(s->time(), 0.98f, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->Play();
    Frames(5);
    // Five frames from zero: Stop dropped the earlier 0.9 as well as the position reached.
    EXPECT_NEAR(s->time(), 0.1f, 1e-4);
    s->SetTime(0.5f);  // a new start while playing keeps the position asked for
    s->Play();
    EXPECT_EQ(s->time(), 0.5f);
    // The Play before this one used up the position that was set, so a further start goes back to
    // zero. A restart logs another Play with no Stop between.
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Kinds(), (std::vector{AudioEventKind::Play, AudioEventKind::Stop, AudioEventKind::Play,
                                    AudioEventKind::Play, AudioEventKind::Play}));
}

TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPauseWhilePlayStartsOver) {
    AudioSource* s = Source("Crowd", second);
    s->Play();
    Frames(10);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Frames(100);  // longer than the clip
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Frames(5);
    EXPECT_NEAR(s->time(), 0.3f, 1e-4);
    s->Pause();
    // Play on a paused source discards the held 0.3 s, and logs Play rather than UnPause.
    s->Play();
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Kinds(), (std::vector{AudioEventKind::Play, AudioEventKind::Pause, AudioEventKind::UnPause,
                                    AudioEventKind::Pause, AudioEventKind::Play}));
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    AudioSource* s = Source("Door", second);
    s->SetVolume(0.8f);
    auto click = Clip("Sounds/Test/Click", 0.2f);  // ten frames exactly
    s->Play();
    s->PlayOneShot(click, 0.5f);
    s->PlayOneShot(click);
    EXPECT_EQ(s->clip(), second);
    ASSERT_EQ(s->oneShots().size(), 2u);
    Frames(9);
    EXPECT_EQ(s->oneShots().size(), 2u);
    Frames(1);
    EXPECT_TRUE(s->oneShots().empty());
    EXPECT_TRUE(s->isPlaying());  // the main clip goes on
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    auto& h = audio().history();
    ASSERT_EQ(Kinds(), (std::vector{AudioEventKind::Play, AudioEventKind::PlayOneShot, AudioEventKind::PlayOneShot,
                                    AudioEventKind::End, AudioEventKind::End}));
    // A one-shot is logged with the source's volume times its own scale, 0.8 * 0.5 = 0.4; without
    // a scale it gets the full 0.8.
    EXPECT_FLOAT_EQ(h[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(h[2].volume, 0.8f);
    EXPECT_EQ(h[3].clip, "Sounds/Test/Click");

    // A one-shot alone makes the source play until it ends; Stop ends it too.
    AudioSource* quiet = Source("Quiet");
    // This source has no clip of its own, so isPlaying can only come from the one-shot.
    quiet->PlayOneShot(click);
    EXPECT_TRUE(quiet->isPlaying());
    Frames(10);
    EXPECT_FALSE(quiet->isPlaying());
    quiet->PlayOneShot(click);
    quiet->Stop();
    EXPECT_FALSE(quiet->isPlaying());
}

// Starts a source from inside a frame, as the game's components do.
struct PlayAtFrame : Component {
    AudioSource* source = nullptr;
    AudioClipRef shot;  // a one-shot instead of the source's clip
    std::uint64_t frame = 0;
    void Update() override {
        // An exact match makes it fire in a single frame, so it has to be added before that frame
        // runs.
        if (Time::frameCount() != frame) return;
        if (shot)
            source->PlayOneShot(shot);
        else
            source->Play();
    }
};

TEST_F(AudioSourceTest, AfterSilenceAStartIsHeardInItsFrameAndEndsComeInTheOrderSourcesWereSwitchedOn) {
    auto click = Clip("Sounds/Test/Click", 0.2f);
    AudioSource* a = Source("A", click);
    AudioSource* b = Source("B", click);
    AudioSource* c = Source("C", click);
    // The clips are set by now, so switching a source off and on below would start it if this
    // stayed on.
    for (AudioSource* s : {a, b, c}) s->SetPlayOnAwake(false);
    // Nothing plays during these frames, which gives the silence that the first case starts from.
    Frames(20);
    auto ends = [&] {
        std::vector<std::string> out;
        for (auto& e : audio().history())
            if (e.kind == AudioEventKind::End) out.push_back(e.object);
        return out;
    };
    // The later switched-on source starts first; the ends still come in switch-on order,
    // and a source switched off and on again goes last.
    struct Case {
        AudioSource *first, *second;
        bool oneShot, switchFirstAgain;
        std::vector<std::string> endOrder;
    } cases[] = {{c, a, false, false, {"A", "C"}}, {a, c, true, false, {"A", "C"}}, {b, c, false, true, {"C", "B"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first->gameObject().name() + (k.oneShot ? " one-shot" : ""));
        if (k.switchFirstAgain) {
            k.first->SetEnabled(false);
            k.first->SetEnabled(true);
        }
        audio().ClearHistory();
        // Step raises the frame count before updates run, so this is the number the starters will
        // see in the very next frame.
        const std::uint64_t start = Time::frameCount() + 1;
        std::vector<PlayAtFrame*> starters;
        for (AudioSource* s : {k.first, k.second}) {
            auto* p = s->gameObject().AddComponent<PlayAtFrame>();
            p->source = s;
            p->shot = k.oneShot ? click : nullptr;
            p->frame = start;
            starters.push_back(p);
        }
        Frames(1);
        ASSERT_TRUE(k.first->isPlaying());
        // The start comes from an Update, and the position has already moved by one frame when
        // that Step returns.
        const double heard = k.oneShot ? k.first->oneShots()[0].position : k.first->time();
        EXPECT_NEAR(heard, 0.02, 1e-5) << "heard in the frame it started";
        // With the first frame this makes nine, or 0.18 s of the 0.2 s clip; the tenth reaches the
        // end.
        Frames(8);
        EXPECT_TRUE(ends().empty());
        Frames(1);
        EXPECT_FALSE(k.first->isPlaying());
        EXPECT_FALSE(k.second->isPlaying());
        EXPECT_EQ(ends(), k.endOrder);
        for (auto& e : audio().history())
            if (e.kind == AudioEventKind::End) {
                // The starting frame counts as the first of the ten, hence 9 and not 10.
                EXPECT_EQ(e.frame, start + 9);
            }
        for (PlayAtFrame* p : starters) world.Destroy(p);
        // Lets the starters go and brings back a stretch of silence before the next case.
        Frames(30);
    }

    // One destroyed while it plays is gone from playback with it.
    a->Play();
    world.Destroy(&a->gameObject());
    // Steps on after the object is gone, so that b's start below shows playback still works
    // without it.
    Frames(20);
    b->Play();
    Frames(1);
    EXPECT_NEAR(b->time(), 0.02f, 1e-5);
}

TEST_F(AudioSourceTest, NoClipOrASilentClipPlaysNothing) {
    TempAssets assets;
    LogCapture log;
    AudioSource* none = Source("None");
    // A failed load gives a clip object with no samples, so this covers a different case from the
    // null clip of the source above.
    AudioSource* missing = Source("Missing", AudioClip::Load("Sounds/Water/Gone"));
    for (AudioSource* s : {none, missing}) {
        s->Play();
        s->PlayOneShot(s->clip());
        EXPECT_FALSE(s->isPlaying());
    }
    Frames(1);
    EXPECT_TRUE(audio().history().empty());
}

TEST_F(AudioSourceTest, ListenerPauseHoldsEverySourceAndVolumeScalesWhatIsHeard) {
    AudioSource* a = Source("A", second);
    AudioSource* b = Source("B", second);
    auto* hidden = Source("Hidden", second);
    hidden->gameObject().SetActive(false);
    b->SetVolume(0.5f);
    a->Play();
    b->Play();
    // Hidden is left out because its object is inactive, although it has a clip.
    EXPECT_EQ(AudioListener::AllSources(), (std::vector{a, b}));

    AudioListener::SetPause(true);
    Frames(10);
    // A pause on the listener leaves isPlaying true, unlike Pause on the source; only the position
    // and the gain show it.
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->time(), 0.0f);
    EXPECT_EQ(audio().Gain(*a), 0.0f);
    AudioListener::SetPause(false);
    Frames(10);
    EXPECT_NEAR(b->time(), 0.2f, 1e-4);

    AudioListener::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(audio().Gain(*a), 0.5f);
    // The listener's volume multiplies the source's own: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(audio().Gain(*b), 0.25f);
    AudioListener::SetVolume(3.0f);
    // Values above 1 are cut down to 1.
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, SwitchingOffStopsAndPlayOnAwakeStartsWhenSwitchedOn) {
    GameObject* go = world.CreateGameObject("Water");
    // Switched off before the component is added, so the clip and loop can be set before
    // activation triggers playOnAwake.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(second);
    s->SetLoop(true);
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(s->isPlaying());
    Frames(3);
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Switching the object off acts as Stop does: it rewinds and logs a Stop, rather than holding
    // the position as a pause would.
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(Kinds(), (std::vector{AudioEventKind::Play, AudioEventKind::Stop}));
    {
        LogCapture log;
        s->Play();
        EXPECT_FALSE(s->isPlaying());
        EXPECT_TRUE(log.Contains("'Water' is switched off"));
    }

    // Without this the activation on the next line would start the clip again, as the first one
    // did.
    s->SetPlayOnAwake(false);
    go->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, OutputDataIsTheClipBeforeThePlayPosition) {
    AudioSource* s = Source("Talker", second);  // sample i of 8000 is i / 8000
    s->SetVolume(0.5f);
    std::array<float, 4> window{};
    s->GetOutputData(window, 0);
    EXPECT_EQ(window, (std::array<float, 4>{}));  // not playing
    s->Play();
    Frames(10);  // at 0.2 s: frame 1600
    s->GetOutputData(window, 0);
    // The window ends just before the play position, so its four samples are frames 1596 to 1599,
    // scaled by the source's volume.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(window[std::size_t(i)], 0.5f * float(1596 + i) / 8000) << i;

    std::vector<float> wide(4096);  // longer than what has played: zeros first
    s->GetOutputData(wide, 0);
    // With 1600 frames played, frame 0 lands at index 4096 - 1600 = 2496. This index is one
    // earlier, before the clip began; frame 0 is zero too, so the next check uses frame 1.
    EXPECT_EQ(wide[4096 - 1601], 0.0f);
    EXPECT_FLOAT_EQ(wide[4096 - 1599], 0.5f * 1.0f / 8000);  // frame 1 of the ramp
    EXPECT_FLOAT_EQ(wide[4095], 0.5f * 1599.0f / 8000);

    // Channel 1 of a stereo clip.
    std::vector<float> data(16000);
    // Fills only the odd entries, which are channel 1, so channel 0 stays silent and mixing up the
    // two would show.
    for (int f = 0; f < 8000; ++f) data[std::size_t(f * 2 + 1)] = 0.25f;
    auto stereo = std::make_shared<AudioClip>("Sounds/Test/Stereo", data, 2, 8000);
    AudioSource* st = Source("Stereo", stereo);
    st->Play();
    // One frame plays 160 samples per channel, more than enough to fill the window of four.
    Frames(1);
    st->GetOutputData(window, 1);
    EXPECT_EQ(window, (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    st->GetOutputData(window, 0);
    EXPECT_EQ(window, (std::array<float, 4>{}));
}

TEST_F(AudioSourceTest, PositionalSourcesFadeWithDistanceFromTheListener) {
    AudioSource* s = Source("Explosion", second);
    s->SetMinDistance(1.0f);
    s->SetMaxDistance(100.0f);
    EXPECT_FLOAT_EQ(audio().Gain(*s), 1.0f);  // no listener: nothing to be far from
    world.CreateGameObject("Camera")->AddComponent<AudioListener>();
    // The faded gain is minDistance over distance, blended with 1 by the spatial blend: at 10 it
    // is 0.1, and half blended 0.5 + 0.05 = 0.55. Closer than minDistance the gain stays 1, and
    // beyond maxDistance it stays at 1/100.
    struct Case {
        float blend, distance, gain;
    } cases[] = {
        {0.0f, 10.0f, 1.0f}, {1.0f, 10.0f, 0.1f}, {0.5f, 10.0f, 0.55f}, {1.0f, 0.5f, 1.0f}, {1.0f, 1000.0f, 0.01f},
    };
    for (const Case& c : cases) {
        s->SetSpatialBlend(c.blend);
        s->transform().SetPosition({0, 0, c.distance});
        EXPECT_NEAR(audio().Gain(*s), c.gain, 1e-5) << c.blend << " at " << c.distance;
    }
}

TEST(AudioSceneTest, SourcesAndFiltersReadTheirFieldsFromSceneFiles) {
    TempAssets assets;
    // 8000 samples at 8000 Hz make the length of exactly 1 s checked below.
    assets.Write("Sounds/Plane/Cruise.wav", WavBytes(Ramp(8000), 1, 8000));
    assets.Write("Scenes/Cabin.json", R"({"objects": [
        {"name": "Engine", "components": [
            {"type": "AudioSource", "clip": "Sounds/Plane/Cruise", "loop": true, "volume": 0.8,
             "spatialBlend": 1, "minDistance": 20, "priority": 64},
            {"type": "AudioLowPassFilter", "cutoffFrequency": 90000}]},
        {"name": "Silent", "components": [{"type": "AudioSource", "clip": "Sounds/Plane/Cruise",
                                           "playOnAwake": false}]}]})");
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Cabin"));
    auto* engineSound = world.Find("Engine")->GetComponent<AudioSource>();
    ASSERT_TRUE(engineSound && engineSound->clip());
    EXPECT_EQ(engineSound->clip()->path(), "Sounds/Plane/Cruise");
    EXPECT_FLOAT_EQ(engineSound->clip()->length(), 1.0f);
    EXPECT_TRUE(engineSound->loop());
    EXPECT_FLOAT_EQ(engineSound->volume(), 0.8f);
    EXPECT_EQ(engineSound->spatialBlend(), 1.0f);
    EXPECT_EQ(engineSound->minDistance(), 20.0f);
    EXPECT_EQ(engineSound->priority(), 64);
    // The scene leaves playOnAwake out for this object, so the default starts it during loading;
    // no frame is stepped here.
    EXPECT_TRUE(engineSound->isPlaying());
    // The file asks for 90000, which is held to the filter's upper limit.
    EXPECT_EQ(world.Find("Engine")->GetComponent<AudioLowPassFilter>()->cutoffFrequency(), 22000.0f);
    EXPECT_FALSE(world.Find("Silent")->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
