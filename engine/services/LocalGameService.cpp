/*
 * Answers sign-in from settings and writes requests to the call log. Authenticate picks the
 * outcome at once, but the shared flag changes only when the answer runs, and userId and userName
 * go by that flag.
 */
#include "engine/services/LocalGameService.h"

#include <charconv>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

void LocalGameService::Authenticate(SignInDone done) {
    log_.Add("Authenticate");
    bool success = Settings::GetInt(SignInSetting, 1) == 1;
    // The weak pointer lets an answer that outlives its backend end without calling done.
    auto answer = [state = std::weak_ptr<bool>(signedIn_), success, done = std::move(done)] {
        auto signedIn = state.lock();
        if (!signedIn) return;
        *signedIn = success;
        // The flag is already set here, so done can read the new user id and name.
        if (done) done(success);
    };
    if (World::HasCurrent())
        MainThreadQueue::OfCurrentWorld().Post(std::move(answer));
    else
        answer();
}

std::string LocalGameService::userId() const {
    return *signedIn_ ? Settings::GetString(UserIdSetting, "local-player") : std::string();
}

std::string LocalGameService::userName() const {
    return *signedIn_ ? Settings::GetString(UserNameSetting, "Player") : std::string();
}

void LocalGameService::ReportScore(std::int64_t score, const std::string& leaderboardId) {
    log_.Add("ReportScore", {std::to_string(score), leaderboardId});
}

void LocalGameService::ReportProgress(const std::string& achievementId, double progress) {
    char text[32];
    // to_chars writes no terminating zero, so the returned end bounds the text.
    auto end = std::to_chars(text, text + sizeof text, progress).ptr;
    log_.Add("ReportProgress", {achievementId, std::string(text, end)});
}

}  // namespace engine
