/*
 * Small scene components that call the publisher library from their lifecycle methods, so placing
 * one on an object is enough to trigger its effect.
 */
#include "game/services/AdHooks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/services/PublisherLibrary.h"
#include "game/services/AdEventUtils.h"

void ShowWhiteAd::OnEnable() { AdEventUtils::ShowInterstitialAd(); }

void ShowAdSrc::OnEnable() {
    // Logged before the test, so an object with an empty name still leaves a log entry though it
    // shows no advert.
    engine::Debug::Log(gameObject().name());
    if (!gameObject().name().empty()) AdEventUtils::ShowInterstitialAd();
}

void GameScene::Start() {
    auto& lib = engine::PublisherLibrary::Instance();
    lib.SetLoadingPanelVisible(false);
    lib.SetLogCanvasEnabled(false);
}

const char* const AddNew::ConstantData::AgreeString =
    "Privacy policy of the partner games service: the publisher's library shows its own text here.";

CABINDRILL_COMPONENT(ShowWhiteAd);
CABINDRILL_COMPONENT(ShowAdSrc);
CABINDRILL_COMPONENT(GameScene);
