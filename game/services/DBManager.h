#pragma once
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
// Appends and the read run on worker threads; one ownerless single-slot semaphore
// guards the file, released by whichever thread ends an access.
class DBManager : public engine::Component {
public:
    static inline engine::Handle<DBManager> instance;
    static std::binary_semaphore semaphore;
    static inline std::string key;

    std::filesystem::path fileName;
    float sizeLimit = 10485760.0f;
    engine::OrderedJson content;

    // Wraps {"type", "data"} and appends it on a worker thread; nothing without a store.
    static void saveData(const std::string& type, const engine::OrderedJson& data);
    // Starts an upload of the whole log; nothing without a store.
    static void sendData();

    // Lines that neither decipher nor parse are moved here, never lost by an emptying.
    std::filesystem::path unreadableFileName() const;
    bool uploading() const { return uploading_; }

    static std::string Encrypt(const std::string& input, const std::string& key);
    static std::string Decrypt(const std::string& input, const std::string& key);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    class FileAccess;
    engine::Routine Upload(engine::OrderedJson records, std::vector<std::string> unreadable,
                           std::shared_ptr<FileAccess> access);
    StudyConfig config_;
    bool uploading_ = false;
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
};
