#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

struct HttpField {
    std::string name;
    std::string value;
};

struct HttpHeader {
    std::string name;
    std::string value;
};

// The HTTP client. Every transfer runs on a worker thread of its own and returns at
// once with a handle to poll; it fails on a status outside 2xx (a GET follows
// redirects, a POST does not: its redirect is a failure) and after the setting
// "HttpTimeoutSeconds" (default 30) for the whole transfer. Nothing here logs headers
// or bodies, so credentials never reach the log.
class Http {
public:
    static constexpr const char* TimeoutSetting = "HttpTimeoutSeconds";
    static constexpr double DefaultTimeoutSeconds = 30;

    // POST of an application/x-www-form-urlencoded body, the fields in the order given.
    static HttpRequest PostForm(const std::string& url, const std::vector<HttpField>& fields,
                                const std::vector<HttpHeader>& headers = {});
    // GET of a text or a picture.
    static HttpRequest Get(const std::string& url, const std::vector<HttpHeader>& headers = {});

    // "a=1&b=x+y": each name and value form-encoded (space as '+', all but letters,
    // digits and "*-._" as %XX of their UTF-8 bytes).
    static std::string FormEncode(const std::vector<HttpField>& fields);
    static std::string FormEncodeValue(std::string_view value);
    // Authorization: Basic base64(user:password).
    static HttpHeader BasicAuthorization(std::string_view user, std::string_view password);

    // The setting read when a transfer starts; a bad value is reported and replaced
    // by the default.
    static double TimeoutSeconds();
};

}  // namespace engine
