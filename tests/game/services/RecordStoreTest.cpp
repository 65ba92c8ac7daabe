/*
 * Runs the record store against real files and a loopback HTTP server: records saved through
 * DBManager become lines of a log file, an upload posts them, and tests compare the file, the side
 * file of unreadable lines and the posted body. File work happens on worker threads while an
 * upload also needs frames, so tests either wait for idle workers or step the world until a
 * condition holds. Settings and environment variables are shared by the whole process and must be
 * set before a store or configuration is loaded. The later tests load StudyConfig directly, and
 * the last one checks saving at program exit.
 */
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
#include "engine/crypto/TripleDes.h"
#include "engine/core/Log.h"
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
    // Handlers are registered and the port bound before the thread starts, so url() is valid as
    // soon as the constructor returns. The system picks a free port, which lets test runs go side
    // by side.
    Collector() {
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            // A unique_lock, because the wait below has to give the mutex back while it sleeps;
            // otherwise requests() would block for as long as the answer is held.
            std::unique_lock lock(mutex_);
            // Counted before the hold, so a test can see that a request has arrived while its
            // answer is still pending.
            ++requests_;
            request_ = req.get_param_value("request");
            data_ = req.get_param_value("data");
            auth_ = req.get_header_value("Authorization");
            if (hold_) held_.wait(lock, [this] { return !hold_; });
            // Returns early: a redirect gets neither the delay nor the "ok" body.
            if (status_ == 302) {
                res.set_redirect("/landing", 302);
                return;
            }
            res.status = status_;
            // The mutex is still locked here, so requests() and the other getters block until the
            // delay is over.
            if (delaySeconds_ > 0) std::this_thread::sleep_for(std::chrono::seconds(delaySeconds_));
            res.set_content("ok", "text/plain");
        });
        server_.Get("/landing", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The order matters: a handler still waiting on the hold would keep the server from finishing,
    // and join() would then never return. Stopping the server ends the listening call, after which
    // the thread can be joined.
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
            // Changing the flag under the mutex keeps a handler from missing the wake-up between
            // testing the flag and going to sleep. The lock ends before the notification so the
            // woken handler can take it at once.
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        held_.notify_all();
    }
    int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Returns a copy taken under the lock. Only the latest request is kept; each new one
    // overwrites the body, the "request" field and the authorization header.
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

// A file that is missing gives an empty list, just as an empty one does. A last line without a
// newline still counts: "a\nb" gives two lines, "a\n" gives one.
std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Longest wait for the workers, well above both the 2 s HTTP limit set in SetUp and the 3 s server
// delay used below.
constexpr auto Idle = 10s;

// Gives each test an empty log, its own configuration pointing at its own collector, and a store
// already started on them.
class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::DeleteAll();
        // Short enough that a server delay of 3 s counts as a timeout without slowing the tests
        // much.
        Settings::SetFloat("HttpTimeoutSeconds", 2.0f);
        auto dir = Settings::DataFolder();
        std::filesystem::create_directories(dir);
        // The generated key of this user lives here, never in the real configuration folder.
        configHome_ = dir / "record-config-home";
        std::filesystem::remove_all(configHome_);
        ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
        config_ = dir / "study-test.json";
        WriteConfig(R"("key": "0123456789ABCDEF")");
        ::setenv("CABINDRILL_STUDY_CONFIG", config_.c_str(), 1);
        // Lines left by an earlier test would otherwise be counted and uploaded with the new ones.
        // This has to come before the store is created.
        std::filesystem::remove(dir / "logData.db");
        std::filesystem::remove(dir / "logData.db.unreadable");
        store = NewStore();
    }
    void TearDown() override {
        // Workers must be finished before the next SetUp deletes the files they write.
        EXPECT_TRUE(WorkerThreads::WaitIdle(Idle));
        ::unsetenv("CABINDRILL_STUDY_CONFIG");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void WriteConfig(const std::string& keyField) {
        // The key field is pasted in as the last member, so it must be a complete "key": "..."
        // pair; an empty text would leave a trailing comma and break the JSON. The temporary
        // stream closes at the end of the statement, so the file is complete on return.
        std::ofstream(config_, std::ios::trunc) << R"({"endpoint": ")" << server.url()
                                                << R"(", "user": "study001", "password": "secret0001", )" << keyField
                                                << "}";
    }
    // Stands in for a program restart: the old store is destroyed and a frame stepped before a new
    // one starts with the configuration now on disk. Callers must assign the result to store,
    // since the old pointer is no longer usable. It returns once the start-up work on the workers
    // is over.
    DBManager* NewStore() {
        if (store) {
            world.Destroy(&store->gameObject());
            world.Step(0.02);
        }
        auto* s = world.CreateGameObject("DBManager")->AddComponent<DBManager>();
        EXPECT_TRUE(WorkerThreads::WaitIdle(Idle));
        return s;
    }
    // Steps frames until the condition holds (worker threads run meanwhile).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
        // The condition is tested after each step, so at least one frame runs before success. A
        // steady clock keeps the limit independent of changes to the system time.
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            world.Step(0.02);
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Both parts are needed: a plain append occupies a worker with no upload in progress.
    bool Settled() { return !store->uploading() && WorkerThreads::Running() == 0; }
    // Uploads and waits for the whole upload to end; the records the server was sent.
    OrderedJson Upload() {
        // The count is taken before the upload is asked for. Without it, Settled() could already
        // hold before the request goes out, and the body of an earlier upload would be read.
        int before = server.requests();
        DBManager::sendData();
        EXPECT_TRUE(RunUntil([&] { return server.requests() > before && Settled(); }));
        auto sent = JsonText::Parse(server.data());
        return sent ? *sent : OrderedJson();
    }
    // Replaces the whole log with exactly these bytes and adds no newline, so a test can also
    // leave a torn last line.
    void WriteLog(const std::string& text) { std::ofstream(store->fileName, std::ios::binary | std::ios::trunc) << text; }

    // Declared before the world and so destroyed after it: the endpoint outlives the store that
    // posts to it.
    Collector server;
    World world;
    // Owned by the world; replaced through NewStore().
    DBManager* store = nullptr;
    std::filesystem::path config_, configHome_;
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
    // No sendData() call comes before this: saving the finished level starts the upload by itself.
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1 && Settled(); }));
    auto lines = Lines(store->fileName);
    ASSERT_EQ(lines.size(), 2u);
    // Keyed by type because the two lines may come in either order. The size check below also
    // proves the types differ, as a repeated type would overwrite its entry.
    std::map<std::string, OrderedJson> byType;
    for (auto& l : lines) {
        auto r = JsonText::Parse(DBManager::Decrypt(l, DBManager::key));
        ASSERT_TRUE(r);
        // The order of keys is part of the stored format: "type" comes first.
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
    // The user and password are those WriteConfig() puts into the configuration.
    EXPECT_EQ(server.auth(), "Basic " + Base64::Encode("study001:secret0001"));
    EXPECT_TRUE(Lines(store->fileName).empty());

    // A worse later session lowers no best result.
    auto* again = world.CreateGameObject("Logger2")->AddComponent<DunmereLogger>();
    again->levelNum = 1;
    // 130 s against a stored best of 95, with a fatal error on top, so both the badge and the time
    // have a reason to stay as they were.
    again->playSeconds = 130;
    again->AddLogEvent(DunmereFatalErrorLogEvent(DateTime::Now(), 0, 0, 0, FatalErrorCause::NoBrace));
    again->SaveLog(true);
    EXPECT_EQ(Settings::GetString("LV1BestScoreWings"), "Gold");
    EXPECT_EQ(Settings::GetInt("LV1BestTimeScore"), 95);
}

// The log grows by one line a round because no round may empty it: 1 line after the 500, 2 after
// the redirect, 3 after the timeout, and 4 after the final append.
TEST_F(RecordStoreTest, FailedRedirectedAndTimedOutUploadsKeepEveryLine) {
    // 302: the post is sent on to a page whose GET answers 200, which is no answer to the post.
    std::size_t saved = 0;
    for (int status : {500, 302, 200}) {
        SCOPED_TRACE(status);
        server.SetStatus(status);
        server.SetDelay(status == 200 ? 3 : 0);  // over the 2 s limit: a timeout
        DBManager::saveData("KnowledgeTest", OrderedJson{{"n", status}});
        ++saved;
        // The record must be in the file before the upload reads it, or the line count would
        // depend on timing.
        ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
        Upload();
        EXPECT_EQ(Lines(store->fileName).size(), saved);
    }
    server.SetDelay(0);
    // The file was released: an append still works.
    DBManager::saveData("KnowledgeTest", OrderedJson{{"n", 3}});
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    EXPECT_EQ(Lines(store->fileName).size(), saved + 1);
}

TEST_F(RecordStoreTest, WorkersNeverWaitForTheMainThread) {
    // Appends queued behind an upload's read end without a frame being stepped.
    DBManager::saveData("KnowledgeTest", OrderedJson{{"n", 0}});
    DBManager::sendData();
    for (int n = 1; n <= 3; ++n) DBManager::saveData("KnowledgeTest", OrderedJson{{"n", n}});
    // This waits without stepping the world, so a worker that needed the main thread would run
    // into the time limit here.
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1 && Settled(); }));
    auto sent = JsonText::Parse(server.data());
    ASSERT_TRUE(sent);
    // How many appends get in before the upload reads the file is a matter of timing. Only the sum
    // is fixed: with 1 record sent, 3 must remain, and with 4 sent, none.
    std::size_t uploaded = sent->is_array() ? sent->size() : 0;
    EXPECT_EQ(uploaded + Lines(store->fileName).size(), 4u);
    // A second upload asked for while one runs follows it and takes the rest.
    DBManager::sendData();
    DBManager::sendData();
    // One request from before plus these two makes three. The count is reached even if nothing is
    // left to send, since an empty log is posted too.
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 3 && Settled(); }));
    EXPECT_TRUE(Lines(store->fileName).empty());
}

TEST_F(RecordStoreTest, TornLastLineIsEndedBeforeTheNextRecord) {
    // Written without a newline. If the next record were simply appended, it would join this
    // fragment and both would be unreadable; hence the two lines expected below.
    WriteLog("eyJ0eXBlIjoiS25vd2xlZGdl");  // a crash in the middle of an append
    DBManager::saveData("KnowledgeTest", OrderedJson{{"after", "crash"}});
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    auto lines = Lines(store->fileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "eyJ0eXBlIjoiS25vd2xlZGdl");
    auto sent = Upload();
    ASSERT_TRUE(sent.is_array() && sent.size() == 1) << sent;
    EXPECT_EQ(sent[0]["data"]["after"], "crash");
    EXPECT_EQ(Lines(store->unreadableFileName()), (std::vector<std::string>{"eyJ0eXBlIjoiS25vd2xlZGdl"}));
}

TEST_F(RecordStoreTest, LinesTheReaderRefusesGoAsideAndNeverWedgeTheStore) {
    // These fail at different stages: numbers too large for a double, valid JSON that is no
    // record, broken JSON, plain text, and Base64 that does not decipher. Each must reach the side
    // file unchanged.
    const std::vector<std::string> bad = {
        R"({"type":"X","data":1e999})",   // out of range, not a syntax error
        R"({"type":"X","data":-1e999})",
        "null",
        R"({"type":"X")",
        "not a record",
        "QUJDREVGR0g=",  // Base64 of a text that is not a cipher text
    };
    std::string text;
    for (auto& l : bad) text += l + "\n";
    WriteLog(text + R"({"type":"Plain","data":{}})" + "\n");
    LogCapture log;
    // The first round uploads the plain record from among six bad lines. The second uploads the
    // record saved in round 0, with one bad line behind it, showing that the store goes on working
    // after lines were set aside.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto sent = Upload();
        ASSERT_TRUE(sent.is_array() && sent.size() == 1) << sent;
        EXPECT_TRUE(Lines(store->fileName).empty());
        // Later saves are written and uploaded.
        DBManager::saveData("KnowledgeTest", OrderedJson{{"round", round}});
        ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
        ASSERT_EQ(Lines(store->fileName).size(), 1u);
        if (round == 0) WriteLog(Lines(store->fileName)[0] + "\n" + bad[0] + "\n");
    }
    auto aside = Lines(store->unreadableFileName());
    std::vector<std::string> expected = bad;
    // The repeated line is listed twice: the side file keeps duplicates and the order of arrival,
    // seven lines in all.
    expected.push_back(bad[0]);
    EXPECT_EQ(aside, expected);
    int told = 0;
    // Each log line naming the side file adds one. Two uploads moved lines there, yet only one
    // message is expected.
    for (auto& l : log.Lines()) told += l.find(store->unreadableFileName().string()) != std::string::npos;
    EXPECT_EQ(told, 1);  // once per start
}

TEST_F(RecordStoreTest, SideFileKeepsItsNewestLinesWithinItsBound) {
    std::ofstream(store->unreadableFileName()) << "old line one\nold line two\n";
    {
        LogCapture log;
        store = NewStore();  // a start that finds the side file says so
        EXPECT_TRUE(log.Contains(store->unreadableFileName().string()));
    }
    // Set on the new store, because the limit belongs to the object and would be lost in a
    // restart.
    store->unreadableSizeLimit = 40;
    // With their newlines these take 24 and 27 bytes. Together they make 51, over the limit of 40,
    // so the older of the two goes, along with the lines already in the side file.
    WriteLog("a newer unreadable line\nthe newest unreadable line\n");
    Upload();
    EXPECT_EQ(Lines(store->unreadableFileName()), (std::vector<std::string>{"the newest unreadable line"}));
}

TEST_F(RecordStoreTest, RecordsSavedBeforeTheStudyKeyAreStillUploaded) {
    // No study configuration yet: records are enciphered with the generated key.
    std::filesystem::remove(config_);
    // The generated key is kept under the configuration home, which SetUp() clears but a restart
    // does not. That is why the later store can still read these lines.
    store = NewStore();
    for (int n : {1, 2}) {  // one at a time: saves of one frame land in any order
        DBManager::saveData("KnowledgeTest", OrderedJson{{"n", n}});
        ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    }
    ASSERT_EQ(Lines(store->fileName).size(), 2u);
    EXPECT_NE(DBManager::key, "0123456789ABCDEF");
    // The study is configured later: they go up with the ones saved under its key.
    WriteConfig(R"("key": "0123456789ABCDEF")");
    store = NewStore();
    EXPECT_EQ(DBManager::key, "0123456789ABCDEF");
    DBManager::saveData("KnowledgeTest", OrderedJson{{"n", 3}});
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    auto sent = Upload();
    ASSERT_TRUE(sent.is_array() && sent.size() == 3) << sent;
    // Records under the older key come first, in the order saved: n is 1, 2, then 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i]["data"]["n"], i + 1);
    // No side file means that no line was taken for unreadable after the key changed.
    EXPECT_FALSE(std::filesystem::exists(store->unreadableFileName()));
}

TEST_F(RecordStoreTest, SizeLimitAcceptsOneMoreLineAtTheLimit) {
    {
        std::ofstream out(store->fileName, std::ios::binary | std::ios::trunc);
        // Exactly 10 * 1024 * 1024 bytes. The first save finds the file at the limit and is still
        // accepted, which takes it past the limit; the second finds it over and must leave the
        // size unchanged.
        out << std::string(10485760, 'x');
    }
    DBManager::saveData("KnowledgeTest", OrderedJson::object());
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    auto size = std::filesystem::file_size(store->fileName);
    EXPECT_GT(size, 10485760u);
    DBManager::saveData("KnowledgeTest", OrderedJson::object());
    ASSERT_TRUE(WorkerThreads::WaitIdle(Idle));
    EXPECT_EQ(std::filesystem::file_size(store->fileName), size);
}

TEST_F(RecordStoreTest, RecordSavedDuringUploadAndUnreadableLinesSurviveTheEmptying) {
    {
        std::ofstream out(store->fileName, std::ios::binary | std::ios::trunc);
        out << "not a record\n" << R"({"type":"Plain","data":{}})" << "\n";
    }
    // Holding the answer keeps the upload open after its lines were read. The hold must stay below
    // the 2 s HTTP limit, or the upload would fail and keep the sent line.
    server.Hold();
    DBManager::sendData();
    ASSERT_TRUE(RunUntil([&] { return server.requests() == 1; }));
    DBManager::saveData("KnowledgeTest", OrderedJson{{"late", true}});
    // Gives the append time to run while the upload is still open. The result must be the same if
    // it lands later.
    std::this_thread::sleep_for(50ms);
    server.Release();
    // The one line left must be the late record: the plain one was sent and the unreadable one
    // moved aside.
    ASSERT_TRUE(RunUntil([&] { return Settled() && Lines(store->fileName).size() == 1; }));
    auto sent = JsonText::Parse(server.data());
    ASSERT_TRUE(sent && sent->size() == 1);
    EXPECT_EQ((*sent)[0]["type"], "Plain");  // a clear line uploads like an enciphered one
    auto kept = JsonText::Parse(DBManager::Decrypt(Lines(store->fileName)[0], DBManager::key));
    EXPECT_EQ((*kept)["data"]["late"], true);
    EXPECT_EQ(Lines(store->unreadableFileName()), (std::vector<std::string>{"not a record"}));
}

// An empty log is still posted, as {} and not as an empty array, so code reading the body must
// accept both shapes.
TEST_F(RecordStoreTest, EmptyLogUploadsAnEmptyObject) {
    EXPECT_EQ(Upload(), OrderedJson::object());
}

TEST(StudyConfigTest, KeysAreCheckedTheWayTheCipherTakesThemAndGeneratedOnce) {
    struct Case {
        const char* key;
        bool good;
    } cases[] = {
        {"0123456789ABCDEF", true},  {"short", false},
        {"ABCDEFGHABCDEFGH", false},  // equal halves: single DES
        {"ABCDEFGHABCDEFGI", false},  // halves differing only in parity bits: the same
        {"ABCDEFGH\tBCDEFGH", false}, {"0123456789ABCDEF0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // CheckKey() gives something that tests false for a good key, hence the negation.
        EXPECT_EQ(!StudyConfig::CheckKey(c.key), c.good);
        if (c.good) {
            EXPECT_TRUE(TripleDes::EncryptEcb("record", c.key));
        }
    }
    auto dir = Settings::DataFolder() / "config-home";
    // Removing the folder makes the first Load() generate a key; the second must then find that
    // same key again.
    std::filesystem::remove_all(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    auto a = StudyConfig::Load();
    auto b = StudyConfig::Load();
    EXPECT_EQ(a.key.size(), 16u);
    EXPECT_EQ(a.key, b.key);
    // A generated key is enough to store records, but without a configured endpoint nothing can be
    // uploaded.
    EXPECT_FALSE(a.canUpload());
    auto perms = std::filesystem::status(dir / "cabindrill" / "record-key").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);

    // A configured key the cipher would refuse is refused at start-up: nothing is stored.
    auto config = dir / "study.json";
    // The stream creates no folders: this relies on the Load() calls above having made the
    // directory for the key file.
    std::ofstream(config) << R"({"endpoint": "http://127.0.0.1:9/collect", "key": "ABCDEFGHABCDEFGI"})";
    ::setenv("CABINDRILL_STUDY_CONFIG", config.c_str(), 1);
    LogCapture log;
    auto refused = StudyConfig::Load();
    ::unsetenv("CABINDRILL_STUDY_CONFIG");
    ::unsetenv("XDG_CONFIG_HOME");
    // The store does not fall back to the generated key when a configured one is refused.
    EXPECT_FALSE(refused.canStore());
    EXPECT_TRUE(log.Contains("is refused"));
}

TEST(StudyConfigTest, UnreadableConfigurationIsReportedWithoutItsText) {
    auto dir = Settings::DataFolder() / "config-errors";
    // Needed here because the configuration is written before the first Load().
    std::filesystem::create_directories(dir);
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    auto config = dir / "study.json";
    ::setenv("CABINDRILL_STUDY_CONFIG", config.c_str(), 1);
    // The search below looks for the middle part of this password, so a message quoting only a
    // piece around it is caught too.
    const std::string secret = "Zq7secretPw";
    const std::string cases[] = {
        "{\"user\": \"study001\",\n \"password\": \"" + secret + "\t9\"}",  // a tab in the password
        "{\"password\": \"" + secret + "\\q\"}",                             // a bad escape
        "{\"password\": \"" + secret,                                         // never closed
        "{\"password\": 7, \"user\": \"" + secret + "\"}",                   // not a string
        "[\"" + secret + "\"]",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::ofstream(config, std::ios::trunc) << text;
        LogCapture log;
        auto cfg = StudyConfig::Load();
        EXPECT_FALSE(cfg.canUpload());
        // With no messages at all, the loop over the lines below would pass without checking
        // anything.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_TRUE(log.Contains(config.string() + " is unreadable"));
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    std::ofstream(config, std::ios::trunc) << cases[0];
    LogCapture log;
    StudyConfig::Load();
    // The first case breaks in its second line, after the newline. The report may give the
    // position of the error but not the text there.
    EXPECT_TRUE(log.Contains("line 2")) << log.Lines()[0];
    ::unsetenv("CABINDRILL_STUDY_CONFIG");
    ::unsetenv("XDG_CONFIG_HOME");
}

// The last records of a session are saved just before the program ends.
TEST(RecordStoreDeathTest, RecordsSavedJustBeforeExitAreAllWritten) {
    // This style starts the test binary afresh for the child instead of only forking, which
    // matters in a process with worker threads. The child repeats the lines above EXPECT_EXIT, so
    // they must bear running twice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits this data folder.
    auto dir = Settings::DataFolder();
    std::filesystem::create_directories(dir);
    // Old lines would spoil the count of 50.
    std::filesystem::remove(dir / "logData.db");
    auto config = dir / "exit-study.json";
    std::ofstream(config) << R"({"key": "0123456789ABCDEF"})";
    ::setenv("CABINDRILL_STUDY_CONFIG", config.c_str(), 1);
    // std::exit does not destroy local objects, so the world's destructor never runs in the child.
    // Appends still queued have to be completed by the exit itself.
    EXPECT_EXIT(
        {
            World world;
            world.CreateGameObject("DBManager")->AddComponent<DBManager>();
            for (int i = 0; i < 50; ++i) DBManager::saveData("KnowledgeTest", OrderedJson{{"n", i}});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("CABINDRILL_STUDY_CONFIG");
    // Read by the parent once the child has ended. Only the number is checked, since saves made
    // together may land in any order.
    EXPECT_EQ(Lines(dir / "logData.db").size(), 50u);
}

}  // namespace
