/*
 * Connects a panel of game-service buttons to SocialWrapper: Start finds the icon, panels and
 * buttons among the children by name, and Update shows the panel that matches the sign-in state.
 */
#include "game/services/GameServiceButton.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/Utility.h"
#include "game/services/SocialWrapper.h"

void GameServiceButton::Start() {
    if (engine::GameObject* icon = Utility::RecursiveSearch(&gameObject(), "ButtonImage"))
        if (auto* image = icon->GetComponent<engine::ui::Image>()) image->sprite = androidIcon;
    activePanel = Utility::RecursiveSearch(&gameObject(), "Active");
    deactivePanel = Utility::RecursiveSearch(&gameObject(), "Deactive");
    // A child or Button component that isn't found is skipped, so a layout may omit any of these
    // buttons.
    auto bind = [this](const char* name, void (GameServiceButton::*fn)()) {
        if (engine::GameObject* go = Utility::RecursiveSearch(&gameObject(), name))
            if (auto* b = go->GetComponent<engine::ui::Button>()) b->onClick.AddListener(*this, [this, fn] { (this->*fn)(); });
    };
    bind("SignInButton", &GameServiceButton::AuthenticateGameService);
    bind("LeaderboardButton", &GameServiceButton::ShowLeaderboardUI);
    bind("AchievementsButton", &GameServiceButton::ShowAchievementsUI);
}

void GameServiceButton::Update() {
    bool signedIn = SocialWrapper::Authenticated();
    // The state is polled each frame, but the panels are switched only when it changes. Until it
    // first differs from preState, they keep the visibility they started with.
    if (signedIn == preState) return;
    if (activePanel) activePanel->SetActive(signedIn);
    if (deactivePanel) deactivePanel->SetActive(!signedIn);
    preState = signedIn;
}

void GameServiceButton::AuthenticateGameService() { SocialWrapper::Authenticate(); }
void GameServiceButton::ShowLeaderboardUI() { SocialWrapper::ShowLeaderboardUI(); }
void GameServiceButton::ShowAchievementsUI() { SocialWrapper::ShowAchievementsUI(); }

CABINDRILL_COMPONENT(GameServiceButton);
