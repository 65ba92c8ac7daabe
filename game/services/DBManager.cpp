/*
 * Each record becomes one text line that a worker appends to the log. An upload passes through
 * four stages: a worker reads and deciphers the log, a posted action returns to the main thread, a
 * coroutine sends the records, and a second worker cuts the sent bytes from the file. Each stage
 * hands the same ReadResult to the next, and UploadEnded closes every path, failed or not, then
 * starts a follow-up if one was requested. Workers hold copies of paths and keys plus a handle,
 * and touch the manager only through actions posted back. A separate small component drains a
 * queue of callbacks from its Update.
 */
#include "game/services/DBManager.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/TripleDes.h"
#include "engine/net/Http.h"
#include "engine/platform/Device.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/WorkerThreads.h"
#include "engine/core/RunState.h"

using engine::OrderedJson;

std::binary_semaphore DBManager::semaphore{1};
// The order of these definitions matters: statics in one file are initialised from top to bottom,
// so the mutex and the queue exist before the reset that uses them is registered.
std::mutex DoOnMainThread::mutex_;
std::vector<std::function<void()>> DoOnMainThread::queue_;
// Actions of a world that is gone would reach the next one.
const bool DoOnMainThread::queueResetPerRun = engine::RunState::OnNewRun([] {
    std::lock_guard lock(mutex_);
    queue_.clear();
});

// Filled by the reading worker, then passed on by shared pointer. It has no lock because the
// stages of an upload use it one after another, never at the same time.
struct DBManager::ReadResult {
    OrderedJson records;  // null while no line was readable
    std::vector<std::string> unreadable;
    std::uintmax_t bytes = 0;  // the length read: what a successful upload removes
    std::string error;
};

namespace {

// How long the program's exit waits for the last appends.
constexpr auto ExitWait = std::chrono::seconds(5);

// Holds the file for one access, taken and released on the thread doing it.
class FileLock {
public:
    // The semaphore has a single slot, so taking it twice on one thread would block forever.
    // ReadFrom, ReplaceFile and KeepUnreadable therefore don't take it; their callers already hold
    // it.
    FileLock() { DBManager::semaphore.acquire(); }
    ~FileLock() { DBManager::semaphore.release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
};

// Appends in flight. Never destroyed: the exit waits on it while statics go.
struct PendingAppends {
    std::mutex mutex;
    std::condition_variable none;
    std::size_t count = 0;
};

PendingAppends& Pending() {
    static auto* pending = new PendingAppends;
    return *pending;
}

void AppendEnded() {
    PendingAppends& p = Pending();
    std::lock_guard lock(p.mutex);
    // The count changes under the mutex, so a waiter can't miss the drop to zero between testing
    // the count and going to sleep.
    if (--p.count == 0) p.none.notify_all();
}

// Gives nullopt only when the file can't be opened; an empty file gives an empty string. Binary
// mode keeps the offset and the text's length equal to bytes on disk, which EmptyLog relies on.
std::optional<std::string> ReadFrom(const std::filesystem::path& file, std::uintmax_t offset = 0) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(std::streamoff(offset));
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// Through a temporary file and a rename, so a crash leaves the old or the new text.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text) {
    // The temporary file sits beside the target, so the rename stays within one file system and
    // replaces the target in one step.
    auto tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Without the flush, text still in the buffer could fail to be written after the check,
        // and a short file would replace the good one. The block also closes the stream before the
        // rename.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

void AppendLine(const std::filesystem::path& file, float limit, const std::string& text) {
    FileLock lock;
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec) size = 0;  // not made yet: the append makes it
    // The size before the append is what counts, so the last accepted record may push the file
    // past the limit. With the default of 10485760, a file of exactly that size still takes a
    // record and one byte more drops it.
    if (double(size) > double(limit)) return;
    // A crash in the middle of an append leaves a torn last line: end it, or this
    // record would be glued to the fragment and lost with it.
    bool torn = false;
    if (size > 0) {
        std::ifstream in(file, std::ios::binary);
        char last = '\n';
        torn = in.seekg(-1, std::ios::end) && in.get(last) && last != '\n';
    }
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return;
    if (torn) out << '\n';
    out << text << '\n';
}

// Decryption alone doesn't prove a key right; the result must also parse to a non-null value,
// otherwise the next key is tried. A line that passes no test goes back as nullopt and is set
// aside by ReadLog.
std::optional<OrderedJson> ReadRecord(const std::string& line, const std::vector<std::string>& keys) {
    if (auto bytes = engine::Base64::Decode(line))
        for (const std::string& k : keys)
            if (auto plain = engine::TripleDes::DecryptEcb(*bytes, k))
                if (auto v = engine::JsonText::Parse(*plain); v && !v->is_null()) return v;
    // A line whose encipherment failed holds the record in the clear.
    if (auto v = engine::JsonText::Parse(line); v && !v->is_null()) return v;
    return std::nullopt;
}

void ReadLog(const std::filesystem::path& file, const std::vector<std::string>& keys, OrderedJson& records,
             std::vector<std::string>& unreadable, std::uintmax_t& bytes) {
    std::optional<std::string> text;
    {
        FileLock lock;
        // The lock covers only the copy into memory. Deciphering a long log happens after its
        // release, so appends don't have to wait for it.
        text = ReadFrom(file);
    }
    if (!text) throw std::runtime_error("cannot open " + file.string());
    // Counts everything read, including blank and unreadable lines, because EmptyLog uses it as
    // the offset where newer records begin.
    bytes = text->size();
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (auto r = ReadRecord(line, keys))
            records.push_back(std::move(*r));
        else
            unreadable.push_back(line);
    }
}

// The side file keeps the newest whole lines that fit in the limit.
void KeepUnreadable(const std::filesystem::path& aside, const std::vector<std::string>& lines, std::size_t limit) {
    std::string all = ReadFrom(aside).value_or("");
    // Ends a last line that has no newline, so the first added line doesn't merge with it.
    if (!all.empty() && all.back() != '\n') all += '\n';
    for (const std::string& l : lines) all += l + '\n';
    if (all.size() > limit) {
        // Cuts from the front to a line start. For "aaaa", "bbbb" and "cccc" with newlines (15
        // bytes) and a limit of 10, from is 5, already a line start, so two lines stay. With a
        // limit of 9, from is 6, inside "bbbb"; the search finds the newline at 9 and only "cccc"
        // stays. Since the size exceeds the limit, from is at least 1 and from - 1 is a valid
        // index.
        std::size_t from = all.size() - limit;
        if (all[from - 1] != '\n') {
            from = all.find('\n', from);
            from = from == std::string::npos ? all.size() : from + 1;
        }
        all.erase(0, from);
    }
    ReplaceFile(aside, all);
}

// After a successful upload: what its read took leaves the file, what was appended
// since stays for the next upload.
void EmptyLog(const std::filesystem::path& file, std::uintmax_t readBytes, const std::filesystem::path& aside,
              const std::vector<std::string>& unreadable, std::size_t asideLimit) {
    FileLock lock;
    // The side file is written before the log shrinks: a crash between the two steps leaves these
    // lines in both files rather than in neither.
    if (!unreadable.empty()) KeepUnreadable(aside, unreadable, asideLimit);
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    // Appends only add at the end and no other upload runs, so the first readBytes bytes are still
    // the ones that were sent. If 900 were read and the file now has 1000, the last 100 become the
    // new log.
    if (!ec && size > readBytes) {
        if (auto rest = ReadFrom(file, readBytes)) ReplaceFile(file, *rest);
    } else {
        std::ofstream(file, std::ios::binary | std::ios::trunc);
    }
}

}  // namespace

std::string DBManager::Encrypt(const std::string& input, const std::string& k) {
    auto c = engine::TripleDes::EncryptEcb(input, k);
    // If the cipher fails, the plain text is returned, and ReadRecord accepts such a line in its
    // last step.
    return c ? engine::Base64::Encode(*c) : input;
}

// Input that isn't Base64 or doesn't decipher comes back unchanged, so the result alone doesn't
// tell a caller whether deciphering worked.
std::string DBManager::Decrypt(const std::string& input, const std::string& k) {
    auto bytes = engine::Base64::Decode(input);
    if (!bytes) return input;
    auto p = engine::TripleDes::DecryptEcb(*bytes, k);
    return p ? *p : input;
}

std::filesystem::path DBManager::unreadableFileName() const {
    auto p = fileName;
    // The += extends the file name itself, giving "logData.db.unreadable"; a /= would make a path
    // below the log file.
    p += ".unreadable";
    return p;
}

bool DBManager::WaitForAppends(std::chrono::milliseconds timeout) {
    PendingAppends& p = Pending();
    std::unique_lock lock(p.mutex);
    // The condition is tested before sleeping, so this returns at once when nothing is pending.
    // Appends started during the wait count too and prolong it.
    return p.none.wait_for(lock, timeout, [&] { return p.count == 0; });
}

void DBManager::Awake() {
    config_ = StudyConfig::Load();
    key = config_.key;
    fileName = engine::Device::PersistentDataFolder() / "logData.db";
    std::error_code ec;
    std::filesystem::create_directories(fileName.parent_path(), ec);
    if (!std::filesystem::exists(fileName, ec)) {
        // The worker gets its own copy of the path and so doesn't depend on this component still
        // existing when it runs.
        auto file = fileName;
        engine::WorkerThreads::Start(
            [file] {
                // Appending: a record saved right after the start may have taken the file first.
                FileLock lock;
                std::ofstream(file, std::ios::binary | std::ios::app);
            },
            "record-log-create");
    }
    // For a missing file, file_size returns the largest possible value and sets ec, so the size
    // test alone would report a side file that isn't there.
    if (std::filesystem::file_size(unreadableFileName(), ec) > 0 && !ec) ReportSideFile();
    // The last records of a session are saved just before the program ends.
    static std::once_flag exitHook;
    // Awake can run for more than one instance in a process, but the exit handler must be
    // registered once.
    std::call_once(exitHook, [] {
        std::atexit([] {
            if (!WaitForAppends(ExitWait)) std::fputs("cabindrill: play records still being saved were lost\n", stderr);
        });
    });
    instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

void DBManager::OnDestroy() {
    // Only the current instance clears the handle, so destroying another one leaves the active
    // store reachable.
    if (instance.get() == this) instance.reset();
}

void DBManager::saveData(const std::string& type, const OrderedJson& data) {
    DBManager* self = instance.get();
    if (!self || !self->config_.canStore()) return;
    OrderedJson record = OrderedJson::object();
    record["type"] = type;
    record["data"] = data;
    // Writing and enciphering happen on the calling thread, so the worker needs neither the
    // caller's data nor the static key.
    std::string line = Encrypt(engine::JsonText::Write(record), key);
    auto file = self->fileName;
    float limit = self->sizeLimit;
    {
        PendingAppends& p = Pending();
        // Counted before the worker starts; otherwise WaitForAppends could see zero while an
        // append is about to run. The lock ends with this block because AppendEnded takes the same
        // mutex.
        std::lock_guard lock(p.mutex);
        ++p.count;
    }
    // When no worker starts, the lambda never runs, so the count is taken back here. Otherwise the
    // wait at exit would last its full timeout.
    if (!engine::WorkerThreads::Start(
            [file, limit, line] {
                // The destructor lowers the count however AppendLine is left, including its early
                // returns.
                struct Ended {
                    ~Ended() { AppendEnded(); }
                } ended;
                AppendLine(file, limit, line);
            },
            "record-append"))
        AppendEnded();
}

void DBManager::sendData() {
    DBManager* self = instance.get();
    if (!self || !self->config_.canUpload()) return;
    // One upload at a time: a second one reads the file after the first has emptied it.
    if (self->uploading_)
        self->uploadAgain_ = true;
    else
        self->StartUpload();
}

void DBManager::StartUpload() {
    uploading_ = true;
    // The key that saveData writes with is tried first. The local key is added only when it
    // differs, since a repeated key would just repeat a failed attempt.
    std::vector<std::string> keys{key};
    if (!config_.localKey.empty() && config_.localKey != key) keys.push_back(config_.localKey);
    auto file = fileName;
    engine::MainThreadQueue queue(world());
    engine::Handle<DBManager> self(this);
    bool started = engine::WorkerThreads::Start(
        [file, keys, queue, self] {
            auto read = std::make_shared<ReadResult>();
            // A failure travels to the main thread as text in error, and a non-empty error is what
            // makes the posted action skip the upload.
            try {
                ReadLog(file, keys, read->records, read->unreadable, read->bytes);
            } catch (const std::exception& e) {
                read->error = e.what();
            } catch (...) {
                read->error = "an unknown failure";
            }
            queue.Post([self, read] {
                DBManager* m = self.get();
                if (!m) return;
                if (!read->error.empty()) {
                    engine::Debug::LogError("cannot read the record log (" + read->error +
                                            "); the records stay for the next upload");
                    m->UploadEnded(0);
                } else {
                    m->StartCoroutine(m->Upload(read));
                }
            });
        },
        "record-log-read");
    // Without a worker nothing will be posted, so the upload is closed here; uploading_ would
    // otherwise stay set and block later ones.
    if (!started) UploadEnded(0);
}

void DBManager::ReportSideFile() {
    if (sideFileReported_) return;
    sideFileReported_ = true;
    engine::Debug::LogWarning("record lines that cannot be read are kept in " + unreadableFileName().string());
}

void DBManager::UploadEnded(std::size_t unreadableLines) {
    uploading_ = false;
    if (unreadableLines > 0) ReportSideFile();
    if (uploadAgain_ && config_.canUpload()) {
        // Cleared before the call because StartUpload comes straight back here when no worker
        // starts; with the flag still set, the two would call each other without end.
        uploadAgain_ = false;
        StartUpload();
    }
}

engine::Routine DBManager::Upload(std::shared_ptr<ReadResult> read) {
    // Only the records are moved out. The byte count and the unreadable lines stay in read for the
    // emptying step. With no readable record, an empty object is sent.
    content = read->records.is_null() ? OrderedJson::object() : std::move(read->records);
    auto request = engine::Http::PostForm(config_.endpoint,
                                          {{"request", "send"}, {"data", engine::JsonText::Write(content)}},
                                          {engine::Http::BasicAuthorization(config_.user, config_.password)});
    co_await request.Wait();
    if (!request.succeeded()) {
        engine::Debug::Log("record upload failed (" + request.error() + "); the records stay for the next upload");
        UploadEnded(0);
        co_return;
    }
    auto file = fileName;
    auto aside = unreadableFileName();
    auto asideLimit = std::size_t(unreadableSizeLimit);
    engine::MainThreadQueue queue(world());
    engine::Handle<DBManager> self(this);
    bool started = engine::WorkerThreads::Start(
        [file, aside, asideLimit, read, queue, self] {
            // Stays zero if EmptyLog throws, so the side file is reported only after the emptying
            // has returned.
            std::size_t moved = 0;
            try {
                EmptyLog(file, read->bytes, aside, read->unreadable, asideLimit);
                moved = read->unreadable.size();
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("cannot empty the record log: ") + e.what());
            }
            queue.Post([self, moved] {
                if (DBManager* m = self.get()) m->UploadEnded(moved);
            });
        },
        "record-log-empty");
    if (!started) UploadEnded(0);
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
        // Runs outside the lock, so an action may queue another one without a deadlock. The loop
        // picks that one up in the same Update, after those already waiting.
        next();
    }
}

CABINDRILL_COMPONENT(DBManager);
CABINDRILL_COMPONENT(DoOnMainThread);
