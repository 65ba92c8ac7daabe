/*
 * Looks up states, parameters and layers by name and turns controller text into shared read-only
 * data. Load finds the resource and passes its text to the same reader as Parse; a failure gives a
 * null controller and an error. Parameters go in through AddParameter, which keeps the id table in
 * step with the list.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/animation/ControllerReader.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// "Layer.Full.Path" for the given layer and path, compared without building the string.
bool IsQualified(std::string_view name, std::string_view layer, std::string_view path) {
    // The length test comes first: it keeps the dot's index in range and the parts from
    // overlapping, so Base.Move.Idle needs 4 + 1 + 9 characters.
    return name.size() == layer.size() + 1 + path.size() && name.starts_with(layer) && name[layer.size()] == '.' &&
           name.ends_with(path);
}

}  // namespace

int AnimatorLayer::FindState(std::string_view name) const {
    if (auto it = byFullPath.find(name); it != byFullPath.end()) return it->second;
    if (name.size() > this->name.size() + 1 && name.starts_with(this->name) && name[this->name.size()] == '.') {
        if (auto it = byFullPath.find(name.substr(this->name.size() + 1)); it != byFullPath.end()) return it->second;
    }
    // Tried last, so a full path wins over an equal short name.
    if (auto it = byShortName.find(name); it != byShortName.end()) return it->second;
    return -1;
}

bool AnimatorLayer::StateIsNamed(int state, std::string_view n) const {
    if (state < 0 || state >= int(states.size())) return false;
    const AnimatorState& s = states[std::size_t(state)];
    // A short name shared by several states matches here, though FindState gives -1 for it.
    return n == s.shortName || n == s.fullPath || IsQualified(n, name, s.fullPath);
}

void AnimatorController::AddParameter(AnimatorParameter p) {
    parameters_.push_back(std::move(p));
    auto place = [this](std::size_t n) {
        std::size_t i = Slot(parameters_[n].id, parameterById_.size());
        while (parameterById_[i].second >= 0) i = (i + 1) & (parameterById_.size() - 1);
        parameterById_[i] = {parameters_[n].id, int(n)};
    };
    // The fifth parameter makes 10 > 8, so the table grows to 16 slots and the earlier ones are
    // placed anew. Sizes stay powers of two, as the probe's mask needs.
    if (parameters_.size() * 2 > parameterById_.size()) {
        parameterById_.assign(std::max<std::size_t>(8, parameterById_.size() * 2), {0, -1});
        for (std::size_t n = 0; n + 1 < parameters_.size(); ++n) place(n);
    }
    place(parameters_.size() - 1);
}

int AnimatorController::FindParameter(std::string_view name) const {
    int i = FindParameter(AnimatorHash(name));
    // Different names can share a hash, so the name itself decides.
    return i >= 0 && parameters_[std::size_t(i)].name == name ? i : -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].name == name) return int(i);
    return -1;
}

AnimatorController::ParseResult AnimatorController::Parse(std::string_view text, std::string source) {
    // Copied before source is moved from.
    std::string where = source;
    return ControllerReader::Read(text, std::move(source), where);
}

AnimatorController::ParseResult AnimatorController::Load(std::string_view resourcePath) {
    auto file = Resources::Locate(resourcePath, {".json"});
    std::string source(resourcePath);
    if (!file) return {nullptr, "animation controller " + source + ": no file " + source + ".json under the assets"};
    auto text = Resources::LoadText(resourcePath);
    if (!text) return {nullptr, "animation controller " + source + ": cannot read " + file->string()};
    return ControllerReader::Read(*text, source, file->string());
}

}  // namespace engine
