#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// The platform's game service: signing the player in, who they are, and its
// leaderboard and achievement screens. Called on the main thread.
class GameService {
public:
    using SignInDone = std::function<void(bool success)>;

    virtual ~GameService() = default;

    // Asks to sign the local user in; done runs later on the main thread.
    virtual void Authenticate(SignInDone done) = 0;
    virtual bool isAuthenticated() const = 0;
    // Both empty while nobody is signed in.
    virtual std::string userId() const = 0;
    virtual std::string userName() const = 0;

    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ReportScore(std::int64_t score, const std::string& leaderboardId) = 0;
    virtual void ReportProgress(const std::string& achievementId, double progress) = 0;

    // The backend in use: the local one until another is installed.
    static GameService& Instance();
    // Replaces the backend (tests, a platform build); null puts a fresh local one back.
    static void Install(std::unique_ptr<GameService> backend);
};

}  // namespace engine
