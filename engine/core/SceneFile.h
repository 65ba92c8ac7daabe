#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class GameObject;
class Scene;
class Transform;

// Builds objects from a scene or template file:
//   { "objects": [ { "name": "1L", "tag": "Exit", "layer": "Exit", "active": true,
//                    "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//                    "template": "Prefabs/Seat",           (optional: start from a clone)
//                    "components": [ { "type": "Door", "isFloorLevel": true } ],
//                    "set": { "Door": { "openable": false } }, (fields of template components)
//                    "children": [ ... ] } ],
//     "include": [ "Scenes/Parts/A320Cabin" ] }    (object lists of other files)
// Positions and rotations are local (Euler degrees). References are object paths from
// the file's top-level objects. Creation steps run after every object and field exists.
struct SceneFileResult {
    bool ok = false;
    std::vector<GameObject*> roots;
    std::vector<std::string> errors;  // each names the file and the object
};

class SceneFile {
public:
    // Reads and parses a file of the assets folder ("Scenes/AirbusA320" -> Scenes/AirbusA320.json).
    static bool ReadJson(const std::string& resourcePath, nlohmann::json& out, std::string& error);
    // Builds the objects into a scene, or below a parent (templates).
    static SceneFileResult Build(const nlohmann::json& doc, const std::string& source, Scene* scene,
                                 Transform* parent);
};

}  // namespace engine
