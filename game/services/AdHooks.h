#pragma once
#include "engine/core/Component.h"

// An interstitial advert whenever the object is enabled.
class ShowWhiteAd : public engine::Component {
protected:
    void OnEnable() override;
};

// The same, logging the object's name; an unnamed object shows nothing.
class ShowAdSrc : public engine::Component {
protected:
    void OnEnable() override;
};

// A level scene hides the publisher's loading panel and log canvas when it starts.
class GameScene : public engine::Component {
protected:
    void Start() override;
};

namespace AddNew {
// The publisher library's privacy text; nothing in the game reads it.
struct ConstantData {
    static const char* const AgreeString;
};
}  // namespace AddNew
