#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

// The game service: signs the player in at start (unless the last sign-in failed), gives
// the player's id to the play records and opens the service's screens. Score and
// progress reports are accepted and dropped.
class SocialWrapper : public engine::Component {
public:
    static inline bool waitingForAuthentication = false;
    static bool Authenticated();

    static void AuthenticateAtStart();
    static void Authenticate();
    static void ReportScore(std::int64_t score, const std::string& board);
    static void ReportProgress(const std::string& achievementID, double progress);
    static void ShowLeaderboardUI();
    static void ShowAchievementsUI();
    static std::string GetPlayerID();

protected:
    void Awake() override;
};
