#include "engine/core/SceneFile.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/core/Layers.h"

namespace engine {
namespace {

struct PendingFields {
    Component* component;
    const Json* fields;
    std::string where;
    std::string source;  // the file the fields come from (a scene or an included part)
};

class Builder : public LoadContext {
public:
    Builder(std::string source, World& world) : source_(std::move(source)), world_(world) {}

    GameObject* ResolveObject(std::string_view path) override {
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        for (GameObject* top : tops_) {
            if (top->name() != first) continue;
            if (slash == std::string_view::npos) return top;
            if (Transform* t = top->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
        return world_.Find(path);  // objects of other loaded scenes
    }
    GameObject* ResolveTemplate(std::string_view resourcePath) override {
        return Resources::LoadTemplate(resourcePath);
    }
    void Error(std::string message) override { errors_.push_back(source_ + ": " + where_ + ": " + message); }

    void BuildList(const Json& doc, Scene* scene, Transform* parent, int depth) {
        if (depth > 8) return Error("includes nested too deeply");
        if (doc.contains("include")) {
            if (!doc["include"].is_array()) return Error("\"include\" must be a list of paths");
            for (auto& inc : doc["include"]) {
                // The fields are read after every object exists: the part must outlive this loop.
                Json& part = *parts_.emplace_back(std::make_unique<Json>());
                std::string err;
                if (!inc.is_string() || !SceneFile::ReadJson(inc.get<std::string>(), part, err)) {
                    Error(inc.is_string() ? err : "\"include\" entries are paths");
                    continue;
                }
                std::string outer = std::exchange(source_, inc.get<std::string>());
                BuildList(part, scene, parent, depth + 1);
                source_ = std::move(outer);
            }
        }
        if (!doc.contains("objects")) return;
        if (!doc["objects"].is_array()) return Error("\"objects\" must be a list");
        for (auto& o : doc["objects"]) {
            if (GameObject* go = BuildObject(o, parent, "")) {
                tops_.push_back(go);
                if (scene && !parent) world_.SetScene(go, scene);
            }
        }
    }

    GameObject* BuildObject(const Json& o, Transform* parent, const std::string& parentPath) {
        if (!o.is_object()) {
            Error("an object entry must be a JSON object");
            return nullptr;
        }
        std::string name = o.value("name", std::string("GameObject"));
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        where_ = path;
        GameObject* go = nullptr;
        if (o.contains("template")) {
            std::string t = o["template"].is_string() ? o["template"].get<std::string>() : "";
            GameObject* tpl = Resources::LoadTemplate(t);
            if (!tpl) {
                Error("no template '" + t + "'");
                return nullptr;
            }
            go = world_.Instantiate(*tpl, parent, false);
            go->SetName(name);
        } else {
            go = world_.CreateGameObject(name, parent);
        }
        if (o.contains("tag")) go->SetTag(o["tag"].get<std::string>());
        if (o.contains("layer")) {
            int layer = o["layer"].is_number() ? o["layer"].get<int>() : Layers::NameToLayer(o["layer"].get<std::string>());
            if (layer < 0)
                Error("unknown layer '" + o["layer"].dump() + "'");
            else
                go->SetLayer(layer);
        }
        Transform& t = go->transform();
        if (o.contains("position")) {
            Vector3 p;
            FieldCodec<Vector3>::Read(o["position"], p, *this);
            t.SetLocalPosition(p);
        }
        if (o.contains("rotation")) {
            Quaternion q;
            FieldCodec<Quaternion>::Read(o["rotation"], q, *this);
            t.SetLocalRotation(q);
        }
        if (o.contains("scale")) {
            Vector3 s;
            FieldCodec<Vector3>::Read(o["scale"], s, *this);
            t.SetLocalScale(s);
        }
        if (o.contains("components")) {
            auto& registry = ComponentRegistry::Instance();
            for (auto& c : o["components"]) {
                std::string type = c.value("type", std::string());
                const ComponentType* info = registry.Find(type);
                if (!info || !info->make) {
                    Error("unknown component type '" + type + "'");
                    continue;
                }
                auto made = info->make();
                if (c.contains("enabled") && c["enabled"].is_boolean()) made->SetEnabled(c["enabled"].get<bool>());
                Component* added = go->AddComponent(std::move(made));
                pending_.push_back({added, &c, path, source_});
            }
        }
        if (o.contains("set")) {
            auto& registry = ComponentRegistry::Instance();
            for (auto& [type, fields] : o["set"].items()) {
                const ComponentType* info = registry.Find(type);
                Component* target = nullptr;
                if (info)
                    for (auto& c : go->components())
                        if (std::type_index(typeid(*c)) == info->type) target = c.get();
                if (!target) {
                    Error("\"set\" names '" + type + "', which the object does not have");
                    continue;
                }
                pending_.push_back({target, &fields, path, source_});
            }
        }
        if (o.contains("children")) {
            for (auto& child : o["children"]) BuildObject(child, &go->transform(), path);
            where_ = path;
        }
        if (o.contains("active") && o["active"].is_boolean()) go->SetActive(o["active"].get<bool>());
        return go;
    }

    void ReadFields() {
        auto& registry = ComponentRegistry::Instance();
        for (auto& p : pending_) {
            where_ = p.where;
            source_ = p.source;
            const ComponentType* info = registry.Find(std::type_index(typeid(*p.component)));
            for (auto& [key, value] : p.fields->items()) {
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* f = info ? info->FindField(key) : nullptr;
                if (!f) {
                    Error("component " + p.component->typeName() + " has no field '" + key + "'");
                    continue;
                }
                f->read(*p.component, value, *this);
            }
        }
    }

    std::vector<GameObject*> tops_;
    std::vector<std::string> errors_;

private:
    std::string source_;
    std::string where_;
    World& world_;
    std::vector<PendingFields> pending_;
    std::vector<std::unique_ptr<Json>> parts_;  // included files, kept for ReadFields
};

}  // namespace

bool SceneFile::ReadJson(const std::string& resourcePath, nlohmann::json& out, std::string& error) {
    auto file = Resources::Locate(resourcePath, {".json"});
    if (!file) {
        error = resourcePath + ": no such file under " + Resources::Root().string();
        return false;
    }
    std::ifstream in(*file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        out = nlohmann::json::parse(buf.str());
    } catch (const std::exception& e) {
        error = file->string() + ": " + e.what();
        return false;
    }
    if (!out.is_object()) {
        error = file->string() + ": the document is not a JSON object";
        return false;
    }
    return true;
}

SceneFileResult SceneFile::Build(const nlohmann::json& doc, const std::string& source, Scene* scene,
                                 Transform* parent) {
    World& world = World::Current();
    Builder b(source, world);
    world.BeginBatch();
    b.BuildList(doc, scene, parent, 0);
    b.ReadFields();
    world.EndBatch();
    for (auto& e : b.errors_) Debug::LogError(e);
    SceneFileResult r;
    r.ok = b.errors_.empty();
    r.roots = std::move(b.tops_);
    r.errors = std::move(b.errors_);
    return r;
}

}  // namespace engine
