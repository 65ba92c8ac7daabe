#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

// The menu's buttons of the game service: sign in while signed out, the leaderboard and
// achievement screens while signed in.
class GameServiceButton : public engine::Component {
public:
    engine::SpritePtr androidIcon;
    engine::Handle<engine::GameObject> activePanel;
    engine::Handle<engine::GameObject> deactivePanel;
    bool preState = false;

    void AuthenticateGameService();
    void ShowLeaderboardUI();
    void ShowAchievementsUI();

    template <class F>
    static void Reflect(F& f) {
        f("androidIcon", &GameServiceButton::androidIcon);
    }

protected:
    void Start() override;
    void Update() override;
};
