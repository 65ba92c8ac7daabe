/*
 * Converts XML text to int, double, bool and date-time values and back. The parsers trim the text
 * first and quote it as it was given when they fail. ParseInt and ParseDouble check the spelling
 * themselves before calling std::from_chars, so its errors can be read as range problems, and
 * ScanDecimal also supplies what ParseDouble needs to settle a value no double can hold. What
 * FormatInt, FormatDouble and FormatBool write is accepted by the matching parser.
 */
#include "engine/xml/XmlValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace engine::xml {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) {
    // Keeps messages short for huge input: 41 bytes of text show as the first 40 followed by
    // "...".
    constexpr std::size_t kShown = 40;
    std::string s = "'";
    s += text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
    return s + "'";
}

// Scans [+-]?(d+(.d*)?|.d+)([eE][+-]?d+)? and reports where the significant digits
// start, so that an out-of-range value can be told apart as overflow or underflow.
struct DecimalShape {
    // Set only once the whole text has matched the grammar; the other fields mean nothing before
    // that.
    bool valid = false;
    bool negative = false;
    // Power of ten of the first non-zero digit (meaningless for a zero mantissa).
    long long leadingPower = 0;
    bool zeroMantissa = true;
};

// Walks the text once to check its form, then looks for the first non-zero digit to work out the
// power. "123.4e5" has three integer digits, so its power is 5 + 3 - 1 = 7; in "0.0025" the 2 is
// at fraction index 2, giving 0 - 2 - 1 = -3.
DecimalShape ScanDecimal(std::string_view s) {
    DecimalShape shape;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) shape.negative = s[i++] == '-';
    std::size_t intStart = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    std::size_t intDigits = i - intStart;
    std::size_t fracStart = i, fracDigits = 0;
    if (i < s.size() && s[i] == '.') {
        fracStart = ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        fracDigits = i - fracStart;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
    // not.
    if (intDigits + fracDigits == 0) return shape;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
        std::size_t expStart = i;
        while (i < s.size() && IsDigit(s[i])) {
            // Stops accumulating at a billion so that a long row of exponent digits cannot
            // overflow; the index still moves on to consume them.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        // An exponent mark without digits, as in "1e" or "1e+", makes the text invalid.
        if (i == expStart) return shape;
        if (negExp) exponent = -exponent;
    }
    if (i != s.size()) return shape;
    shape.valid = true;
    for (std::size_t k = 0; k < intDigits; ++k)
        if (s[intStart + k] != '0') {
            shape.zeroMantissa = false;
            shape.leadingPower = exponent + static_cast<long long>(intDigits - k) - 1;
            return shape;
        }
    for (std::size_t k = 0; k < fracDigits; ++k)
        if (s[fracStart + k] != '0') {
            shape.zeroMantissa = false;
            shape.leadingPower = exponent - static_cast<long long>(k) - 1;
            return shape;
        }
    return shape;
}

}  // namespace

std::string_view TrimXmlSpace(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

Result<int> ParseInt(std::string_view text) {
    std::string_view s = TrimXmlSpace(text);
    std::size_t signs = !s.empty() && (s.front() == '+' || s.front() == '-') ? 1 : 0;
    // Empty text or a lone sign fails here, which also makes s.front() below valid to call.
    bool wellFormed = s.size() > signs;
    for (std::size_t i = signs; i < s.size() && wellFormed; ++i) wellFormed = IsDigit(s[i]);
    if (!wellFormed) return Result<int>::Failure(Quoted(text) + " is not an integer");
    // std::from_chars reads a leading minus but rejects a plus, so the plus is removed.
    std::string_view body = s.front() == '+' ? s.substr(1) : s;
    int value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Only digits and a sign get this far, so a failure means the value does not fit; with a
    // 32-bit int, 2147483648 ends here.
    if (ec != std::errc() || end != body.data() + body.size())
        return Result<int>::Failure(Quoted(text) + " is outside the range of an int");
    return Result<int>::Success(value);
}

Result<double> ParseDouble(std::string_view text) {
    std::string_view s = TrimXmlSpace(text);
    if (s == "INF" || s == "+INF") return Result<double>::Success(std::numeric_limits<double>::infinity());
    if (s == "-INF") return Result<double>::Success(-std::numeric_limits<double>::infinity());
    if (s == "NaN") return Result<double>::Success(std::numeric_limits<double>::quiet_NaN());
    // Must come before std::from_chars, which would also take spellings such as "inf" and "nan"
    // that are not allowed here.
    DecimalShape shape = ScanDecimal(s);
    if (!shape.valid) return Result<double>::Failure(Quoted(text) + " is not a number");
    std::string_view body = s.front() == '+' ? s.substr(1) : s;
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars reports the same error for too large and too small and leaves value unset, so the
    // leading power decides: "1e400" has power 400 and becomes infinity, "-1e-400" has power -400
    // and becomes negative zero.
    if (ec == std::errc::result_out_of_range) {
        // Beyond the double range the value rounds to infinity or to zero.
        double magnitude = shape.leadingPower >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return Result<double>::Success(shape.negative ? -magnitude : magnitude);
    }
    if (ec != std::errc() || end != body.data() + body.size())
        return Result<double>::Failure(Quoted(text) + " is not a number");
    return Result<double>::Success(value);
}

Result<bool> ParseBool(std::string_view text) {
    std::string_view s = TrimXmlSpace(text);
    // Matching is case-sensitive, so "True" is an error.
    if (s == "true" || s == "1") return Result<bool>::Success(true);
    if (s == "false" || s == "0") return Result<bool>::Success(false);
    return Result<bool>::Failure(Quoted(text) + " is not a boolean (true, false, 1 or 0)");
}

Result<DateTime> ParseDateTime(std::string_view text) {
    std::string_view s = TrimXmlSpace(text);
    // The time of day is part of xs:dateTime; the engine's parser would also take a bare date.
    bool hasTime = s.size() >= 19 && s[10] == 'T';
    // Index just past the seconds in "yyyy-mm-ddThh:mm:ss"; a fraction moves it on. For
    // "2015-01-01T15:00:54.5+02:00" it reaches 21, leaving "+02:00" to be recognised as a zone.
    std::size_t end = 19;
    if (hasTime && end < s.size() && s[end] == '.') {
        ++end;
        while (end < s.size() && IsDigit(s[end])) ++end;
    }
    // This branch exists to give zones their own message. Any other trailing text falls through
    // and is left to ParseIso to judge.
    if (hasTime && end < s.size()) {
        std::string_view rest = s.substr(end);
        bool zone = rest == "Z" || (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && IsDigit(rest[1]) &&
                                    IsDigit(rest[2]) && rest[3] == ':' && IsDigit(rest[4]) && IsDigit(rest[5]));
        if (zone)
            return Result<DateTime>::Failure(Quoted(text) +
                                             " has a time-zone suffix; scenario times are written without one");
    }
    if (hasTime)
        if (auto parsed = DateTime::ParseIso(s)) return Result<DateTime>::Success(*parsed);
    return Result<DateTime>::Failure(Quoted(text) + " is not a date-time (yyyy-mm-ddThh:mm:ss[.fffffff])");
}

std::string FormatInt(int value) { return std::to_string(value); }

std::string FormatDouble(double value) {
    // std::to_chars would write "nan" and "inf", which ParseDouble does not accept.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string FormatBool(bool value) { return value ? "true" : "false"; }

std::string FormatDateTime(DateTime value) { return value.ToIsoString(); }

}  // namespace engine::xml
