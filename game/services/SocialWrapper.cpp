/*
 * Passes static calls on to the engine's GameService and keeps the outcome of the last sign-in in
 * the setting "SocialAuthenticated": 0 for none yet, 1 for success, 2 for failure. Awake starts
 * the sign-in and keeps the object across scene loads.
 */
#include "game/services/SocialWrapper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/services/GameService.h"

using engine::GameService;

bool SocialWrapper::Authenticated() { return GameService::Instance().isAuthenticated(); }

void SocialWrapper::Awake() {
    AuthenticateAtStart();
    world().DontDestroyOnLoad(&gameObject());
}

void SocialWrapper::AuthenticateAtStart() {
    int last = engine::Settings::GetInt("SocialAuthenticated", 0);
    // A stored 2 stops only this automatic attempt; a direct call of Authenticate still tries, and
    // success sets 1 again.
    if (last == 0 || last == 1) Authenticate();
}

void SocialWrapper::Authenticate() {
    if (waitingForAuthentication || Authenticated()) return;
    // Set before the call: if the callback ran at once, setting it afterwards would leave it true
    // and block later attempts.
    waitingForAuthentication = true;
    GameService::Instance().Authenticate([](bool success) {
        if (success) {
            engine::Debug::Log("Success " + GameService::Instance().userName());
            engine::Settings::SetInt("SocialAuthenticated", 1);
        } else {
            engine::Settings::SetInt("SocialAuthenticated", 2);
            engine::Debug::Log("Failed");
        }
        waitingForAuthentication = false;
    });
}

void SocialWrapper::ReportScore(std::int64_t score, const std::string& board) {
    GameService::Instance().ReportScore(score, board);
}

void SocialWrapper::ReportProgress(const std::string& achievementID, double progress) {
    GameService::Instance().ReportProgress(achievementID, progress);
}

void SocialWrapper::ShowLeaderboardUI() { GameService::Instance().ShowLeaderboardUI(); }
void SocialWrapper::ShowAchievementsUI() { GameService::Instance().ShowAchievementsUI(); }

std::string SocialWrapper::GetPlayerID() { return Authenticated() ? GameService::Instance().userId() : ""; }

CABINDRILL_COMPONENT(SocialWrapper);
