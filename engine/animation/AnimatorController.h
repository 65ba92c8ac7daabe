#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The id of a parameter or state name (32-bit FNV-1a): stable across runs and controllers,
// so callers can take ids once and use them on any animator.
constexpr int AnimatorHash(std::string_view name) {
    unsigned h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return static_cast<int>(h);
}

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int id = 0;  // Animator::StringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// One test of a transition: "Opened", "!Opened", "Speed > 0.1", "IdleVariant == 3".
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = 0;  // index into the controller's parameters
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalized time of the source
    float duration = 0.0f;          // seconds; 0 switches at once
    // The parameters its conditions test, a bit per parameter index; every bit when one is
    // past the mask's width.
    std::uint64_t reads = ~std::uint64_t(0);
};

// A root-motion quantity: a constant, or the value of a float parameter.
struct MotionSource {
    int parameter = -1;
    float constant = 0.0f;
    bool active() const { return parameter >= 0 || constant != 0.0f; }
};

struct AnimatorState {
    std::string fullPath;   // "Locomotion.Idle"
    std::string shortName;  // "Idle"
    float length = 1.0f;    // seconds of one pass
    bool loop = false;
    // Root motion while the state plays (a non-looping state stops moving at its end):
    // forward and sideways (to the right) metres per second, yaw degrees per second
    // (positive to the right), and a turn in degrees spread over one pass. During a transition the motions of both
    // states blend by its progress, so a turn that must be exact is entered without one.
    MotionSource forward;
    MotionSource right;
    MotionSource yaw;
    MotionSource turn;
    std::vector<AnimatorTransition> transitions;

    bool hasRootMotion() const { return forward.active() || right.active() || yaw.active() || turn.active(); }
};

struct AnimatorLayer {
    std::string name;
    int entry = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;  // tried before the current state's own

    // A state by full path, by "Layer.FullPath", or by short name when that is unique
    // in the layer; -1 when there is none (or the short name is ambiguous).
    int FindState(std::string_view name) const;
    // Whether the name designates the state in any of the forms above.
    bool StateIsNamed(int state, std::string_view name) const;

    // Looked up by string_view: a play or cross-fade by name builds no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ByName = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    ByName byFullPath;
    ByName byShortName;  // -1 where ambiguous
};

// The data of one kind of animated thing (a door, a slide, a character), read from a
// controller file. Immutable once read; animators share it.
class AnimatorController {
public:
    struct ParseResult {
        std::shared_ptr<const AnimatorController> controller;
        std::string error;  // names the source and the problem when controller is null
    };
    // Reads a controller document; source names it in errors ("Animation/Door").
    static ParseResult Parse(std::string_view text, std::string source);
    // Reads the controller behind a resource path ("Animation/Door" ->
    // assets/Animation/Door.json).
    static ParseResult Load(std::string_view resourcePath);

    const std::string& source() const { return source_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }

    // Index of a parameter by id or name; -1 when absent.
    int FindParameter(int id) const {
        if (parameterById_.empty()) return -1;
        for (std::size_t i = Slot(id, parameterById_.size());; i = (i + 1) & (parameterById_.size() - 1)) {
            const auto& [slotId, index] = parameterById_[i];
            if (index < 0) return -1;
            if (slotId == id) return index;
        }
    }
    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;

private:
    friend class ControllerReader;
    void AddParameter(AnimatorParameter p);
    static std::size_t Slot(int id, std::size_t size) { return std::size_t(unsigned(id) * 2654435761u) & (size - 1); }

    std::string source_;
    std::vector<AnimatorParameter> parameters_;
    // {id, index} by Slot of the id, the next free slot on a clash; index -1 where free. At most
    // half full, so a lookup (every parameter set or read by id, many a frame) takes a probe or two.
    std::vector<std::pair<int, int>> parameterById_;
    std::vector<AnimatorLayer> layers_;
};

}  // namespace engine
