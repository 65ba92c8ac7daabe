/*
 * Finds game data under one root folder and turns object files into templates and clones. Text
 * loading and template loading take paths without an extension, and paths that are absolute or
 * contain ".." are refused before the disk is searched for text. LoadTemplate keeps its results,
 * its failures and the stack of templates being built in a cache that belongs to the current
 * world. Building one template can call LoadTemplate again for those it refers to, and the stack
 * is what stops endless nesting. Instantiate loads through the same cache and then clones.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// An empty path means no override, so SetRoot with an empty path returns to the environment or the
// build's folder.
std::filesystem::path& RootOverride() {
    static std::filesystem::path p;
    return p;
}

bool SafeRelative(std::string_view path) {
    // Resource paths come from data files: never let one climb out of the assets folder.
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute()) return false;
    // Compares whole path parts, so "a/../b" is refused while a name such as "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// Binary mode keeps the bytes as they are, line ends included. An absent result means the file
// could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Templates loaded into a world, by path.
struct TemplateCache {
    explicit TemplateCache(World&) {}
    // The transparent std::less<> lets a string_view be looked up without making a string.
    std::map<std::string, Handle<GameObject>, std::less<>> byPath;
    // Used as a set: only the presence of a path counts.
    std::map<std::string, bool, std::less<>> failed;
    std::vector<std::string> building;  // the templates being built, outermost first
};

// Templates of ours nest two or three deep; each level costs the builder's recursion.
constexpr std::size_t kMaxTemplateDepth = 8;

// Spells out the nesting for an error message: with A and B being built and A asked for again, it
// gives "A -> B -> A".
std::string Chain(const std::vector<std::string>& building, std::string_view last) {
    std::string out;
    for (auto& b : building) out += b + " -> ";
    return out + std::string(last);
}

}  // namespace

std::filesystem::path Resources::Root() {
    if (!RootOverride().empty()) return RootOverride();
    if (const char* a = std::getenv("CABINDRILL_ASSETS"); a && *a) return a;
    return CABINDRILL_ASSETS_DIR;
}

void Resources::SetRoot(std::filesystem::path root) { RootOverride() = std::move(root); }

std::optional<std::filesystem::path> Resources::Locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions) {
    if (path.empty() || !SafeRelative(path)) return std::nullopt;
    std::filesystem::path base = Root() / std::string(path);
    std::error_code ec;
    for (auto ext : extensions) {
        auto candidate = base;
        // Appends to the name instead of replacing what follows a dot, so "Door.v2" becomes
        // "Door.v2.json" and keeps its ".v2".
        candidate += std::string(ext);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    // The order decides between files of the same name: X.xml is read before X.txt or X.json.
    auto file = Locate(path, {".xml", ".txt", ".json"});
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

std::vector<TextResource> Resources::LoadAllTexts(std::string_view folder) {
    std::vector<TextResource> out;
    if (!SafeRelative(folder)) return out;
    std::filesystem::path dir = Root() / std::string(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        auto ext = it->path().extension().string();
        if (ext != ".xml" && ext != ".txt" && ext != ".json") continue;
        auto rel = std::filesystem::relative(it->path(), Root(), ec);
        // Without the extension the path has the form that LoadText accepts. Files that differ
        // only in extension give entries with equal paths.
        rel.replace_extension();
        if (auto text = ReadFile(it->path())) out.push_back({rel.generic_string(), std::move(*text)});
    }
    // Directory iteration has no fixed order; sorting keeps the result from depending on the file
    // system.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return out;
}

GameObject* Resources::LoadTemplate(std::string_view path, std::string* why) {
    World& world = World::Current();
    auto& cache = world.Service<TemplateCache>();
    // A cached handle that no longer holds an object is passed over, and the template is built
    // anew.
    if (auto it = cache.byPath.find(path); it != cache.byPath.end() && it->second) return it->second.get();
    // A lasting failure is remembered, and later calls return null without reading the file again.
    // Cycles and excess depth are not lasting: they depend on who asked, and the same path may
    // still load from elsewhere.
    auto fail = [&](std::string reason, bool lasting) -> GameObject* {
        if (lasting) cache.failed[std::string(path)] = true;
        if (why)
            *why = std::move(reason);
        else
            Debug::LogError(reason);
        return nullptr;
    };
    if (cache.failed.count(path)) {  // told once, when it failed
        if (why) *why = "no template '" + std::string(path) + "' (it did not load)";
        return nullptr;
    }
    if (std::find(cache.building.begin(), cache.building.end(), path) != cache.building.end())
        return fail("template '" + std::string(path) + "' contains itself: " + Chain(cache.building, path), false);
    // With eight templates being built, a request for a ninth inside them is refused.
    if (cache.building.size() >= kMaxTemplateDepth)
        return fail("templates nested more than " + std::to_string(kMaxTemplateDepth) +
                        " deep: " + Chain(cache.building, path), false);
    nlohmann::json doc;
    std::string error;
    if (!SceneFile::ReadJson(std::string(path), doc, error)) return fail("object template " + error, true);
    // Pushed for the length of Build, so that nested calls see this path as unfinished. It must
    // come off again before the returns below, or later requests would look like cycles.
    cache.building.emplace_back(path);
    auto result = SceneFile::Build(doc, std::string(path), nullptr, world.TemplateStore());
    cache.building.pop_back();
    if (result.roots.size() != 1) {
        // The objects are already in the template store, so a rejected result has to be destroyed
        // here.
        for (auto* r : result.roots) world.Destroy(r);
        return fail("object template " + std::string(path) + ": expected one top-level object, found " +
                        std::to_string(result.roots.size()), true);
    }
    cache.byPath[std::string(path)] = Handle<GameObject>(result.roots[0]);
    return result.roots[0];
}

GameObject* Resources::Instantiate(std::string_view templatePath, GameObject* parent) {
    GameObject* tpl = LoadTemplate(templatePath);
    if (!tpl) return nullptr;
    World& world = World::Current();
    if (!parent) return world.Instantiate(*tpl);
    return world.Instantiate(*tpl, parent->transform().position(), parent->transform().rotation(),
                             &parent->transform());
}

}  // namespace engine
