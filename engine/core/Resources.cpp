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

std::filesystem::path& RootOverride() {
    static std::filesystem::path p;
    return p;
}

bool SafeRelative(std::string_view path) {
    // Resource paths come from data files: never let one climb out of the assets folder.
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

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
    std::map<std::string, Handle<GameObject>, std::less<>> byPath;
    std::map<std::string, bool, std::less<>> failed;
};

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
        candidate += std::string(ext);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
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
        rel.replace_extension();
        if (auto text = ReadFile(it->path())) out.push_back({rel.generic_string(), std::move(*text)});
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return out;
}

GameObject* Resources::LoadTemplate(std::string_view path) {
    World& world = World::Current();
    auto& cache = world.Service<TemplateCache>();
    if (auto it = cache.byPath.find(path); it != cache.byPath.end() && it->second) return it->second.get();
    if (cache.failed.count(path)) return nullptr;
    nlohmann::json doc;
    std::string error;
    if (!SceneFile::ReadJson(std::string(path), doc, error)) {
        Debug::LogError("object template " + error);
        cache.failed[std::string(path)] = true;
        return nullptr;
    }
    auto result = SceneFile::Build(doc, std::string(path), nullptr, world.TemplateStore());
    if (result.roots.size() != 1) {
        Debug::LogError("object template " + std::string(path) + ": expected one top-level object, found " +
                        std::to_string(result.roots.size()));
        for (auto* r : result.roots) world.Destroy(r);
        cache.failed[std::string(path)] = true;
        return nullptr;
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
