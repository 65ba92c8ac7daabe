#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/json/JsonText.h"
#include "game/services/StudyConfig.h"

// The record store of the study: play records, one enciphered line each, in
// "logData.db" of the persistent data folder, uploaded whole and emptied on success.
// Appends, the read and the emptying run on worker threads. One ownerless single-slot
// semaphore guards the file; each access takes and releases it on its own thread, so
// no worker ever waits on the main thread. An upload runs one at a time: the emptying
// removes only what its read took, so a record saved meanwhile stays for the next one.
class DBManager : public engine::Component {
public:
    static inline engine::Handle<DBManager> instance;
    static std::binary_semaphore semaphore;
    static inline std::string key;

    std::filesystem::path fileName;
    float sizeLimit = 10485760.0f;
    // The side file keeps its newest lines within this many bytes.
    float unreadableSizeLimit = 1048576.0f;
    engine::OrderedJson content;

    // Wraps {"type", "data"} and appends it on a worker thread; nothing without a store.
    static void saveData(const std::string& type, const engine::OrderedJson& data);
    // Starts an upload of the whole log (after the running one); nothing without a store.
    static void sendData();
    // Blocks until every append started so far has ended, or the timeout passes; true
    // when none is left. The program calls it at exit.
    static bool WaitForAppends(std::chrono::milliseconds timeout);

    // Lines that neither decipher nor parse are moved here, never lost by an emptying.
    std::filesystem::path unreadableFileName() const;
    // From the start of an upload's read until its file work has ended.
    bool uploading() const { return uploading_; }

    static std::string Encrypt(const std::string& input, const std::string& key);
    static std::string Decrypt(const std::string& input, const std::string& key);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct ReadResult;
    void StartUpload();
    void UploadEnded(std::size_t unreadableLines);
    // Once per start: the side file exists.
    void ReportSideFile();
    engine::Routine Upload(std::shared_ptr<ReadResult> read);
    StudyConfig config_;
    bool uploading_ = false;
    bool uploadAgain_ = false;
    bool sideFileReported_ = false;
};

// The queue of actions that worker-side code hands to the main thread.
class DoOnMainThread : public engine::Component {
public:
    static void ExecuteOnMainThread(std::function<void()> action);

protected:
    void Update() override;

private:
    static std::mutex mutex_;
    static std::vector<std::function<void()>> queue_;
    static const bool queueResetPerRun;
};
