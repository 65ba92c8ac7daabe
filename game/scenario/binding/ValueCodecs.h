/*
 * Gives each simple type one Codec specialization with the same three static functions, so that
 * the binding templates can handle values without knowing their type. Parse returns a Result that
 * holds either the value or the reason, which the caller passes on to its context. The numeric,
 * boolean and date codecs hand the text work to the XML library, while enumerations use the lookup
 * functions of the schema.
 */
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/xml/XmlValues.h"
#include "game/scenario/SchemaEnumerations.h"

// Text forms of the simple member types: parse (with the reason when it fails),
// format, and equality (a NaN equals a NaN, so a read-back document compares equal).
namespace Schemas::binding {

// Declared but not defined, so a type without a specialization fails the Value concept instead of
// being accepted with some default text form.
template <class V>
struct Codec;

template <>
struct Codec<std::string> {
    static engine::xml::Result<std::string> Parse(std::string_view text) {
        return engine::xml::Result<std::string>::Success(std::string(text));
    }
    static std::string Format(const std::string& v) { return v; }
    static bool Equal(const std::string& a, const std::string& b) { return a == b; }
};

template <>
struct Codec<int> {
    static engine::xml::Result<int> Parse(std::string_view text) { return engine::xml::ParseInt(text); }
    static std::string Format(int v) { return engine::xml::FormatInt(v); }
    static bool Equal(int a, int b) { return a == b; }
};

template <>
struct Codec<double> {
    static engine::xml::Result<double> Parse(std::string_view text) { return engine::xml::ParseDouble(text); }
    static std::string Format(double v) { return engine::xml::FormatDouble(v); }
    // By the floating-point rules a NaN is unequal even to itself, so == alone would report a
    // difference between two unset numbers.
    static bool Equal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <>
struct Codec<bool> {
    static engine::xml::Result<bool> Parse(std::string_view text) { return engine::xml::ParseBool(text); }
    static std::string Format(bool v) { return engine::xml::FormatBool(v); }
    static bool Equal(bool a, bool b) { return a == b; }
};

template <>
struct Codec<engine::DateTime> {
    static engine::xml::Result<engine::DateTime> Parse(std::string_view text) {
        return engine::xml::ParseDateTime(text);
    }
    static std::string Format(engine::DateTime v) { return engine::xml::FormatDateTime(v); }
    static bool Equal(engine::DateTime a, engine::DateTime b) { return a == b; }
};

// Enumeration texts are matched exactly, case and spaces included.
template <SchemaEnum E>
struct Codec<E> {
    static engine::xml::Result<E> Parse(std::string_view text) {
        if (auto v = FromDocumentText<E>(text)) return engine::xml::Result<E>::Success(*v);
        // The quoted text is cut to 60 characters to keep the message short when an element holds
        // something long.
        std::string why = "'" + std::string(text.substr(0, 60)) + "' is not one of the listed texts";
        // An identifier in place of the document text is still a failure; the lookup only extends
        // the message with the text that should have been used.
        if (auto byIdentifier = FromIdentifier<E>(text))
            why += " (the text of " + std::string(text) + " is \"" + std::string(DocumentText(*byIdentifier)) + "\")";
        return engine::xml::Result<E>::Failure(why);
    }
    static std::string Format(E v) { return std::string(DocumentText(v)); }
    static bool Equal(E a, E b) { return a == b; }
};

// Only Parse and Format are tested here, yet the bindings call Equal as well, so a new
// specialization must supply all three.
template <class V>
concept Value = requires(std::string_view s, const V& v) {
    Codec<V>::Parse(s);
    Codec<V>::Format(v);
};

}  // namespace Schemas::binding
