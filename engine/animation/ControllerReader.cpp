/*
 * Builds an AnimatorController from JSON text, checking it while filling it in. Read parses the
 * text and hands the tree to a Reader, which works top down: parameters first, then each layer
 * with its states, their transitions and the conditions of those. Names are turned into indices on
 * the way, so whatever is referred to must be registered before the reference is read. The first
 * fault throws with a context string that grows at each level, and Read turns it into a null
 * controller plus an error text.
 */
#include "engine/animation/ControllerReader.h"

#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/JsonNumber.h"

namespace engine {
namespace {

using Json = nlohmann::json;
using Type = AnimatorParameterType;
using Mode = AnimatorCondition::Mode;

// A type of its own, so that Read can report faults in the document while unrelated exceptions,
// such as a failed allocation, pass through to its caller.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers use a value right after the check that guards it. An empty
// context, used at document level, leaves out the prefix; otherwise the text reads like "layer
// 'Base': declared twice".
[[noreturn]] void Fail(const std::string& context, const std::string& problem) {
    throw ReadError(context.empty() ? problem : context + ": " + problem);
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Besides refusing unknown keys, this establishes that j is an object. The callers rely on that:
// the const operator[] they use throws on other kinds of value and must not be given an absent
// key, hence the contains() tests before it.
void CheckKeys(const Json& j, const std::string& context, std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) Fail(context, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto k : allowed) known = known || it.key() == k;
        if (!known) Fail(context, "unknown key " + Quoted(it.key()));
    }
}

// An empty result from JsonNumber has two causes, told apart by the JSON type: a number that gave
// no float is reported as out of range, anything else as not a number.
float Number(const Json& j, const std::string& context, std::string_view key) {
    auto v = JsonNumber<float>(j);
    if (!v) Fail(context, Quoted(key) + (j.is_number() ? " is out of range" : " must be a number"));
    return *v;
}

// Strips spaces and tabs only. The result points into the caller's buffer, so it must not outlive
// that; blank input gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view TypeName(Type t) {
    switch (t) {
        case Type::Float: return "float";
        case Type::Int: return "int";
        case Type::Bool: return "bool";
        case Type::Trigger: return "trigger";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace

// Holds the controller by reference and writes into it as it goes. After a throw the controller is
// half filled, which is harmless because Read then drops it.
class ControllerReader::Reader {
public:
    explicit Reader(AnimatorController& c) : c_(c) {}

    void Document(const Json& doc) {
        CheckKeys(doc, "", {"parameters", "layers"});
        if (doc.contains("parameters")) {
            const Json& params = doc["parameters"];
            if (!params.is_array()) Fail("", "'parameters' must be a list");
            // Parameters come before layers because motion sources and conditions look them up by
            // name in c_. Positions in messages count from 1.
            for (std::size_t i = 0; i < params.size(); ++i) Parameter(params[i], "parameter " + std::to_string(i + 1));
        }
        if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
            Fail("", "'layers' must be a non-empty list");
        for (std::size_t i = 0; i < doc["layers"].size(); ++i) Layer(doc["layers"][i], "layer " + std::to_string(i + 1));
    }

private:
    // context is taken by value so that it can change from a position, "parameter 2", to the name
    // once that is known.
    void Parameter(const Json& j, std::string context) {
        CheckKeys(j, context, {"name", "type", "default"});
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            Fail(context, "needs a 'name'");
        AnimatorParameter p;
        p.name = j["name"].get<std::string>();
        context = "parameter " + Quoted(p.name);
        if (!j.contains("type") || !j["type"].is_string()) Fail(context, "needs a 'type' (float, int, bool or trigger)");
        std::string type = j["type"].get<std::string>();
        if (type == "float") p.type = Type::Float;
        else if (type == "int") p.type = Type::Int;
        else if (type == "bool") p.type = Type::Bool;
        else if (type == "trigger") p.type = Type::Trigger;
        else Fail(context, "unknown type " + Quoted(type) + " (float, int, bool or trigger)");
        if (j.contains("default")) {
            const Json& d = j["default"];
            if (p.type == Type::Float) p.defaultFloat = Number(d, context, "default");
            else if (p.type == Type::Int) {
                // The integer test comes first because nlohmann stores 3.0 as floating point, so
                // it is refused here even though its value is whole.
                auto v = d.is_number_integer() ? JsonNumber<int>(d) : std::nullopt;
                if (!v) Fail(context, "'default' must be a whole number within the int range");
                p.defaultInt = *v;
            } else if (p.type == Type::Bool) {
                if (!d.is_boolean()) Fail(context, "'default' must be true or false");
                p.defaultBool = d.get<bool>();
            } else {
                Fail(context, "a trigger has no default");
            }
        }
        p.id = AnimatorHash(p.name);
        // Parameters are looked up by hash, so two different names with one id could not be told
        // apart. The lookup must precede AddParameter, or the parameter would find itself.
        if (int other = c_.FindParameter(p.id); other >= 0) {
            const std::string& name = c_.parameters_[std::size_t(other)].name;
            Fail(context, name == p.name ? "declared twice" : "its id collides with " + Quoted(name) + "; rename one");
        }
        c_.AddParameter(std::move(p));
    }

    void Layer(const Json& j, std::string context) {
        CheckKeys(j, context, {"name", "entry", "states", "anyState"});
        AnimatorLayer layer;
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            Fail(context, "needs a 'name'");
        layer.name = j["name"].get<std::string>();
        context = "layer " + Quoted(layer.name);
        if (c_.FindLayer(layer.name) >= 0) Fail(context, "declared twice");
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
            Fail(context, "'states' must be a non-empty list");
        const Json& states = j["states"];
        // Names first, so that transitions may lead to states listed after them.
        for (std::size_t i = 0; i < states.size(); ++i) StateName(layer, states[i], context, i);
        // StateName appends exactly one state per list entry or throws, so index i means the same
        // state in both lists. Nothing is appended during this loop, which keeps the reference s
        // valid.
        for (std::size_t i = 0; i < states.size(); ++i) {
            AnimatorState& s = layer.states[i];
            std::string sc = context + ", state " + Quoted(s.fullPath);
            StateBody(layer, s, states[i], sc);
        }
        if (j.contains("anyState")) layer.anyState = Transitions(layer, j["anyState"], context + ", anyState");
        if (j.contains("entry")) {
            if (!j["entry"].is_string()) Fail(context, "'entry' must be a state name");
            std::string entry = j["entry"].get<std::string>();
            layer.entry = layer.FindState(entry);
            if (layer.entry < 0) Fail(context, "entry state " + Quoted(entry) + " is not a state of the layer");
        }
        // Added only when complete, so the duplicate check above compares with earlier layers and
        // never with this one.
        c_.layers_.push_back(std::move(layer));
    }

    // First pass over a state: registers its names and index, leaving the other keys to StateBody.
    // The message uses the position, since the name may be missing or bad.
    void StateName(AnimatorLayer& layer, const Json& j, const std::string& context, std::size_t index) {
        std::string sc = context + ", state " + std::to_string(index + 1);
        if (!j.is_object()) Fail(sc, "expected an object");
        if (!j.contains("name") || !j["name"].is_string()) Fail(sc, "needs a 'name'");
        AnimatorState s;
        s.fullPath = j["name"].get<std::string>();
        // Each dot must separate two non-empty parts: ".Idle", "Idle." and "A..B" are refused, so
        // the short name cut out below is never empty.
        if (s.fullPath.empty() || s.fullPath.front() == '.' || s.fullPath.back() == '.' ||
            s.fullPath.find("..") != std::string::npos)
            Fail(sc, "bad state name " + Quoted(s.fullPath));
        auto dot = s.fullPath.rfind('.');
        s.shortName = dot == std::string::npos ? s.fullPath : s.fullPath.substr(dot + 1);
        int i = int(layer.states.size());
        if (!layer.byFullPath.emplace(s.fullPath, i).second) Fail(sc, "state " + Quoted(s.fullPath) + " declared twice");
        auto [it, fresh] = layer.byShortName.emplace(s.shortName, i);
        // A short name shared by several states is marked -1 instead of pointing to one of them.
        // With "Locomotion.Idle" and "Combat.Idle", the entry for "Idle" becomes -1 and stays so
        // if a third follows.
        if (!fresh) it->second = -1;
        layer.states.push_back(std::move(s));
    }

    void StateBody(const AnimatorLayer& layer, AnimatorState& s, const Json& j, const std::string& context) {
        CheckKeys(j, context, {"name", "length", "loop", "rootMotion", "transitions"});
        if (j.contains("length")) {
            s.length = Number(j["length"], context, "length");
            // LayerPlayer divides by the length to normalize time and to spread a turn over one
            // pass, so zero cannot be allowed.
            if (!(s.length > 0.0f)) Fail(context, "'length' must be above 0");
        }
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) Fail(context, "'loop' must be true or false");
            s.loop = j["loop"].get<bool>();
        }
        if (j.contains("rootMotion")) {
            const Json& m = j["rootMotion"];
            std::string mc = context + ", rootMotion";
            // LayerPlayer multiplies forward, right and yaw by the seconds played, so they are
            // rates per second. turn is also divided by the length, so it is the amount for one
            // pass: a turn of 90 in a state of length 2 gives 22.5 over half a second.
            CheckKeys(m, mc, {"forward", "right", "yaw", "turn"});
            if (m.contains("forward")) s.forward = Motion(m["forward"], mc, "forward");
            if (m.contains("right")) s.right = Motion(m["right"], mc, "right");
            if (m.contains("yaw")) s.yaw = Motion(m["yaw"], mc, "yaw");
            if (m.contains("turn")) s.turn = Motion(m["turn"], mc, "turn");
        }
        if (j.contains("transitions")) s.transitions = Transitions(layer, j["transitions"], context);
    }

    // A number becomes a fixed value; a string is stored as the index of a float parameter, so the
    // motion can follow that parameter at run time.
    MotionSource Motion(const Json& j, const std::string& context, std::string_view key) {
        MotionSource m;
        if (j.is_number()) {
            m.constant = Number(j, context, key);
            return m;
        }
        if (!j.is_string()) Fail(context, Quoted(key) + " must be a number or the name of a float parameter");
        m.parameter = c_.FindParameter(j.get<std::string>());
        if (m.parameter < 0) Fail(context, Quoted(key) + ": no parameter " + Quoted(j.get<std::string>()));
        if (c_.parameters_[std::size_t(m.parameter)].type != Type::Float)
            Fail(context, Quoted(key) + ": parameter " + Quoted(j.get<std::string>()) + " is not a float");
        return m;
    }

    // Keeps the order of the list, which matters: LayerPlayer takes the first transition that can
    // fire.
    std::vector<AnimatorTransition> Transitions(const AnimatorLayer& layer, const Json& list,
                                                const std::string& context) {
        if (!list.is_array()) Fail(context, "transitions must be a list");
        std::vector<AnimatorTransition> out;
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(Transition(layer, list[i], context + ", transition " + std::to_string(i + 1)));
        return out;
    }

    AnimatorTransition Transition(const AnimatorLayer& layer, const Json& j, const std::string& context) {
        CheckKeys(j, context, {"to", "when", "exitTime", "duration"});
        AnimatorTransition t;
        if (!j.contains("to") || !j["to"].is_string()) Fail(context, "needs a destination state 'to'");
        std::string to = j["to"].get<std::string>();
        t.destination = layer.FindState(to);
        // Destinations are stored as indices, and all names of the layer are already registered,
        // so a state may lead to one listed later or to itself.
        if (t.destination < 0) Fail(context, "no state " + Quoted(to) + " in the layer (or its short name is not unique)");
        if (j.contains("when")) {
            const Json& when = j["when"];
            if (!when.is_array()) Fail(context, "'when' must be a list of conditions");
            for (auto& cond : when) {
                if (!cond.is_string()) Fail(context, "a condition must be a text such as \"Speed > 0.1\"");
                t.conditions.push_back(Condition(cond.get<std::string>(), context));
            }
        }
        if (j.contains("exitTime")) {
            t.exitTime = Number(j["exitTime"], context, "exitTime");
            if (*t.exitTime < 0.0f) Fail(context, "'exitTime' must not be negative");
        }
        if (j.contains("duration")) {
            t.duration = Number(j["duration"], context, "duration");
            if (t.duration < 0.0f) Fail(context, "'duration' must not be negative");
        }
        // An empty 'when' list counts as no conditions, so it needs an exit time too.
        if (t.conditions.empty() && !t.exitTime) Fail(context, "has neither conditions nor an exit time");
        // Bit n stands for parameter n, and LayerPlayer retests a transition only when a parameter
        // in this mask has changed. Conditions on parameters 3 and 5 give 8 | 32 = 40. An index of
        // 64 or more has no bit of its own, and shifting that far is undefined, so it sets all
        // bits: retested too often, but never missed. With an exit time alone the mask stays 0.
        t.reads = 0;
        for (const AnimatorCondition& c : t.conditions)
            t.reads |= c.parameter < 64 ? std::uint64_t(1) << c.parameter : ~std::uint64_t(0);
        return t;
    }

    // Splits the text at an operator, resolves the name and checks that the test suits the
    // parameter's type. "Speed > 0.1" gives the name "Speed", mode Greater and threshold 0.1; a
    // bare name such as "Wave" leaves the mode at its default.
    AnimatorCondition Condition(const std::string& text, const std::string& context) {
        std::string cc = context + ", condition " + Quoted(text);
        std::string_view s = Trim(text);
        AnimatorCondition c;
        std::string_view name = s;
        std::string_view value;
        bool comparison = false;
        static constexpr std::pair<std::string_view, Mode> kOperators[] = {
            {"==", Mode::Equals}, {"!=", Mode::NotEqual}, {">", Mode::Greater}, {"<", Mode::Less}};
        // The first operator in table order that occurs anywhere in the text wins. There is no
        // ">=": "Speed >= 1" splits at ">" and leaves "= 1", which is then refused as a number.
        for (auto [op, mode] : kOperators) {
            auto at = s.find(op);
            if (at == std::string_view::npos) continue;
            name = Trim(s.substr(0, at));
            value = Trim(s.substr(at + op.size()));
            c.mode = mode;
            comparison = true;
            break;
        }
        // Looked at only when no operator was found, so the '!' of "!=" is not taken for a
        // negation.
        if (!comparison && name.starts_with('!')) {
            c.mode = Mode::IfNot;
            name = Trim(name.substr(1));
        }
        c.parameter = c_.FindParameter(name);
        if (c.parameter < 0) Fail(cc, "no parameter " + Quoted(name));
        Type type = c_.parameters_[std::size_t(c.parameter)].type;
        if (comparison) {
            // strtof needs a terminated string, which a view into the text does not provide.
            std::string v(value);
            char* end = nullptr;
            c.threshold = std::strtof(v.c_str(), &end);
            // The whole value must be consumed, so "0.1f" fails. The empty case needs its own
            // test: for "Speed >" strtof stops at the start, which is also the end.
            if (v.empty() || end != v.c_str() + v.size() || v.starts_with('='))
                Fail(cc, "expected a number after the comparison");
        }
        // Starts false so that a mode must be matched with a type to pass. Triggers cannot be
        // negated, and equality is for ints only; floats have just the two ordered comparisons.
        bool fits = false;
        switch (c.mode) {
            case Mode::If: fits = type == Type::Bool || type == Type::Trigger; break;
            case Mode::IfNot: fits = type == Type::Bool; break;
            case Mode::Greater:
            case Mode::Less: fits = type == Type::Float || type == Type::Int; break;
            case Mode::Equals:
            case Mode::NotEqual: fits = type == Type::Int; break;
        }
        if (!fits) Fail(cc, "does not fit the " + std::string(TypeName(type)) + " parameter " + Quoted(name));
        return c;
    }

    AnimatorController& c_;
};

// The result holds either a controller and an empty error, or null and a message that starts with
// where.
AnimatorController::ParseResult ControllerReader::Read(std::string_view text, std::string source,
                                                       const std::string& where) {
    auto controller = std::make_shared<AnimatorController>();
    controller->source_ = std::move(source);
    try {
        Json doc = Json::parse(text);
        Reader(*controller).Document(doc);
    } catch (const Json::exception& e) {
        return {nullptr, "animation controller " + where + ": malformed JSON: " + e.what()};
    } catch (const ReadError& e) {
        return {nullptr, "animation controller " + where + ": " + e.what()};
    }
    return {std::move(controller), {}};
}

}  // namespace engine
