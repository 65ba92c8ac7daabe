#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;
class GameObject;

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    bool persistent() const { return persistent_; }  // the scene of objects that survive loads
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class SceneManager;
    friend class World;
    std::string name_;
    bool loaded_ = true;
    bool persistent_ = false;
    std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };

// A background load: progress rises to 0.9 while the scene is read, then waits for
// allowSceneActivation; activation happens at the end of a frame.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool failed = false;
    std::string error;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Requests are processed at the end of the frame (or at once outside a frame).
    // A missing or malformed scene file logs an error naming it and returns false.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Whether the scene file exists.
    static bool Exists(const std::string& name);

    Scene* GetActiveScene() const { return active_; }
    Scene* GetSceneByName(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene& PersistentScene() { return *persistent_; }
    Scene& EnsureDefaultScene();
    // The scene loads asked for so far (tests check what would have been loaded).
    const std::vector<std::string>& loadRequests() const { return loadRequests_; }

    void ProcessPending();  // the frame's SceneLoad phase

    // Called after a scene's objects exist and their creation steps ran (the navigation
    // layer builds its mesh here).
    using ActivationListener = std::function<void(Scene&)>;
    void AddActivationListener(ActivationListener fn) { listeners_.push_back(std::move(fn)); }

private:
    friend class World;
    struct Pending;
    bool Activate(Pending& p);

    World& world_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::vector<std::string> loadRequests_;
    std::vector<ActivationListener> listeners_;
};

}  // namespace engine
