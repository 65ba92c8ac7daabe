/*
 * Runs HTTP GETs and form POSTs through libcurl and builds the form bodies and basic authorization
 * header they may need. PostForm and Get both go through Start, which copies the inputs into a
 * Transfer, gives it to a worker thread and returns a handle sharing its HttpRequest::State. On
 * that thread Perform writes the outcome into the state, and Finish then publishes it, so the
 * results must not be written after Finish. Cancelling goes the other way: the handle sets a flag
 * that OnProgress reads while curl runs.
 */
#include "engine/net/Http.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <curl/curl.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Base64.h"
#include "engine/net/HttpRequestState.h"
#include "engine/platform/WorkerThreads.h"

namespace engine {
namespace {

// Far above any record log or picture; a larger answer is a fault of the server.
constexpr std::size_t MaxBodyBytes = 64u << 20;

// What one transfer needs, held by value so that the caller's strings and headers may go away
// while the thread works. Only the state is shared with the handles.
struct Transfer {
    std::shared_ptr<HttpRequest::State> state;
    bool post = false;
    std::string body;
    std::vector<HttpHeader> headers;
    long timeoutMs = 0;
    // Set by OnBody so that Perform can tell this case from curl's other write errors.
    bool tooLarge = false;
};

// Checks the size before appending, so the stored body never passes the limit; an answer of
// exactly MaxBodyBytes still fits. Returning anything but n makes curl stop.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (t->state->body.size() + n > MaxBodyBytes) {
        t->tooLarge = true;
        return 0;  // curl then ends the transfer with a write error
    }
    t->state->body.append(data, n);
    return n;
}

// A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which Perform
// reports as "cancelled".
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpRequest::State*>(user)->cancel.load() ? 1 : 0;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Runs on the transfer's own thread.
void Perform(Transfer& t) {
    HttpRequest::State& s = *t.state;
    CURL* curl = curl_easy_init();
    if (!curl) {
        s.error = "cannot start an HTTP transfer";
        return;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    // A line break inside a name or value would let it start another header line. The message
    // names the header but leaves out its value, which may be a credential.
    for (const HttpHeader& h : t.headers) {
        if (h.name.empty() || HasLineBreak(h.name) || HasLineBreak(h.value)) {
            s.error = "header '" + (HasLineBreak(h.name) ? std::string("?") : h.name) +
                      "' is empty or holds a line break";
            curl_slist_free_all(headers);
            curl_easy_cleanup(curl);
            return;
        }
        // curl copies the string, so the temporary may go; the list itself has to live until the
        // transfer has ended.
        headers = curl_slist_append(headers, (h.name + ": " + h.value).c_str());
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirected POST would be followed as a GET, whose 2xx says nothing of the post:
    // a post's redirect is its answer, a failure like any status outside 2xx.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, t.post ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, which does not work with transfers on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, t.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "cabindrill/" CABINDRILL_VERSION);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // curl calls the progress function only when NOPROGRESS is 0; without this line Cancel would
    // have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &s);
    if (t.post) {
        // With the size given, curl does not look for a terminating zero. It does not copy the
        // body either, so t.body must stay unchanged until curl_easy_perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.body.data());
    }

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    // The type string belongs to the curl handle and has to be copied before the cleanup below.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) s.contentType = type;
    s.status = int(status);
    // The order matters: a body over the limit also ends with a curl error, so tooLarge is tested
    // before the general case. A status such as 404 comes with CURLE_OK, so its body is kept
    // beside the error.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        s.error = "cancelled";
    else if (t.tooLarge)
        s.error = "the answer is larger than " + std::to_string(MaxBodyBytes >> 20) + " MiB";
    else if (code != CURLE_OK)
        s.error = errorText[0] ? errorText : curl_easy_strerror(code);
    else if (status < 200 || status > 299)
        s.error = "HTTP " + std::to_string(status);
    if (code != CURLE_OK) s.body.clear();  // a partial answer is no answer
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// Reads the timeout on the calling thread, so a later change of the setting leaves this transfer
// alone. A timeout of 0.0004 s rounds to 0 ms and is raised to 1.
HttpRequest Start(const std::string& url, bool post, std::string body, const std::vector<HttpHeader>& headers) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto state = std::make_shared<HttpRequest::State>();
    state->url = url;
    // At least 1 ms: curl reads 0 as "no limit".
    long timeoutMs = std::max(1L, long(std::lround(Http::TimeoutSeconds() * 1000)));
    Transfer t{state, post, std::move(body), headers, timeoutMs};
    // The lambda owns the Transfer and through it a share of the state, so the transfer can finish
    // even after every handle is gone.
    bool started = WorkerThreads::Start(
        [t = std::move(t)]() mutable {
            Perform(t);
            t.state->Finish();
        },
        "http");
    // No thread will write the state now, so the caller finishes it here; otherwise a waiter would
    // never see it done.
    if (!started) {
        state->error = "cannot start a thread for the HTTP transfer";
        state->Finish();
    }
    return HttpRequest(state);
}

}  // namespace

HttpRequest Http::PostForm(const std::string& url, const std::vector<HttpField>& fields,
                           const std::vector<HttpHeader>& headers) {
    std::vector<HttpHeader> all = headers;
    bool typed = false;
    // Header names compare without regard to case, so a caller's "content-type" also keeps the
    // default from being added.
    for (const HttpHeader& h : headers) typed = typed || curl_strequal(h.name.c_str(), "Content-Type");
    if (!typed) all.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    return Start(url, true, FormEncode(fields), all);
}

HttpRequest Http::Get(const std::string& url, const std::vector<HttpHeader>& headers) {
    return Start(url, false, {}, headers);
}

// Works byte by byte: "a b&" gives "a+b%26", as '&' is 0x26 and its two halves index hex at 2 and
// 6. The bytes must be unsigned, or those from 0x80 up would give a negative index.
std::string Http::FormEncodeValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
                    c == '-' || c == '.' || c == '_';
        if (keep) out += char(c);
        else if (c == ' ') out += '+';
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Http::FormEncode(const std::vector<HttpField>& fields) {
    std::string out;
    for (const HttpField& f : fields) {
        // Every field adds at least "=", so out is empty only before the first one, even when that
        // field's name and value are empty.
        if (!out.empty()) out += '&';
        out += FormEncodeValue(f.name);
        out += '=';
        out += FormEncodeValue(f.value);
    }
    return out;
}

// The receiver splits the credential at its first colon, so a user name must not contain one; a
// password may.
HttpHeader Http::BasicAuthorization(std::string_view user, std::string_view password) {
    std::string credential;
    credential.append(user).append(":").append(password);
    return {"Authorization", "Basic " + Base64::Encode(credential)};
}

// Zero, negative, infinite and NaN settings all fall back to the default, with a warning at each
// call.
double Http::TimeoutSeconds() {
    float seconds = Settings::GetFloat(TimeoutSetting, float(DefaultTimeoutSeconds));
    if (std::isfinite(seconds) && seconds > 0) return seconds;
    Debug::LogWarning(std::string("setting ") + TimeoutSetting + " = " + std::to_string(seconds) +
                      " is not a positive number of seconds; using " + std::to_string(int(DefaultTimeoutSeconds)));
    return DefaultTimeoutSeconds;
}

}  // namespace engine
