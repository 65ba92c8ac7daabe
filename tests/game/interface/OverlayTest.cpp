/*
 * Checks the overlays and publisher hooks in small worlds built by hand, without loading a scene.
 * Time advances through Frames in fixed 0.02 s steps, so each frame count stands for an exact
 * stretch of fade or subtitle time. The fade test reads the panel's alpha together with the global
 * listener volume, and the publisher test reads the log of an installed null library.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/NullPublisherLibrary.h"
#include "engine/services/PublisherLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/SubtitleManager.h"
#include "game/services/APKManager.h"
#include "game/services/AdEventUtils.h"
#include "game/services/AdHooks.h"

using namespace engine;

namespace {

// Fifty frames are one second at normal time scale.
void Frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(0.02);
}

TEST(FadeTest, SceneStartsBlackAndSilentThenFadesWithTheVolume) {
    World world;
    auto* canvas = world.CreateGameObject("Canvas");
    auto* panel = world.CreateGameObject("FadePanel", &canvas->transform());
    auto* image = panel->AddComponent<ui::Image>();
    auto* fade = world.CreateGameObject("Fade")->AddComponent<FadeInOut>();
    Frames(world, 2);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);

    fade->FadeIn(1.0f);
    // 25 frames are half of the one-second fade, and the tolerance allows for about one frame of
    // offset.
    Frames(world, 25);
    EXPECT_NEAR(image->color.a, 0.5f, 0.03f);  // cosine-eased, half way
    EXPECT_NEAR(AudioListener::volume(), 0.5f, 0.03f);
    // The total is now 1.1 s, past the end, so alpha and volume must sit exactly on their final
    // values and the panel lets touches through.
    Frames(world, 30);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);

    // FadeIn half way through a FadeOut jumps to black; the fade stands still while paused.
    fade->FadeOut(2.0f);
    // One second into a two-second fade-out, so the panel is half dark when FadeIn restarts it
    // from black.
    Frames(world, 50);
    fade->FadeIn(1.0f);
    Frames(world, 1);
    EXPECT_GT(image->color.a, 0.99f);
    world.SetTimeScale(0);
    Frames(world, 10);
    float held = image->color.a;
    Frames(world, 40);
    EXPECT_FLOAT_EQ(image->color.a, held);
}

TEST(SubtitleTest, SentencesFollowTheirDurations) {
    // Short sentences keep a minimum of 3.5 s, while 70 characters take 4 s.
    EXPECT_FLOAT_EQ(SubtitleManager::DurationOf("Fasten your seat belt"), 3.5f);
    EXPECT_FLOAT_EQ(SubtitleManager::DurationOf(std::string(70, 'a')), 4.0f);
    World world;
    auto* text = world.CreateGameObject("SubtitleText")->AddComponent<ui::Text>();
    auto* subs = world.CreateGameObject("Subs")->AddComponent<SubtitleManager>();
    Frames(world, 1);
    // The separator is a backslash followed by the letter n. Those at the start, in the middle and
    // at the end leave empty pieces, which are dropped, so two sentences remain.
    subs->StartNewSubtitle("\\nBrace!\\n\\nStay down.\\n");
    EXPECT_EQ(text->text, "Brace!");
    EXPECT_EQ(subs->subtitleSentences->size(), 2u);
    // Shown while the time is not strictly beyond 3.5 s, one frame more than its duration.
    Frames(world, 176);
    EXPECT_EQ(text->text, "Brace!");
    // 3.5 s are 175 frames; the text holds through frame 176 and changes on frame 177.
    Frames(world, 1);
    EXPECT_EQ(text->text, "Stay down.");
    world.SetTimeScale(0);
    // Ten seconds' worth of frames pass without moving on, because subtitles follow scaled time.
    Frames(world, 500);
    EXPECT_EQ(text->text, "Stay down.");
    world.SetTimeScale(1);
    Frames(world, 177);
    EXPECT_EQ(text->text, "");
    EXPECT_FALSE(subs->subtitleSentences);

    subs->StartNewSubtitle("Line one\nstill one");  // a real line break is no separator
    EXPECT_EQ(text->text, "Line one\nstill one");
    subs->StartNewSubtitle("");
    EXPECT_EQ(text->text, "");
    // Separators alone yield no sentence, and the two frames afterwards check that updating with
    // nothing to show does no harm.
    subs->StartNewSubtitle("\\n\\n");
    EXPECT_EQ(text->text, "");
    Frames(world, 2);
}

TEST(PublisherHooksTest, ColoursMasksAndAdverts) {
    // Half of 255 is 127.5, cut down to 7F and not rounded up.
    EXPECT_EQ(AdEventUtils::ToHexString({1, 0.5f, 0, 1}), "FF7F00FF");
    // A channel above 1 wraps instead of being limited: 2 x 255 is 510, or 1FE in hex, of which
    // the low byte FE remains.
    EXPECT_EQ(AdEventUtils::ToHexString({2, 0, 0, 0}), "FE000000");
    EXPECT_EQ(AdEventUtils::SetColor("hi", {1, 0, 0, 1}), "<color=#FF0000FF>hi</color>");
    EXPECT_EQ(AdEventUtils::SetSize("hi", 20), "<size=20>hi</size>");
    EXPECT_EQ(APKManager::MaskFor(int(AppStore::Huawei), true), 8);
    EXPECT_EQ(APKManager::MaskFor(int(AppStore::Huawei), false), 9);
    EXPECT_EQ(APKManager::MaskFor(int(AppStore::Oppo), false), 14);
    EXPECT_EQ(APKManager::MaskFor(int(AppStore::Other), false), -1);

    auto lib = std::make_unique<NullPublisherLibrary>();
    // Kept before the move, since the library belongs to PublisherLibrary afterwards; it is valid
    // until nullptr is installed.
    auto* null = lib.get();
    PublisherLibrary::Install(std::move(lib));
    World world;
    auto* go = world.CreateGameObject("Banner");
    // The component is added while the object is inactive, so the two later activations are the
    // ones that count, each showing one advert.
    go->SetActive(false);
    go->AddComponent<ShowAdSrc>();
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(null->log().Count("ShowInterstitialAd"), 2);
    AdEventUtils::BaoXiangReward();
    PublisherLibrary::Install(nullptr);
}

}  // namespace
