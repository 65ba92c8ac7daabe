/*
 * Turns a text script into input events in time order and attaches them to a world as an input
 * backend. Load reads the file and hands its text to Parse, which strips comments, splits each
 * line into tokens and has ParseLine build an event; the events are then sorted and the finger
 * sequences checked. The helpers report mistakes by throwing ParseError, which Parse catches and
 * returns as a message, so the first mistake rejects the whole script.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

// Line helpers leave out the place, which Parse puts in front; CheckFingers runs after the lines
// are read and writes it itself.
struct ParseError {
    std::string message;
};

// Splits at blanks; "double quotes" keep a name with spaces in one token.
std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        // The quotes themselves are dropped: press "Fire One" gives the two tokens press and Fire
        // One, and an empty pair gives an empty token.
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) throw ParseError{"unclosed quote"};
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
            out.emplace_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

std::optional<double> Number(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole token must be used up, so 1.5s is refused. from_chars also reads inf and nan,
    // which the last test keeps out.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double Time(std::string_view s) {
    auto v = Number(s);
    if (!v || *v < 0) throw ParseError{"'" + std::string(s) + "' is not a time (seconds, 0 or more)"};
    return *v;
}

float Value(std::string_view s, const char* what) {
    auto v = Number(s);
    if (!v) throw ParseError{"'" + std::string(s) + "' is not " + what};
    return float(*v);
}

// Both bounds are included, and a number too large for an int fails like any other bad token.
int Integer(std::string_view s, const char* what, int min, int max) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        throw ParseError{"'" + std::string(s) + "' is not " + what};
    return v;
}

void Expect(bool ok, const std::string& message) {
    if (!ok) throw ParseError{message};
}

// Reads "at T" or "A-B" and returns the index of the command's first token.
std::size_t ReadTime(const std::vector<std::string>& t, InputEvent& e) {
    if (t[0] == "at") {
        Expect(t.size() >= 2, "'at' needs a time");
        e.start = Time(t[1]);
        return 2;
    }
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: 1.5-3 splits into 1.5 and 3, while -1-2 gives -1, which Time then refuses.
    std::size_t dash = t[0].find('-', 1);
    Expect(dash != std::string::npos, "a line starts with 'at TIME' or 'START-END', not '" + t[0] + "'");
    e.range = true;
    e.start = Time(std::string_view(t[0]).substr(0, dash));
    e.end = Time(std::string_view(t[0]).substr(dash + 1));
    // Equal ends are refused as well, so a range has some length.
    Expect(e.end > e.start, "the range ends before it starts");
    return 1;
}

// Leaving the position out is allowed only when it is optional; a lone x is an error either way,
// and so is anything after y.
std::optional<Vector2> Position(const std::vector<std::string>& t, std::size_t at, bool required) {
    if (at == t.size() && !required) return std::nullopt;
    Expect(t.size() == at + 2, "expected a position: x y (pixels)");
    return Vector2{Value(t[at], "an x position"), Value(t[at + 1], "a y position")};
}

TouchPhase Phase(std::string_view s) {
    if (s == "began") return TouchPhase::Began;
    if (s == "moved") return TouchPhase::Moved;
    if (s == "ended") return TouchPhase::Ended;
    if (s == "canceled" || s == "cancelled") return TouchPhase::Canceled;
    throw ParseError{"touch phase '" + std::string(s) + "' is none of began, moved, ended, canceled"};
}

InputEvent ParseLine(const std::vector<std::string>& t) {
    InputEvent e;
    std::size_t i = ReadTime(t, e);
    Expect(i < t.size(), "a time without a command");
    // From here on, i is the index of the first argument and args the number of them.
    const std::string& verb = t[i++];
    std::size_t args = t.size() - i;
    if (verb == "key") {
        Expect(args == 1, "expected: key NAME");
        auto key = KeyCodeFromName(t[i]);
        Expect(key.has_value(), "unknown key '" + t[i] + "'");
        e.kind = InputEvent::Kind::Key;
        e.key = *key;
    } else if (verb == "press") {
        e.kind = InputEvent::Kind::Button;
        // So press button 3 names Action3, while press button alone has one argument and means a
        // virtual button called button.
        if (args == 2 && t[i] == "button")
            e.name = "Action" + std::to_string(Integer(t[i + 1], "an action button number (1 or more)", 1, 999));
        else if (args == 1)
            e.name = t[i];
        else
            throw ParseError{"expected: press button N, or press NAME"};
    } else if (verb == "axis") {
        Expect(args >= 2, "expected: axis NAME VALUE");
        e.kind = InputEvent::Kind::Axis;
        // The last token is the value and those before it form the name: axis Mouse X 0.5 sets
        // Mouse X to 0.5.
        for (std::size_t k = i; k + 1 < t.size(); ++k) e.name += (k > i ? " " : "") + t[k];  // "Mouse X" unquoted
        e.value = Value(t.back(), "an axis value");
    } else if (verb == "touch") {
        Expect(!e.range, "a touch happens at a time, not over a range");
        Expect(args == 4, "expected: touch FINGER began|moved|ended|canceled X Y");
        e.kind = InputEvent::Kind::Touch;
        e.index = Integer(t[i], "a finger id (0 or more)", 0, 1 << 20);
        e.phase = Phase(t[i + 1]);
        e.position = Position(t, i + 2, true);
    } else if (verb == "pointer") {
        Expect(args >= 1, "expected: pointer BUTTON [X Y]");
        e.kind = InputEvent::Kind::Pointer;
        e.index = Integer(t[i], "a pointer button (0, 1 or 2)", 0, 2);
        // Without a position the event carries none, which differs from a press at 0 0.
        e.position = Position(t, i + 1, false);
    } else if (verb == "mouse") {
        Expect(!e.range, "the pointer moves at a time, not over a range");
        e.kind = InputEvent::Kind::PointerMove;
        e.position = Position(t, i, true);
    } else {
        throw ParseError{"unknown command '" + verb + "' (expected key, press, axis, touch, pointer or mouse)"};
    }
    return e;
}

// Each finger must begin before it moves or lifts, and lift before it begins again.
void CheckFingers(const std::vector<InputEvent>& events, std::string_view fileName) {
    // Expects events already sorted by time. A finger not seen before starts as false, that is,
    // off the screen.
    std::map<int, bool> down;
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::Touch) continue;
        bool isDown = down[e.index];
        std::string where = std::string(fileName) + ":" + std::to_string(e.line) + ": finger " + std::to_string(e.index);
        if (e.phase == TouchPhase::Began && isDown) throw ParseError{where + " begins again before it ended"};
        if (e.phase != TouchPhase::Began && !isDown) throw ParseError{where + " is not on the screen (no 'began' before)"};
        // Ended and canceled both lift the finger, after which it may begin again.
        down[e.index] = e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved;
    }
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName, std::string& error) {
    InputScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            std::string_view body(line);
            // Comments are cut before quotes are read, so a # inside quotes starts one too.
            if (auto hash = body.find('#'); hash != std::string_view::npos) body = body.substr(0, hash);
            try {
                auto tokens = Tokens(body);
                if (tokens.empty()) continue;
                InputEvent e = ParseLine(tokens);
                // Sorting takes events out of the file's order, so each keeps its line number for
                // the finger check.
                e.line = number;
                script.events_.push_back(std::move(e));
            } catch (const ParseError& p) {
                // The inner catch adds file and line; the outer one ends the parse.
                throw ParseError{std::string(fileName) + ":" + std::to_string(number) + ": " + p.message};
            }
        }
        // Lines may stand in any order. The sort is stable because events of equal time must keep
        // theirs: a began and a moved at the same second would fail the check if swapped.
        std::stable_sort(script.events_.begin(), script.events_.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.start < b.start; });
        CheckFingers(script.events_, fileName);
    } catch (const ParseError& p) {
        error = p.message;
        return std::nullopt;
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    // A folder or a device would read as an empty script, or never end.
    std::error_code ec;
    // The error code versions report trouble as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + (std::filesystem::exists(file, ec) ? ": the input script is not a regular file"
                                                                   : ": cannot open the input script");
        return std::nullopt;
    }
    // Binary mode can leave a carriage return at the end of a line; Tokens skips it as a blank.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // An empty file sets the fail bit on text, not on in, so it passes the test below and gives a
    // script without events.
    if (in) text << in.rdbuf();
    if (!in) {
        error = file.string() + ": cannot read the input script";
        return std::nullopt;
    }
    return Parse(text.str(), file.string(), error);
}

// A failure is logged even when the caller passes no place for the message.
bool InstallInputScript(World& world, const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto script = InputScript::Load(file, why);
    if (!script) {
        Debug::LogError(why);
        if (error) *error = why;
        return false;
    }
    // Reached only with a fully parsed script, so a bad one adds no backend to the world. The
    // input system takes ownership of it.
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(std::move(*script)));
    return true;
}

}  // namespace engine
