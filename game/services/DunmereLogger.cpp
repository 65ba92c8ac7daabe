/*
 * Measures a play session and turns it into a score, a badge and two stored records. Awake resets
 * the measures, Update adds play time and takes a frame-rate measure about once a second, and
 * events gather in eventList meanwhile. SaveLog freezes all this, computes the result, updates the
 * best values in the settings and passes the records to DBManager.
 * UnlockAchievementAndSendTimeScore uses the score and badge that SaveLog sets, so it belongs
 * after it.
 */
#include "game/services/DunmereLogger.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "game/common/Utility.h"
#include "game/services/DBManager.h"
#include "game/services/SocialWrapper.h"

using engine::OrderedJson;
using engine::Settings;

namespace {

// Game-service identifiers, per level 1..6: gold achievement, time achievement, leaderboard.
struct LevelIds {
    const char* gold;
    const char* time;
    const char* board;
    // Seconds, compared with playSeconds rather than timeScore, so error penalties don't count
    // against the time achievement.
    float timeLimit;
};
constexpr LevelIds kLevelIds[6] = {
    {"achievement.level1.gold", "achievement.level1.time", "leaderboard.level1", 165},
    {"achievement.level2.gold", "achievement.level2.time", "leaderboard.level2", 155},
    {"achievement.level3.gold", "achievement.level3.time", "leaderboard.level3", 135},
    {"achievement.level4.gold", "achievement.level4.time", "leaderboard.level4", 105},
    {"achievement.level5.gold", "achievement.level5.time", "leaderboard.level5", 140},
    {"achievement.level6.gold", "achievement.level6.time", "leaderboard.level6", 130},
};
constexpr const char* kTutorialAchievement = "achievement.tutorial";

// Follows the current rounding mode, by default ties to even: 58.5 gives 58 and 59.5 gives 60.
int RoundHalfEven(float v) { return int(std::nearbyint(v)); }

// These ranks equal the badge codes and the indexes of kBadges in SaveLog; the three must change
// together.
int BadgeRank(const std::string& b) {
    if (b == "None") return 0;
    if (b == "Bronze") return 1;
    if (b == "Silver") return 2;
    if (b == "Gold") return 3;
    return -1;  // absent or unknown counts below None
}

OrderedJson Stamp(const DunmereLogEvent& e) {
    OrderedJson j = OrderedJson::object();
    j["TimeStamp"] = DunmereLogger::FormatTime(e.timestamp);
    j["PosX"] = e.position.x;
    j["PosY"] = e.position.y;
    j["PosZ"] = e.position.z;
    return j;
}

}  // namespace

int DunmereLogger::TimezoneFrom(long utcOffsetSeconds, bool daylightSaving) {
    // An offset of 19800 seconds (5:30) gives 5, and -12600 (-3:30) gives -3. With daylight
    // saving, 7200 gives 2 - 1 = 1.
    int hours = int(utcOffsetSeconds / 3600);  // truncates towards zero
    return daylightSaving ? hours - 1 : hours;
}

std::string DunmereLogger::FormatTime(engine::DateTime t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d-%02d-%02d", t.Year(), t.Month(), t.Day(), t.Hour(),
                  t.Minute(), t.Second());
    return buf;
}

int DunmereLogger::BadgeCode(const std::string& badge) { return BadgeRank(badge); }

int DunmereLogger::CurrentTimezone() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_isdst is negative when the state is unknown; the comparison treats that as no daylight
    // saving.
    return TimezoneFrom(local.tm_gmtoff, local.tm_isdst > 0);
}

std::string DunmereLogger::StoredDeviceId() {
    std::string deviceId = Settings::GetString("DeviceID", "");
    if (deviceId.empty()) {
        deviceId = engine::Device::UniqueIdentifier();
        Settings::SetString("DeviceID", deviceId);
    }
    return deviceId;
}

void DunmereLogger::Awake() {
    loggerInstance = this;
    startTime = engine::DateTime::Now();
    timezone = CurrentTimezone();
    stopTime = engine::DateTime::Now();
    eventList.clear();
    levelNum = 0;
    levelName = "Level";
    world().DontDestroyOnLoad(&gameObject());
    timeSinceLastFps = engine::Time::timeSinceLevelLoad();
    fpsMeasureNum = 0;
    playSeconds = 0;
    // The extremes start reversed so that the first accepted measure replaces both.
    fpsMin = 2147483647;
    fpsMax = 0;
}

void DunmereLogger::OnDestroy() {
    if (loggerInstance.get() == this) loggerInstance.reset();
}

void DunmereLogger::Update() {
    if (paused) return;
    float dt = engine::Time::deltaTime();
    playSeconds += dt;
    ++totalFrameCount;
    // Frames add up until the window reaches one second. The frame that finds it full closes it
    // and counts as its last one, hence the + 1 below.
    if (timeSinceLastFps < 1.0f) {
        timeSinceLastFps += dt;
        ++frameCount;
    } else {
        lastFps = float(frameCount + 1);
        int completedBefore = fpsMeasureNum;
        fpsMeasureNum = completedBefore + 1;
        // The first measure sets the smoothed rate directly, so it doesn't have to climb from
        // zero.
        if (completedBefore == 0) fpsLerp = lastFps;
        // The extremes use the smoothed rate, and only from the third measure on, which keeps the
        // start of the session out of them. Two separate tests let one value set both.
        if (completedBefore >= 2) {
            if (fpsLerp < float(fpsMin)) fpsMin = RoundHalfEven(fpsLerp);
            if (fpsLerp > float(fpsMax)) fpsMax = RoundHalfEven(fpsLerp);
        }
        timeSinceLastFps = 0;
        frameCount = 0;
    }
    // Moves towards the last measure by 3 * dt of the gap: 6% for a 0.02 s frame. The cap makes a
    // frame of 0.5 s land on the target instead of overshooting it.
    fpsLerp += (lastFps - fpsLerp) * std::min(1.0f, 3.0f * dt);
}

void DunmereLogger::SaveLog(bool onCompleteness) {
    if (saved_) return;  // a second save of the same session would count it twice
    saved_ = true;
    // Stops Update from changing the play time and frame counts that are read below.
    paused = true;
    isCompleted = onCompleteness;
    stopTime = engine::DateTime::Now();
    int badgeCode = -1;
    if (onCompleteness) {
        timeScore = int(playSeconds);
        if (levelNum == 0) SocialWrapper::ReportProgress(kTutorialAchievement, 100.0);
        fatalErrors.assign(kFatalErrorCauseCount, 0);
        nonFatalErrors.assign(kNonFatalErrorCauseCount, 0);
        for (auto& e : eventList) {
            // Actions match neither cast and so don't affect the score.
            if (auto* f = dynamic_cast<DunmereFatalErrorLogEvent*>(e.get()))
                ++fatalErrors[std::size_t(f->errorCause)];
            else if (auto* n = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get()))
                ++nonFatalErrors[std::size_t(n->errorCause)];
        }
        int distinctFatal = 0, distinctNonFatal = 0;
        // Every occurrence costs time, while the badge depends on how many different causes
        // occurred. With 100.7 s of play, one fatal cause hit twice and one non-fatal error, the
        // score is 100 + 30 + 5 = 135.
        for (int c : fatalErrors)
            if (c > 0) {
                timeScore += fatalPenality * c;
                ++distinctFatal;
            }
        for (int c : nonFatalErrors)
            if (c > 0) {
                timeScore += nonFatalPenality * c;
                ++distinctNonFatal;
            }
        // Any fatal error gives "None". Two different non-fatal causes give "Bronze", one cause
        // gives "Silver" even if repeated three times, and no errors give "Gold".
        badgeCode = distinctFatal >= 1 ? 0 : distinctNonFatal >= 2 ? 1 : distinctNonFatal == 1 ? 2 : 3;
        static const char* kBadges[] = {"None", "Bronze", "Silver", "Gold"};
        currentBadge = kBadges[badgeCode];

        std::string badgeKey = "LV" + std::to_string(levelNum) + "BestScoreWings";
        std::string stored = Settings::GetString(badgeKey, "");
        // An absent badge ranks -1, so the first completion is stored; after that only a better
        // badge replaces the old one.
        Settings::SetString(badgeKey, BadgeRank(stored) >= badgeCode ? stored : currentBadge);
        std::string timeKey = "LV" + std::to_string(levelNum) + "BestTimeScore";
        // A lower score is better, and the large default lets the first completion win.
        Settings::SetInt(timeKey, std::min(timeScore, Settings::GetInt(timeKey, 2147483647)));
        Settings::Save();
    } else {
        // An unfinished session gets this fixed score and badge code -1, and leaves the stored
        // best results alone.
        timeScore = 3599;
    }
    int quality = Settings::GetString("MobileQuality", "") == "Low" ? 1 : 2;
    std::string deviceId = StoredDeviceId();
    // Updated before BuildDeviceProfile, which reads the total back from the settings, so the
    // profile includes this session.
    Settings::SetFloat("TotalAppUsage", Settings::GetFloat("TotalAppUsage", 0.0f) + playSeconds);
    Settings::Save();
    DBManager::saveData("DeviceProfile", BuildDeviceProfile(deviceId, quality));
    DBManager::saveData("DMSession", BuildSession(deviceId, quality, badgeCode));
    // The two appends run on workers, so this upload may read the log before they land; such
    // records go with a later upload.
    DBManager::sendData();
}

OrderedJson DunmereLogger::BuildDeviceProfile(const std::string& deviceId, int quality) const {
    auto info = engine::Device::Info();
    OrderedJson j = OrderedJson::object();
    j["DeviceID"] = deviceId;
    j["Platform"] = "MOBILE_AND";
    j["OperatingSystem"] = info.operatingSystem;
    j["DeviceModel"] = info.model;
    j["CPUModel"] = info.processor;
    j["DeviceRAM"] = info.memoryMB;
    j["GPUModel"] = info.graphicsDeviceName;
    j["GPURAM"] = info.graphicsMemoryMB;
    j["GPUAPI"] = info.graphicsApi;
    j["ScreenWidth"] = Settings::GetInt("MobileMaxWidth", 0);
    j["ScreenHeight"] = Settings::GetInt("MobileMaxHeight", 0);
    j["Dpi"] = Settings::GetInt("MobileMaxDPI", 0);
    j["Language"] = Utility::SystemLanguageName(Utility::GetApplicationSystemLanguage());
    j["FirstTimezone"] = timezone;
    j["Version"] = Version;
    j["TutorialCompleted"] = Settings::GetInt("TutorialPlayed", 0);
    for (int i = 1; i <= 6; ++i)
        j["BestScore" + std::to_string(i)] = Settings::GetInt("LV" + std::to_string(i) + "BestTimeScore", -1);
    j["TotalAppUsage"] = Settings::GetFloat("TotalAppUsage", 0.0f);
    j["LastQualitySetting"] = quality;
    j["LastPlayerID"] = SocialWrapper::GetPlayerID();
    return j;
}

OrderedJson DunmereLogger::BuildSession(const std::string& deviceId, int quality, int badgeCode) const {
    OrderedJson j = OrderedJson::object();
    j["DeviceID"] = deviceId;
    j["Version"] = Version;
    j["Level"] = levelName;
    j["QualitySetting"] = quality;
    j["MinFps"] = fpsMin;
    j["MaxFps"] = fpsMax;
    // Whole frames per finished measure: 3000 frames over 50 measures give 60. A session too short
    // for one measure reports 0 instead of dividing by zero.
    j["AvgFps"] = fpsMeasureNum > 0 ? int(totalFrameCount / fpsMeasureNum) : 0;
    j["StartTime"] = FormatTime(startTime);
    j["StopTime"] = FormatTime(stopTime);
    j["Timezone"] = timezone;
    j["PlaySeconds"] = int(playSeconds);
    j["Score"] = timeScore;
    j["Badge"] = badgeCode;
    j["PlayerID"] = SocialWrapper::GetPlayerID();
    OrderedJson actions = OrderedJson::array(), errors = OrderedJson::array();
    for (auto& e : eventList) {
        OrderedJson r = Stamp(*e);
        if (auto* a = dynamic_cast<DunmereActionLogEvent*>(e.get())) {
            r["BehaviorName"] = a->behaviorName;
            r["BehaviorTarget"] = a->behaviorTarget;
            actions.push_back(std::move(r));
        } else if (auto* f = dynamic_cast<DunmereFatalErrorLogEvent*>(e.get())) {
            r["Type"] = "Fatal";
            r["Cause"] = std::string(CauseName(f->errorCause));
            errors.push_back(std::move(r));
        } else {
            r["Type"] = "NonFatal";
            // This branch takes whatever is neither an action nor a fatal error, so the cast is
            // checked; a plain base event gets an empty cause.
            auto* n = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get());
            r["Cause"] = n ? std::string(CauseName(n->errorCause)) : std::string();
            errors.push_back(std::move(r));
        }
    }
    j["Actions"] = std::move(actions);
    j["Errors"] = std::move(errors);
    return j;
}

void DunmereLogger::UnlockAchievementAndSendTimeScore() {
    // Guards the table index. Other levels, including the tutorial's 0, report a score with an
    // empty board name and no achievements.
    if (levelNum >= 1 && levelNum <= 6) {
        const LevelIds& ids = kLevelIds[levelNum - 1];
        if (currentBadge == "Gold") SocialWrapper::ReportProgress(ids.gold, 100.0);
        if (playSeconds <= ids.timeLimit) SocialWrapper::ReportProgress(ids.time, 100.0);
        // Widened before the multiplication, so a large score can't overflow int.
        SocialWrapper::ReportScore(std::int64_t(timeScore) * 1000, ids.board);
    } else {
        SocialWrapper::ReportScore(std::int64_t(timeScore) * 1000, "");
    }
}

CABINDRILL_COMPONENT(DunmereLogger);
