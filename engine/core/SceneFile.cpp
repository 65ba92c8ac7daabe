/*
 * Turns a parsed scene or template document into live objects in the World. The work has two
 * passes: BuildList and BuildObject first create the objects and their components, queuing a
 * PendingFields entry for each set of field values, and ReadFields then fills those fields in, so
 * a reference can name an object that stands later in the file or in another included one. Builder
 * holds the shared state and is also the LoadContext through which the field readers resolve paths
 * and report errors. Bad input is collected as error texts and the build goes on; SceneFile::Build
 * logs them and returns them with the roots.
 */
#include "engine/core/SceneFile.h"

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "engine/core/JsonNumber.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/core/Layers.h"

namespace engine {
namespace {

// Deeper than any scene or template of ours, shallow enough for the builder's recursion.
constexpr int kMaxIncludeDepth = 8;
// Top-level objects count as depth 1, so 64 levels are built and an object on the 65th is left out
// with its children.
constexpr int kMaxObjectDepth = 64;

// A value in an error message: its text when short and flat, else its kind (a deep
// value would also be written out recursively).
std::string Shown(const Json& j) {
    if (j.is_primitive()) {
        // The quotes of a text count too: one of 39 characters dumps to 41 and is shown as its
        // kind.
        std::string text = j.dump();
        if (text.size() <= 40) return text;
    }
    return std::string("a ") + j.type_name();
}

// Ends the batch however the build ends.
class BatchGuard {
public:
    explicit BatchGuard(World& world) : world_(world) { world_.BeginBatch(); }
    ~BatchGuard() { world_.EndBatch(); }
    // A copy would call EndBatch a second time for a single BeginBatch.
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;

private:
    World& world_;
};

// Field values waiting for the second pass. Neither pointer owns anything: the JSON belongs to the
// caller's document or to Builder::parts_, and both must stay alive and unchanged until ReadFields
// is done. The two texts are copies because the builder's own source_ and where_ have moved on by
// then.
struct PendingFields {
    Component* component;
    const Json* fields;
    std::string where;
    std::string source;  // the file the fields come from (a scene or an included part)
};

// One build of one document: call BuildList at depth 0, then ReadFields once. It isn't meant for
// reuse, as the lists of objects, errors and included files are not reset in between.
class Builder : public LoadContext {
public:
    Builder(std::string source, World& world) : source_(std::move(source)), world_(world) {}

    // Looks among this build's top-level objects first, so a file's references prefer its own
    // objects to those of the same name in other scenes. For "Cabin/Door" the slash is at 5:
    // "Cabin" is matched against the tops and "Door" is searched for below it. If that top has no
    // such child the loop goes on, since another top may share the name.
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
    void Error(std::string message) override {
        // Reads as file: object path: component field: message, with the field part left out while
        // field_ is empty. The prefix comes from the current state, so source_, where_ and field_
        // must be up to date before a call.
        errors_.push_back(source_ + ": " + where_ + (field_.empty() ? "" : ": " + field_) + ": " + message);
    }

    // Included parts are built before the document's own objects, so their roots come first in
    // tops_. The same scene and parent are handed down, which puts a part's objects beside those
    // of the file that includes it.
    void BuildList(const Json& doc, Scene* scene, Transform* parent, int depth) {
        // The outermost file counts as included from the start, so a part that names it again is
        // caught as a repeat.
        if (depth == 0) included_.insert(source_);
        // The outer document is depth 0, so a chain of 8 nested includes is built and the ninth is
        // refused. By then source_ is already that ninth part, and the error names it.
        if (depth > kMaxIncludeDepth) return Error("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
        if (doc.contains("include")) {
            const Json& includes = doc["include"];
            if (!includes.is_array()) return Error("\"include\" must be a list of paths");
            for (auto& inc : includes) {
                // Set again for each entry, because building the previous part has left the path
                // of its last object here.
                where_ = "include";
                if (!inc.is_string()) {
                    Error("\"include\" entries are paths, not " + Shown(inc));
                    continue;
                }
                const std::string& partPath = inc.get_ref<const std::string&>();
                // A part comes in once: a repeat (or a part that includes itself) would
                // double its objects, and nested repeats multiply them without end.
                if (!included_.insert(partPath).second) {
                    // The second set keeps this to one message per path, however often it is
                    // repeated.
                    if (repeats_.insert(partPath).second) Error("'" + partPath + "' is included more than once");
                    continue;
                }
                // The fields are read after every object exists: the part must outlive this loop.
                Json& part = *parts_.emplace_back(std::make_unique<Json>());
                std::string err;
                if (!SceneFile::ReadJson(partPath, part, err)) {
                    Error(err);
                    continue;
                }
                // Errors and queued fields inside the part must carry the part's path; the outer
                // one comes back after the recursion.
                std::string outer = std::exchange(source_, partPath);
                BuildList(part, scene, parent, depth + 1);
                source_ = std::move(outer);
            }
        }
        if (!doc.contains("objects")) return;
        const Json& objects = doc["objects"];
        if (!objects.is_array()) return Error("\"objects\" must be a list");
        for (auto& o : objects) {
            if (GameObject* go = BuildObject(o, parent, "", 1)) {
                tops_.push_back(go);
                // With a parent given, as for templates, the objects hang below it and are not
                // assigned to a scene here. They are still listed in tops_ and so returned as
                // roots.
                if (scene && !parent) world_.SetScene(go, scene);
            }
        }
    }

    // A text member into out; false (and an error) when it is there but no text.
    bool Text(const Json& o, const char* key, std::string& out) {
        // A missing member also gives true and leaves out as it was, so callers can preset a
        // default. A caller that must tell missing from present has to check for the key itself.
        if (!o.contains(key)) return true;
        const Json& v = o[key];
        if (!v.is_string()) {
            Error(std::string("\"") + key + "\" must be a text, not " + Shown(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    // Creates one object with its components and, by recursion, its children, but leaves component
    // fields to ReadFields. Returns null when nothing could be made; the entry's children are then
    // skipped as well. Lesser mistakes are reported and the object is kept without the faulty
    // part.
    GameObject* BuildObject(const Json& o, Transform* parent, const std::string& parentPath, int depth) {
        if (!o.is_object()) {
            Error("an object entry must be a JSON object, not " + Shown(o));
            return nullptr;
        }
        if (depth > kMaxObjectDepth) {
            // Reported once per build, since a wide and deep file would otherwise repeat it for
            // each object cut off.
            if (!tooDeep_) Error("objects nested more than " + std::to_string(kMaxObjectDepth) + " deep; the deeper ones are left out");
            tooDeep_ = true;
            return nullptr;
        }
        // A bad name below "Cabin" is thus reported at "Cabin/?".
        where_ = (parentPath.empty() ? "" : parentPath + "/") + "?";  // until it has its name
        std::string name = "GameObject";
        // With a missing or faulty name the default stays and the object is built all the same.
        Text(o, "name", name);
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        where_ = path;
        GameObject* go = nullptr;
        if (o.contains("template")) {
            std::string t;
            // Without a usable template path there is nothing to clone, so the entry is given up
            // rather than built as an empty object.
            if (!Text(o, "template", t)) return nullptr;
            std::string why;
            GameObject* tpl = Resources::LoadTemplate(t, &why);
            if (!tpl) {
                Error(why);
                return nullptr;
            }
            go = world_.Instantiate(*tpl, parent, false);
            // The clone takes the entry's name, which keeps it in step with the path used in error
            // messages.
            go->SetName(name);
        } else {
            go = world_.CreateGameObject(name, parent);
        }
        // Recorded as soon as it exists, so that Undo can find it if a later step throws.
        built_.emplace_back(go);
        // Text alone is true for a missing tag too; without the check a template's tag would be
        // overwritten with an empty one.
        if (std::string tag; o.contains("tag") && Text(o, "tag", tag)) go->SetTag(std::move(tag));
        if (o.contains("layer")) {
            const Json& l = o["layer"];
            // Stays -1 for a value that is neither number nor text and for a number that does not
            // convert to int, so the range check below reports these cases as well.
            int layer = -1;
            if (l.is_number()) layer = JsonNumber<int>(l).value_or(-1);
            else if (l.is_string()) layer = Layers::NameToLayer(l.get_ref<const std::string&>());
            if (layer < 0 || layer >= Layers::Count)
                Error("\"layer\" must be a layer's name or a number 0.." + std::to_string(Layers::Count - 1) +
                      ", not " + Shown(l));
            else
                go->SetLayer(layer);
        }
        Transform& t = go->transform();
        if (o.contains("position")) {
            Vector3 p;
            // The builder passes itself as the context, so whatever the codec reports carries this
            // object's path.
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
            const Json& list = o["components"];
            if (!list.is_array()) Error("\"components\" must be a list, not " + Shown(list));
            // The array test is part of the condition because size() of a JSON object counts its
            // members, and indexing it by number would throw.
            for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
                const Json& c = list[i];
                // The order matters: "type" may be looked up in a const value only once it is
                // known to be an object that has the key.
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    Error("component " + std::to_string(i + 1) + " must be an object with a \"type\" text, not " +
                          (c.is_object() && c.contains("type") ? Shown(c["type"]) : Shown(c)));
                    continue;
                }
                const std::string& type = c["type"].get_ref<const std::string&>();
                const ComponentType* info = registry.Find(type);
                // A type that is registered without a make function cannot be created from a file
                // and is reported like an unknown one.
                if (!info || !info->make) {
                    Error("unknown component type '" + type + "'");
                    continue;
                }
                auto made = info->make();
                // Applied before AddComponent, so the component joins the object already in the
                // state the file asks for.
                if (c.contains("enabled")) {
                    if (c["enabled"].is_boolean()) made->SetEnabled(c["enabled"].get<bool>());
                    else Error(type + ": \"enabled\" must be true or false, not " + Shown(c["enabled"]));
                }
                Component* added = go->AddComponent(std::move(made));
                // The address of c stays valid because neither the document nor a part is changed
                // during the build.
                pending_.push_back({added, &c, path, source_});
            }
        }
        // Comes after "components", so it can reach components of the template as well as those
        // just added. Its fields are queued later and therefore win: a component entry with
        // openable true and a "set" with openable false ends up false.
        if (o.contains("set")) {
            auto& registry = ComponentRegistry::Instance();
            const Json& sets = o["set"];
            if (!sets.is_object()) Error("\"set\" must be an object of component types, not " + Shown(sets));
            for (auto& [type, fields] : sets.items()) {
                // items() also walks arrays and single values, so an input of the wrong kind has
                // to be stopped here after its error.
                if (!sets.is_object()) break;
                if (!fields.is_object()) {
                    Error("\"set\" of '" + type + "' must be an object of fields, not " + Shown(fields));
                    continue;
                }
                const ComponentType* info = registry.Find(type);
                Component* target = nullptr;
                // Compares exact runtime types, so a component of a derived class does not match
                // its base. Of several components of the same type the last one is taken.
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
            const Json& children = o["children"];
            if (!children.is_array()) Error("\"children\" must be a list, not " + Shown(children));
            for (std::size_t i = 0; children.is_array() && i < children.size(); ++i)
                BuildObject(children[i], &go->transform(), path, depth + 1);
            // The children have overwritten where_; errors about "active" belong to this object
            // again.
            where_ = path;
        }
        if (o.contains("active")) {
            if (o["active"].is_boolean()) go->SetActive(o["active"].get<bool>());
            else Error("\"active\" must be true or false, not " + Shown(o["active"]));
        }
        return go;
    }

    // The second pass, to run when all lists are built: by now tops_ is complete and ResolveObject
    // can find any of its objects. Fields are read in the order they were queued, so a later value
    // for the same field replaces an earlier one.
    void ReadFields() {
        auto& registry = ComponentRegistry::Instance();
        for (auto& p : pending_) {
            where_ = p.where;
            source_ = p.source;
            const ComponentType* info = registry.Find(std::type_index(typeid(*p.component)));
            for (auto& [key, value] : p.fields->items()) {
                // For an entry of "components" these two were used when the component was made;
                // they are not fields.
                if (key == "type" || key == "enabled") continue;
                const FieldInfo* f = info ? info->FindField(key) : nullptr;
                if (!f) {
                    Error("component " + p.component->typeName() + " has no field '" + key + "'");
                    continue;
                }
                // A field type's reader of its own may still throw on a value of the wrong kind.
                field_ = p.component->typeName() + "." + key;
                // Caught per field, so one bad value costs that field and the rest are still read.
                try {
                    f->read(*p.component, value, *this);
                } catch (const std::exception& e) {
                    Error(e.what());
                }
                // Left set, it would appear in the errors of fields and components that follow.
                field_.clear();
            }
        }
    }

    // Takes away what this build made (after a failure nothing reports).
    void Undo() {
        // Goes from the newest to the oldest, so children are destroyed before their parents. The
        // handle is checked because an object may already be gone by its turn.
        for (auto it = built_.rbegin(); it != built_.rend(); ++it)
            if (GameObject* go = it->get()) world_.DestroyImmediate(go);
        // Otherwise the result would hand out pointers to destroyed objects.
        tops_.clear();
    }

    std::vector<GameObject*> tops_;
    std::vector<std::string> errors_;

private:
    // The file being worked on: the outer document, a part while its list is built, and in
    // ReadFields the origin of each entry.
    std::string source_;
    std::string where_;
    World& world_;
    std::string field_;  // the component field being read
    std::vector<PendingFields> pending_;
    // Held through pointers so that a part keeps its address when the vector grows; pending_
    // points into these values.
    std::vector<std::unique_ptr<Json>> parts_;  // included files, kept for ReadFields
    std::set<std::string> included_;           // the files whose objects came in
    std::set<std::string> repeats_;            // and those reported as repeated
    std::vector<Handle<GameObject>> built_;    // every object made, children after parents
    bool tooDeep_ = false;
};

}  // namespace

bool SceneFile::ReadJson(const std::string& resourcePath, nlohmann::json& out, std::string& error) {
    auto file = Resources::Locate(resourcePath, {".json"});
    if (!file) {
        error = resourcePath + ": no such file under " + Resources::Root().string();
        return false;
    }
    // A file that cannot be opened leaves the buffer empty, and an empty text does not parse, so
    // that case ends in the catch below too.
    std::ifstream in(*file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        out = nlohmann::json::parse(buf.str());
    } catch (const std::exception& e) {
        error = file->string() + ": " + e.what();
        return false;
    }
    // The callers look up members by key right away, so an array or a bare value is refused here
    // although it is valid JSON.
    if (!out.is_object()) {
        error = file->string() + ": the document is not a JSON object";
        return false;
    }
    return true;
}

// Reported errors do not undo anything: ok is false, yet roots holds what could be built. After an
// exception the roots are empty. The document must outlive the call, but not longer.
SceneFileResult SceneFile::Build(const nlohmann::json& doc, const std::string& source, Scene* scene,
                                 Transform* parent) {
    World& world = World::Current();
    Builder b(source, world);
    {
        // The batch spans both passes and the undo, and closes at the end of this block, before
        // errors are logged and the result is put together.
        BatchGuard batch(world);
        try {
            b.BuildList(doc, scene, parent, 0);
            b.ReadFields();
        } catch (const std::exception& e) {
            // Nothing above throws on bad input; should anything else, the world is put
            // back as it was before the call, with the batch closed.
            b.Error(std::string("cannot build: ") + e.what());
            b.Undo();
        }
    }
    for (auto& e : b.errors_) Debug::LogError(e);
    SceneFileResult r;
    r.ok = b.errors_.empty();
    r.roots = std::move(b.tops_);
    r.errors = std::move(b.errors_);
    return r;
}

}  // namespace engine
