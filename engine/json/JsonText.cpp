/*
 * Turns ordered JSON into compact text and back. Write walks the value recursively, appending to
 * one string, and formats objects, arrays and floats itself; the library dumps the rest. A
 * non-finite float goes out as a string, so Parse gives back a string there, not a number.
 */
#include "engine/json/JsonText.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

void WriteFloat(double v, std::string& out) {
    if (std::isnan(v)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "\"INFINITY\"" : "\"NEGINFINITY\"";
        return;
    }
    char buf[32];
    // Records hold single-precision values; seven digits give back 92.7f as 92.7.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    // to_chars adds no terminating null, so res.ptr marks the end; the longest results, such as
    // -1.234567e-308, fit easily.
    out.append(buf, res.ptr);
}

void WriteValue(const OrderedJson& v, std::string& out) {
    switch (v.type()) {
        case OrderedJson::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Dumping the key as a string value gives it quotes and escapes; the replace
                // handler keeps bad UTF-8 from throwing.
                out += OrderedJson(it.key()).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
                out += ':';
                WriteValue(it.value(), out);
            }
            out += '}';
            break;
        }
        case OrderedJson::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                WriteValue(v[i], out);
            }
            out += ']';
            break;
        }
        case OrderedJson::value_t::number_float:
            // A whole float loses its point: 2.0 becomes 2, which Parse reads back as an integer.
            WriteFloat(v.get<double>(), out);
            break;
        default:
            out += v.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
            break;
    }
}

}  // namespace

std::string JsonText::Write(const OrderedJson& value) {
    std::string out;
    WriteValue(value, out);
    return out;
}

std::optional<OrderedJson> JsonText::Parse(std::string_view text, std::string* error) {
    try {
        return OrderedJson::parse(text);
    } catch (const OrderedJson::exception& e) {  // also a number out of range, such as 1e999
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine
