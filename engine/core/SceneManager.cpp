/*
 * Keeps the list of loaded scenes and carries out load requests. A request reads and parses its
 * file at once, so a bad file is reported to the caller, while the switch itself happens in
 * Activate: directly for a plain load outside a frame, otherwise when ProcessPending runs.
 * Activate clears the old scenes for a Single load, builds the new one through SceneFile::Build
 * and then tells the listeners. One persistent scene is made by the constructor and outlives all
 * loads.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

namespace engine {

// A request whose file has been read but whose objects do not exist yet. It holds the parsed
// document, so later changes to the file have no effect on it.
struct SceneManager::Pending {
    std::string name;
    LoadSceneMode mode;
    nlohmann::json doc;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
};

namespace {
std::string ScenePath(const std::string& name) { return "Scenes/" + name; }
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const { return roots_; }

SceneManager::SceneManager(World& world) : world_(world) {
    auto p = std::make_unique<Scene>();
    p->name_ = "DontDestroyOnLoad";
    p->persistent_ = true;
    persistent_ = p.get();
    scenes_.push_back(std::move(p));
}

// Defined here because destroying pending_ needs the complete Pending type, which the header
// merely declares.
SceneManager::~SceneManager() = default;

bool SceneManager::Exists(const std::string& name) {
    return Resources::Locate(ScenePath(name), {".json"}).has_value();
}

// Makes an empty active scene on first need, for objects created before any scene was loaded.
Scene& SceneManager::EnsureDefaultScene() {
    if (!active_) {
        auto s = std::make_unique<Scene>();
        s->name_ = "Untitled";
        active_ = s.get();
        scenes_.push_back(std::move(s));
    }
    return *active_;
}

// The first match wins, so with a scene loaded twice additively this is the older one. Null when
// there is none.
Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    // Recorded before the file is read, so failed requests are listed too.
    loadRequests_.push_back(name);
    auto p = std::make_unique<Pending>();
    p->name = name;
    p->mode = mode;
    std::string error;
    if (!SceneFile::ReadJson(ScenePath(name), p->doc, error)) {
        Debug::LogError("cannot load scene '" + name + "': " + error);
        return false;
    }
    // Inside a frame the switch waits, since it would destroy objects the frame may still be
    // using. True then means queued, not built.
    if (!world_.inFrame()) return Activate(*p);
    pending_.push_back(std::move(p));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    loadRequests_.push_back(name);
    auto op = std::make_shared<AsyncOperation>();
    auto p = std::make_unique<Pending>();
    p->name = name;
    p->mode = mode;
    p->op = op;
    std::string error;
    if (!SceneFile::ReadJson(ScenePath(name), p->doc, error)) {
        Debug::LogError("cannot load scene '" + name + "': " + error);
        // A failed load counts as done as well, so whoever waits for isDone must look at failed
        // afterwards.
        op->failed = true;
        op->isDone = true;
        op->error = error;
        return op;
    }
    // Unlike a plain load this is queued even outside a frame, which gives the caller time to
    // clear allowSceneActivation.
    pending_.push_back(std::move(p));
    return op;
}

// Runs the queued requests in order. Two Single loads asked for in one frame are both activated,
// and the second removes the scene of the first.
void SceneManager::ProcessPending() {
    // Activations may queue further loads: those wait for the next frame.
    auto work = std::move(pending_);
    pending_.clear();
    std::vector<std::unique_ptr<Pending>> waiting;
    for (auto& p : work) {
        if (p->op) {
            p->op->progress = std::max(p->op->progress, 0.9f);
            if (!p->op->allowSceneActivation) {
                waiting.push_back(std::move(p));
                continue;
            }
        }
        Activate(*p);
    }
    // Held-back requests go before those queued during the activations, which keeps the order of
    // asking.
    waiting.insert(waiting.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_ = std::move(waiting);
}

bool SceneManager::Activate(Pending& p) {
    if (p.mode == LoadSceneMode::Single) {
        // Everything but the persistent objects goes, with its destroy steps.
        for (auto& s : scenes_) {
            if (s->persistent_) continue;
            // A copy, because destroying a root may change the scene's own list during the loop.
            auto roots = s->roots_;
            for (GameObject* r : roots) world_.DestroyNow(r);
        }
        std::erase_if(scenes_, [](const std::unique_ptr<Scene>& s) { return !s->persistent_; });
        // It pointed to one of the scenes just erased.
        active_ = nullptr;
        world_.MarkLevelLoaded();
    }
    auto scene = std::make_unique<Scene>();
    scene->name_ = p.name;
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    // An additive scene becomes active just when there is no other. This is settled before Build,
    // so code run by the build already sees the right active scene.
    if (p.mode == LoadSceneMode::Single || !active_) active_ = raw;
    auto result = SceneFile::Build(p.doc, ScenePath(p.name), raw, nullptr);
    for (auto& l : listeners_) l(*raw);
    if (p.op) {
        p.op->progress = 1.0f;
        p.op->isDone = true;
    }
    return true;
}

}  // namespace engine
