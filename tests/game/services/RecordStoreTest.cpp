#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/crypto/Base64.h"
#include "engine/json/JsonText.h"
#include "engine/platform/WorkerThreads.h"
#include "game/services/DBManager.h"
#include "game/services/DunmereLogger.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// A loopback collection endpoint that remembers what it was sent.
class Collector {
public:
    Collector() {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++requests_;
            request_ = req.get_param_value("request");
            data_ = req.get_param_value("data");
            auth_ = req.get_header_value("Authorization");
            if (hold_) held_.wait(lock, [this] { return !hold_; });
            res.status = status_;
            if (delaySeconds_ > 0) std::this_thread::sleep_for(std::chrono::seconds(delaySeconds_));
            res.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~Collector() {
        Release();
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    void SetStatus(int s) { status_ = s; }
    void SetDelay(int seconds) { delaySeconds_ = seconds; }
    void Hold() { hold_ = true; }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        held_.notify_all();
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string data() {
        std::lock_guard lock(mutex_);
        return data_;
    }
    std::string request() {
        std::lock_guard lock(mutex_);
        return request_;
    }
    std::string auth() {
        std::lock_guard lock(mutex_);
        return auth_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable held_;
    bool hold_ = false;
    int requests_ = 0;
    int status_ = 200;
    int delaySeconds_ = 0;
    std::string request_, data_, auth_;
};

std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::DeleteAll();
        Settings::SetFloat("HttpTimeoutSeconds", 2.0f);
        auto dir = Settings::DataFolder();
        std::filesystem::create_directories(dir);
        config_ = dir / "study-test.json";
        std::ofstream(config_) << R"({"endpoint": ")" << server.url()
                               << R"(", "user": "study001", "password": "secret0001", "key": "0123456789ABCDEF"})";
        ::setenv("CABINDRILL_STUDY_CONFIG", config_.c_str(), 1);
        std::filesystem::remove(dir / "logData.db");
        std::filesystem::remove(dir / "logData.db.unreadable");
        store = world.CreateGameObject("DBManager")->AddComponent<DBManager>();
        WorkerThreads::WaitIdle();
    }
    void TearDown() override {
        WorkerThreads::WaitIdle();
        ::unsetenv("CABINDRILL_STUDY_CONFIG");
    }
    // Steps frames until the condition holds (worker threads run meanwhile).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            world.Step(0.02);
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    bool Settled() { return !store->uploading() && WorkerThreads::Running() == 0; }

    Collector server;
    World world;
    DBManager* store = nullptr;
    std::filesystem::path config_;
};

TEST_F(RecordStoreTest, CompletedLevelIsStoredEncipheredUploadedAndEmptied) {
    auto* logger = world.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
    logger->levelNum = 1;
    logger->levelName = "RunwayOverrun";
    logger->playSeconds = 95.4f;
    // A refused upload first: both lines stay, whichever append took the file first.
    server.SetStatus(500);
    logger->SaveLog(true);
    EXPECT_EQ(logger->currentBadge, "Gold");
    EXPECT_EQ(Settings::GetString("LV1BestScoreWings"), "Gold");
    EXPECT_EQ(Settings::GetInt("LV1BestTimeScore"), 95);
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1 && Settled(); }));
    auto lines = Lines(store->fileName);
    ASSERT_EQ(lines.size(), 2u);
    std::map<std::string, OrderedJson> byType;
    for (auto& l : lines) {
        auto r = JsonText::Parse(DBManager::Decrypt(l, DBManager::key));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->begin().key(), "type");
        byType[(*r)["type"].get<std::string>()] = *r;
    }
    ASSERT_EQ(byType.size(), 2u);
    EXPECT_EQ(byType["DMSession"]["data"]["Score"], 95);
    EXPECT_EQ(byType["DMSession"]["data"]["Badge"], 3);
    EXPECT_TRUE(byType.count("DeviceProfile"));

    server.SetStatus(200);
    DBManager::sendData();
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 2 && Settled(); }));
    EXPECT_EQ(server.request(), "send");
    auto sent = JsonText::Parse(server.data());
    ASSERT_TRUE(sent && sent->is_array());
    ASSERT_EQ(sent->size(), 2u);
    EXPECT_EQ(server.auth(), "Basic " + Base64::Encode("study001:secret0001"));
    EXPECT_TRUE(Lines(store->fileName).empty());

    // A worse later session lowers no best result.
    auto* again = world.CreateGameObject("Logger2")->AddComponent<DunmereLogger>();
    again->levelNum = 1;
    again->playSeconds = 130;
    again->AddLogEvent(DunmereFatalErrorLogEvent(DateTime::Now(), 0, 0, 0, FatalErrorCause::NoBrace));
    again->SaveLog(true);
    EXPECT_EQ(Settings::GetString("LV1BestScoreWings"), "Gold");
    EXPECT_EQ(Settings::GetInt("LV1BestTimeScore"), 95);
}

TEST_F(RecordStoreTest, FailedAndTimedOutUploadsKeepEveryLine) {
    for (int status : {500, 200}) {
        server.SetStatus(status);
        server.SetDelay(status == 200 ? 3 : 0);  // over the 2 s limit: a timeout
        DBManager::saveData("KnowledgeTest", OrderedJson{{"n", status}});
        WorkerThreads::WaitIdle();
        int before = server.requests();
        DBManager::sendData();
        ASSERT_TRUE(RunUntil([&] { return server.requests() > before && Settled(); }));
        EXPECT_EQ(Lines(store->fileName).size(), status == 500 ? 1u : 2u) << status;
    }
    server.SetDelay(0);
    // The file was released: an append still works.
    DBManager::saveData("KnowledgeTest", OrderedJson{{"n", 3}});
    WorkerThreads::WaitIdle();
    EXPECT_EQ(Lines(store->fileName).size(), 3u);
}

TEST_F(RecordStoreTest, SizeLimitAcceptsOneMoreLineAtTheLimit) {
    {
        std::ofstream out(store->fileName, std::ios::binary | std::ios::trunc);
        out << std::string(10485760, 'x');
    }
    DBManager::saveData("KnowledgeTest", OrderedJson::object());
    WorkerThreads::WaitIdle();
    auto size = std::filesystem::file_size(store->fileName);
    EXPECT_GT(size, 10485760u);
    DBManager::saveData("KnowledgeTest", OrderedJson::object());
    WorkerThreads::WaitIdle();
    EXPECT_EQ(std::filesystem::file_size(store->fileName), size);
}

TEST_F(RecordStoreTest, RecordSavedDuringUploadAndUnreadableLinesSurviveTheEmptying) {
    {
        std::ofstream out(store->fileName, std::ios::binary | std::ios::trunc);
        out << "not a record\n" << R"({"type":"Plain","data":{}})" << "\n";
    }
    server.Hold();
    DBManager::sendData();
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    DBManager::saveData("KnowledgeTest", OrderedJson{{"late", true}});
    std::this_thread::sleep_for(50ms);
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return Settled() && Lines(store->fileName).size() == 1; }));
    auto sent = JsonText::Parse(server.data());
    ASSERT_TRUE(sent && sent->size() == 1);
    EXPECT_EQ((*sent)[0]["type"], "Plain");  // a clear line uploads like an enciphered one
    auto kept = JsonText::Parse(DBManager::Decrypt(Lines(store->fileName)[0], DBManager::key));
    EXPECT_EQ((*kept)["data"]["late"], true);
    EXPECT_EQ(Lines(store->unreadableFileName()), (std::vector<std::string>{"not a record"}));
}

TEST_F(RecordStoreTest, EmptyLogUploadsAnEmptyObject) {
    DBManager::sendData();
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1 && Settled(); }));
    EXPECT_EQ(server.data(), "{}");
}

TEST(StudyConfigTest, KeysAreCheckedAndGeneratedOnce) {
    EXPECT_FALSE(StudyConfig::CheckKey("0123456789ABCDEF"));
    EXPECT_TRUE(StudyConfig::CheckKey("short"));
    EXPECT_TRUE(StudyConfig::CheckKey("ABCDEFGHABCDEFGH"));
    auto dir = Settings::DataFolder() / "config-home";
    std::filesystem::remove_all(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    auto a = StudyConfig::Load();
    auto b = StudyConfig::Load();
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(a.key.size(), 16u);
    EXPECT_EQ(a.key, b.key);
    EXPECT_FALSE(a.canUpload());
    auto perms = std::filesystem::status(dir / "cabindrill" / "record-key").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
}

}  // namespace
