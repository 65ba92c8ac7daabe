#pragma once
#include <memory>

#include "engine/services/CallLog.h"
#include "engine/services/GameService.h"

namespace engine {

// A game service without a server. Sign-in succeeds when the setting
// "LocalGameServiceSignIn" is 1 (the default) and fails for any other value; the user
// is "LocalGameServiceUserId" / "LocalGameServiceUserName" (defaults "local-player",
// "Player"). The answer comes on the next frame through the current world's main-thread
// queue, or at once without a world. Screens are recorded; reports are recorded and
// otherwise dropped.
class LocalGameService : public GameService {
public:
    static constexpr const char* SignInSetting = "LocalGameServiceSignIn";
    static constexpr const char* UserIdSetting = "LocalGameServiceUserId";
    static constexpr const char* UserNameSetting = "LocalGameServiceUserName";

    void Authenticate(SignInDone done) override;
    bool isAuthenticated() const override { return *signedIn_; }
    std::string userId() const override;
    std::string userName() const override;

    void ShowLeaderboardUI() override { log_.Add("ShowLeaderboardUI"); }
    void ShowAchievementsUI() override { log_.Add("ShowAchievementsUI"); }
    void ReportScore(std::int64_t score, const std::string& leaderboardId) override;
    void ReportProgress(const std::string& achievementId, double progress) override;

    const CallLog& log() const { return log_; }

private:
    // Shared with answers still queued, which must not touch a backend replaced meanwhile.
    std::shared_ptr<bool> signedIn_ = std::make_shared<bool>(false);
    CallLog log_;
};

}  // namespace engine
