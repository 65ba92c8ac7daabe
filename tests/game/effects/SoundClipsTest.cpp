#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "game/interface/SubtitleManager.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.02;

// One row of tools/sound_clips.json, the table the committed clips are written from.
struct ClipRow {
    std::string clip;
    bool loop = false;
    std::optional<std::string> subtitle;  // the Italian line it is timed to
    std::optional<float> length;          // a length fixed by the table
};

std::vector<ClipRow> ClipTable() {
    auto path = Resources::Root().parent_path() / "tools" / "sound_clips.json";
    std::ifstream in(path);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    auto table = nlohmann::json::parse(in, nullptr, false);
    std::vector<ClipRow> rows;
    if (table.is_discarded() || !table.contains("clips")) return rows;
    for (const auto& r : table["clips"]) {
        ClipRow row;
        row.clip = r.at("clip").get<std::string>();
        row.loop = r.value("loop", false);
        if (r.contains("italian")) row.subtitle = r["italian"].get<std::string>();
        if (r.contains("length")) row.length = r["length"].get<float>();
        rows.push_back(std::move(row));
    }
    return rows;
}

// When the subtitle line moves to each sentence of the text, and when it is done.
std::vector<float> SentenceStarts(const std::string& text) {
    std::vector<float> starts{0};
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t to = std::min(text.find("\\n", from), text.size());
        if (to > from) starts.push_back(starts.back() + SubtitleManager::DurationOf(text.substr(from, to - from)));
        from = to + 2;
    }
    return starts;
}

float Rms(const AudioClip& clip, float from, float seconds) {
    int first = int(from * float(clip.frequency())), count = int(seconds * float(clip.frequency()));
    double sum = 0;
    for (int i = first; i < first + count; ++i) sum += double(clip.Sample(i, 0)) * clip.Sample(i, 0);
    return float(std::sqrt(sum / count));
}

bool Recorded(const AudioSystem& audio, AudioEventKind kind, const std::string& clip) {
    return std::any_of(audio.history().begin(), audio.history().end(),
                       [&](const AudioEvent& e) { return e.kind == kind && e.clip == clip; });
}

}  // namespace

// Every clip the game names is a real sound: it loads, is loud enough to hear without
// clipping, plays on the headless audio layer for exactly its length (loops go on), and
// a voice line ends within its subtitle's time; a crew cue that loops lasts exactly as
// long as its subtitle and speaks each sentence while the line shows it, so every
// repetition stays in step with the subtitle.
TEST(SoundClipsTest, EveryTabledClipPlaysForItsLengthAndKeepsToItsSubtitle) {
    auto rows = ClipTable();
    ASSERT_GE(rows.size(), 60u);
    AudioClip::ClearCache();
    World world;
    auto& audio = world.Service<AudioSystem>();
    for (const ClipRow& row : rows) {
        SCOPED_TRACE(row.clip);
        AudioClipRef clip = AudioClip::Load(row.clip);
        ASSERT_TRUE(clip);
        if (clip->samples() == 0) {
            ADD_FAILURE() << "missing or empty";
            continue;
        }
        EXPECT_EQ(clip->channels(), 1);
        float peak = 0;
        for (float v : clip->data()) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);

        float length = clip->length();
        if (row.length) {
            EXPECT_NEAR(length, *row.length, 0.01f);
        } else if (row.subtitle && row.loop) {
            // Each sentence is spoken as the line shows it, and is over before the next.
            auto starts = SentenceStarts(*row.subtitle);
            EXPECT_NEAR(length, starts.back(), 0.01f);
            for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
                float spoken = Rms(*clip, starts[i], 0.5f), after = Rms(*clip, starts[i + 1] - 0.2f, 0.2f);
                EXPECT_GT(spoken, 0.03f) << "sentence " << i;
                EXPECT_LT(after, 0.1f * spoken) << "sentence " << i;  // 20 dB down: only the codec's noise
            }
        } else if (row.subtitle) {
            EXPECT_LE(length, SentenceStarts(*row.subtitle).back());
        }

        audio.ClearHistory();
        GameObject* go = world.CreateGameObject("Speaker");
        auto* source = go->AddComponent<AudioSource>();
        source->SetClip(clip);
        source->SetLoop(row.loop);
        source->Play();
        world.Step(kFrame);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_TRUE(Recorded(audio, AudioEventKind::Play, row.clip));
        int frames = int(std::ceil(length / kFrame)) + 1;
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
        EXPECT_EQ(source->isPlaying(), row.loop);
        EXPECT_EQ(Recorded(audio, AudioEventKind::End, row.clip), !row.loop);
        world.Destroy(go);
        world.Step(kFrame);
    }
    AudioClip::ClearCache();
}
