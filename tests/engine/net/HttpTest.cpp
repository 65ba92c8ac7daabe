/*
 * Runs the HTTP client against a real server on a thread of its own, and checks what a request
 * handle reports once its transfer ends. The fixture sets the timeout, registers the pages and
 * starts the server before each test, then stops and joins it afterwards. Tests start a request,
 * wait on the handle and read status, error and body; a failure without an HTTP answer shows as
 * status 0 with an error text. Plain tests cover encoding, the timeout setting and the empty
 * handle without a server, and the last one waits from a coroutine while a world is stepped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Sent as the password in the form tests; the status test searches the captured log for it.
const std::string Secret = "pa55w0rd!x";

// A server on the loopback interface, on a port of its own.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::SetFloat(Http::TimeoutSetting, 5.0f);
        // Answers with content type, authorization and body joined by bars, so one string
        // comparison covers all that was sent.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.get_header_value("Authorization") + "|" +
                                req.body,
                            "text/plain");
        });
        // The number in the path becomes the status of the answer, so a test picks its outcome by
        // URL.
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        server_.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
        });
        server_.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Picture(), "image/png");
        });
        // Holds the answer back for up to 300 waits of 10 ms, 3 s in all, but looks at stopping_
        // between them so that teardown need not sit out the rest.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // Sends both methods on to a page that answers a GET with 200.
        auto redirect = [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200", 302); };
        server_.Post("/moved", redirect);
        server_.Get("/moved", redirect);
        // The system picks the port, so Url gives usable addresses only after this.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // Set before stop, so a /slow handler still at work leaves its loop and the join below is
        // not held up by it.
        stopping_ = true;
        server_.stop();
        thread_.join();
        Settings::DeleteKey(Http::TimeoutSetting);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Takes a copy of the handle and waits on that. Copies share one transfer: a caller may drop
    // the result and read its own handle, as the form test does. EXPECT is used because ASSERT
    // needs a function that returns void.
    static HttpRequest Finished(HttpRequest r) {
        EXPECT_TRUE(r.WaitFor(10s)) << r.url();
        return r;
    }

    // A port that was free a moment ago: nothing listens there, so connecting is refused.
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port asks the system to choose a free one; getsockname then reads back which
        // it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), size);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    // The length is given because the bytes include zeros: built from the bare literal, the string
    // would end after 8 of its 18 bytes.
    static std::string Picture() { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00", 18); }

    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

}  // namespace

TEST_F(HttpTest, FormPostSendsOrderedFieldsAndHeaders) {
    HttpRequest r = Http::PostForm(Url("/echo"), {{"request", "send"}, {"data", R"([{"a":"x y&z"}])"}},
                                   {Http::BasicAuthorization("user0001", Secret)});
    EXPECT_FALSE(r.isDone());  // returns at once, before the server has answered
    Finished(r);
    EXPECT_TRUE(r.succeeded()) << r.error();
    EXPECT_EQ(r.status(), 200);
    EXPECT_EQ(r.error(), "");
    // Fields keep the order they were given in. Inside the value a space turns into a plus and the
    // ampersand into %26, so it cannot be taken for the start of another field.
    EXPECT_EQ(r.body(), "application/x-www-form-urlencoded|Basic dXNlcjAwMDE6cGE1NXcwcmQheA==|"
                        "request=send&data=%5B%7B%22a%22%3A%22x+y%26z%22%7D%5D");
}

TEST_F(HttpTest, StatusOutside2xxIsAFailure) {
    // Captures the log across all the cases, failed ones included, for the search for the password
    // at the end.
    LogCapture log;
    struct Case {
        std::string path;
        bool post;
        int status;
        bool ok;
    } cases[] = {
        {"/status/500", true, 500, false},  {"/status/500", false, 500, false}, {"/status/404", false, 404, false},
        {"/status/204", true, 204, true},   {"/status/299", false, 299, true},
        // A redirected post was not taken, whatever the next page answers; a GET follows.
        {"/moved", true, 302, false},       {"/moved", false, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest r = Finished(c.post ? Http::PostForm(Url(c.path), {{"data", "{}"}},
                                                         {Http::BasicAuthorization("user0001", Secret)})
                                        : Http::Get(Url(c.path)));
        EXPECT_EQ(r.succeeded(), c.ok);
        EXPECT_EQ(r.status(), c.status);
        // A refused status is named in the error, such as "HTTP 404", while a success leaves it
        // empty. The redirected post therefore reads "HTTP 302".
        EXPECT_EQ(r.error(), c.ok ? "" : "HTTP " + std::to_string(c.status));
    }
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(Secret), std::string::npos) << line;
}

TEST_F(HttpTest, TimeoutSettingEndsASlowTransfer) {
    // Replaces the fixture's 5 s and has to come before the request is started; TearDown removes
    // the key.
    Settings::SetFloat(Http::TimeoutSetting, 0.2f);
    auto started = std::chrono::steady_clock::now();
    HttpRequest r = Finished(Http::Get(Url("/slow")));
    EXPECT_FALSE(r.succeeded());
    // No answer came in time, so there is no status to report.
    EXPECT_EQ(r.status(), 0);
    EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
    EXPECT_EQ(r.body(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // well before the server's 3 s
}

TEST_F(HttpTest, TransportFailuresHaveAnErrorText) {
    int unused = FreePort();
    // A port where nothing listens, a scheme that is not HTTP, and text that is no URL: each must
    // still finish, with a reason.
    std::string urls[] = {"http://127.0.0.1:" + std::to_string(unused) + "/", "ftp://127.0.0.1/x", "not a url"};
    for (const std::string& url : urls) {
        HttpRequest r = Finished(Http::Get(url));
        EXPECT_FALSE(r.succeeded()) << url;
        EXPECT_EQ(r.status(), 0) << url;
        EXPECT_FALSE(r.error().empty()) << url;
    }
    // Sent as it stands, this value would end its own header line and begin a second header. The
    // request has to fail with an error that names the line break.
    HttpRequest injected = Finished(Http::Get(Url("/echo"), {{"X-Note", "a\r\nAuthorization: Basic eA=="}}));
    EXPECT_NE(injected.error().find("line break"), std::string::npos) << injected.error();
}

TEST_F(HttpTest, PictureDownloadKeepsEveryByte) {
    HttpRequest r = Finished(Http::Get(Url("/picture")));
    ASSERT_TRUE(r.succeeded()) << r.error();
    // Both sides are strings with a length, so the comparison goes on past the zero bytes.
    EXPECT_EQ(r.body(), Picture());
    EXPECT_EQ(r.contentType(), "image/png");
}

TEST_F(HttpTest, CancelEndsTheTransferSoon) {
    HttpRequest r = Http::Get(Url("/slow"));
    // Gives the transfer time to get under way, so that the cancel meets a request the server is
    // still holding.
    std::this_thread::sleep_for(50ms);
    r.Cancel();
    // 2 s is less than both the server's 3 s and the 5 s timeout, so only the cancel can end the
    // wait this early.
    ASSERT_TRUE(r.WaitFor(2s));
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.error(), "cancelled");
}

TEST(Http, EmptyHandleReadsAsFailed) {
    HttpRequest none;
    // Counts as done, so code that polls an empty handle does not wait for ever.
    EXPECT_TRUE(none.isDone());
    EXPECT_FALSE(none.succeeded());
    EXPECT_FALSE(none.error().empty());
}

TEST(Http, FormEncodingAndBasicCredential) {
    // Form rules, not those of a URL path: a space becomes a plus and the tilde is escaped, while
    // star, dash, dot and underscore stay. The accented letter is escaped as its two UTF-8 bytes.
    std::pair<const char*, const char*> values[] = {
        {"a b", "a+b"}, {"é", "%C3%A9"}, {"*-._~", "*-._%7E"}, {"&=+%", "%26%3D%2B%25"}, {"", ""},
    };
    for (auto [in, out] : values) EXPECT_EQ(Http::FormEncodeValue(in), out) << in;
    // An empty value keeps its name and equals sign.
    EXPECT_EQ(Http::FormEncode({{"request", "send"}, {"data", ""}}), "request=send&data=");
    EXPECT_EQ(Http::BasicAuthorization("Aladdin", "open sesame").value, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(Http, BadTimeoutSettingFallsBackToTheDefault) {
    // NaN is neither above nor below zero, so a plain test for values of zero or less would let it
    // through.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Settings::SetFloat(Http::TimeoutSetting, bad);
        // Made afresh for each value, so every bad setting has to be logged by itself.
        LogCapture log;
        EXPECT_EQ(Http::TimeoutSeconds(), Http::DefaultTimeoutSeconds);
        EXPECT_TRUE(log.Contains(Http::TimeoutSetting));
    }
    // No fixture cleans up here, so the key is removed by hand; a missing key also gives the
    // default.
    Settings::DeleteKey(Http::TimeoutSetting);
    EXPECT_EQ(Http::TimeoutSeconds(), Http::DefaultTimeoutSeconds);
}

namespace {

// Polls a transfer from a timed routine, as the game's upload does.
class Uploader : public Component {
public:
    std::string url;
    bool finished = false;
    // Starts at -1 because 0 is what a transfer without an answer reports.
    int status = -1;

protected:
    void Start() override { StartCoroutine(Upload()); }

private:
    Routine Upload() {
        HttpRequest r = Http::PostForm(url, {{"request", "send"}, {"data", "{}"}});
        // Suspends the routine until the transfer is done; the handle lives on in the coroutine
        // meanwhile. The status is stored before finished is set, as the test stops stepping once
        // it sees the flag.
        co_await r.Wait();
        status = r.status();
        finished = true;
    }
};

}  // namespace

TEST_F(HttpTest, TimedRoutineWaitsForTheAnswer) {
    World world;
    auto* uploader = world.CreateGameObject("Uploader")->AddComponent<Uploader>();
    // Set before the first step, since Start reads it when it posts.
    uploader->url = Url("/status/500");
    // A step moves the world on by 20 ms but takes little real time, so the short sleep gives the
    // server a chance to answer. The limit of 500 steps ends the loop if the routine never
    // resumes.
    for (int frame = 0; frame < 500 && !uploader->finished; ++frame) {
        world.Step(0.02);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(uploader->finished);
    EXPECT_EQ(uploader->status, 500);
}
