#include "game/services/DBManager.h"

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/TripleDes.h"
#include "engine/net/Http.h"
#include "engine/platform/BackgroundWorker.h"
#include "engine/platform/Device.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/WorkerThreads.h"

using engine::OrderedJson;

std::binary_semaphore DBManager::semaphore{1};
std::mutex DoOnMainThread::mutex_;
std::vector<std::function<void()>> DoOnMainThread::queue_;

namespace {

// Releases the file exactly once, whichever way an access ends (also when the routine
// holding it is torn down with its scene).
}  // namespace

class DBManager::FileAccess {
public:
    FileAccess() = default;
    FileAccess(const FileAccess&) = delete;
    FileAccess& operator=(const FileAccess&) = delete;
    ~FileAccess() { Release(); }
    void Release() {
        if (held_) {
            held_ = false;
            DBManager::semaphore.release();
        }
    }
    void Adopt() { held_ = true; }
    void Forget() { held_ = false; }

private:
    bool held_ = false;
};

namespace {

void AppendLine(const std::filesystem::path& file, float limit, const std::string& text) {
    DBManager::semaphore.acquire();
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (!ec && double(size) <= double(limit)) {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        if (out) out << text << '\n';
    }
    DBManager::semaphore.release();
}

}  // namespace

std::string DBManager::Encrypt(const std::string& input, const std::string& k) {
    auto c = engine::TripleDes::EncryptEcb(input, k);
    return c ? engine::Base64::Encode(*c) : input;
}

std::string DBManager::Decrypt(const std::string& input, const std::string& k) {
    auto bytes = engine::Base64::Decode(input);
    if (!bytes) return input;
    auto p = engine::TripleDes::DecryptEcb(*bytes, k);
    return p ? *p : input;
}

std::filesystem::path DBManager::unreadableFileName() const {
    auto p = fileName;
    p += ".unreadable";
    return p;
}

void DBManager::Awake() {
    config_ = StudyConfig::Load();
    key = config_.key;
    fileName = engine::Device::PersistentDataFolder() / "logData.db";
    std::error_code ec;
    std::filesystem::create_directories(fileName.parent_path(), ec);
    if (!std::filesystem::exists(fileName, ec)) {
        auto file = fileName;
        engine::WorkerThreads::Start(
            [file] {
                semaphore.acquire();
                std::ofstream(file, std::ios::binary | std::ios::trunc);
                semaphore.release();
            },
            "record-log-create");
    }
    instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

void DBManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void DBManager::saveData(const std::string& type, const OrderedJson& data) {
    DBManager* self = instance.get();
    if (!self || !self->config_.canStore()) return;
    OrderedJson record = OrderedJson::object();
    record["type"] = type;
    record["data"] = data;
    std::string line = Encrypt(engine::JsonText::Write(record), key);
    auto file = self->fileName;
    float limit = self->sizeLimit;
    engine::WorkerThreads::Start([file, limit, line] { AppendLine(file, limit, line); }, "record-append");
}

void DBManager::sendData() {
    DBManager* self = instance.get();
    if (!self || !self->config_.canUpload()) return;
    auto file = self->fileName;
    std::string k = key;
    struct ReadResult {
        OrderedJson records;
        std::vector<std::string> unreadable;
    };
    auto result = std::make_shared<ReadResult>();
    auto worker = std::make_shared<engine::BackgroundWorker>();
    auto queue = engine::MainThreadQueue::OfCurrentWorld();
    engine::Handle<DBManager> target(self);
    worker->Run(
        [file, k, result](const engine::BackgroundWorker::Token&) {
            semaphore.acquire();
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                semaphore.release();
                throw std::runtime_error("cannot open the record log");
            }
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty()) continue;
                auto parsed = engine::JsonText::Parse(Decrypt(line, k));
                if (parsed && !parsed->is_null())
                    result->records.push_back(std::move(*parsed));
                else
                    result->unreadable.push_back(line);
            }
        },
        [result, queue, target, worker](const engine::BackgroundWorker::Result& r) {
            if (r.failed()) return;  // the read released the file itself
            // The access travels with the action: dropped unrun (the world went away), it
            // still releases the file.
            auto access = std::make_shared<FileAccess>();
            access->Adopt();
            queue.Post([result, target, access] {
                if (DBManager* m = target.get())
                    m->StartCoroutine(m->Upload(std::move(result->records), std::move(result->unreadable), access));
            });
        });
}

engine::Routine DBManager::Upload(OrderedJson records, std::vector<std::string> unreadable,
                                  std::shared_ptr<FileAccess> access) {
    uploading_ = true;
    content = records.is_null() ? OrderedJson::object() : std::move(records);
    auto request = engine::Http::PostForm(config_.endpoint,
                                          {{"request", "send"}, {"data", engine::JsonText::Write(content)}},
                                          {engine::Http::BasicAuthorization(config_.user, config_.password)});
    co_await request.Wait();
    uploading_ = false;
    if (!request.succeeded()) {
        engine::Debug::Log("record upload failed (" + request.error() + "); the records stay for the next upload");
        access->Release();
        co_return;
    }
    // The emptying worker ends the access.
    access->Forget();
    auto file = fileName;
    auto aside = unreadableFileName();
    engine::WorkerThreads::Start(
        [file, aside, unreadable] {
            if (!unreadable.empty()) {
                std::ofstream side(aside, std::ios::binary | std::ios::app);
                for (auto& l : unreadable) side << l << '\n';
            }
            std::ofstream(file, std::ios::binary | std::ios::trunc);
            semaphore.release();
        },
        "record-log-empty");
}

void DoOnMainThread::ExecuteOnMainThread(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void DoOnMainThread::Update() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            next = std::move(queue_.front());
            queue_.erase(queue_.begin());
        }
        next();
    }
}

CABINDRILL_COMPONENT(DBManager);
CABINDRILL_COMPONENT(DoOnMainThread);
