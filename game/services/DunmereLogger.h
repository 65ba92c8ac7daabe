#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/json/JsonText.h"
#include "game/services/DunmereLogEvent.h"

// One play session of one level: the player's actions and errors, play time and frame
// rate; closing it computes the time score and badge, keeps the best results and hands
// the "DeviceProfile" and "DMSession" records to the record store.
class DunmereLogger : public engine::Component {
public:
    static inline engine::Handle<DunmereLogger> loggerInstance;

    std::string levelName = "Level";
    int levelNum = 0;
    bool isFearful = false;
    engine::DateTime startTime;
    engine::DateTime stopTime;
    int timezone = 0;
    std::vector<std::shared_ptr<DunmereLogEvent>> eventList;
    static constexpr int fatalPenality = 15;
    static constexpr int nonFatalPenality = 5;
    std::vector<int> fatalErrors;
    std::vector<int> nonFatalErrors;
    int timeScore = 0;
    std::string currentBadge = "None";
    bool isCompleted = false;
    float playSeconds = 0;
    bool paused = false;

    float timeSinceLastFps = 0;
    int frameCount = 0;
    std::int64_t totalFrameCount = 0;
    float lastFps = 0;
    float fpsLerp = 0;
    int fpsMin = 2147483647;
    int fpsMax = 0;
    int fpsMeasureNum = 0;

    template <class Record>
    void AddLogEvent(const Record& record) {
        eventList.push_back(std::make_shared<Record>(record));
    }
    void GamePaused() { paused = true; }
    // A closed session stays closed.
    void GameResumed() {
        if (!saved_) paused = false;
    }
    // Closes the session once; later calls change nothing.
    void SaveLog(bool onCompleteness);
    void UnlockAchievementAndSendTimeScore();

    // The hours of a UTC offset, truncated, less one in daylight-saving time.
    static int TimezoneFrom(long utcOffsetSeconds, bool daylightSaving);
    // That rule applied to the device's offset now.
    static int CurrentTimezone();
    // The setting "DeviceID"; when it is empty the device's identifier is stored there first.
    static std::string StoredDeviceId();
    // "yyyy-MM-dd-HH-mm-ss"
    static std::string FormatTime(engine::DateTime t);
    static int BadgeCode(const std::string& badge);
    static constexpr const char* Version = "1.8.0f";

    engine::OrderedJson BuildDeviceProfile(const std::string& deviceId, int quality) const;
    engine::OrderedJson BuildSession(const std::string& deviceId, int quality, int badgeCode) const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool saved_ = false;
};
