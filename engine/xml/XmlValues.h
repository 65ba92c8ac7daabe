#pragma once
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/xml/XmlResult.h"

// The invariant texts of XML Schema simple values, independent of the process locale.
// Parsers take the element or attribute text as found (surrounding whitespace is
// collapsed away, as the schema types require) and explain what is wrong.
namespace engine::xml {

Result<int> ParseInt(std::string_view text);
// "." decimal point, optional exponent, "INF", "-INF", "NaN".
Result<double> ParseDouble(std::string_view text);
// "true", "false", "1", "0".
Result<bool> ParseBool(std::string_view text);
// Zone-less xs:dateTime ("2015-01-01T15:00:54", optional fraction); a zone suffix is an error.
Result<DateTime> ParseDateTime(std::string_view text);

std::string FormatInt(int value);
// The shortest text that reads back to the same value.
std::string FormatDouble(double value);
std::string FormatBool(bool value);
std::string FormatDateTime(DateTime value);

// XML whitespace (space, tab, CR, LF) removed from both ends.
std::string_view TrimXmlSpace(std::string_view text);

}  // namespace engine::xml
