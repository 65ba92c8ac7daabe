#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

struct TextResource {
    std::string path;  // resource path without extension, e.g. "XML/ComplexBehaviors/ExitPlane"
    std::string text;
};

// Read-only data of the game under the assets folder, addressed by path without
// extension ("XML/Scenarios/DM01", "Prefabs/BrimlowRandom", "Sounds/Plane/X").
class Resources {
public:
    // CABINDRILL_ASSETS in the environment, else the build's assets folder.
    static std::filesystem::path Root();
    static void SetRoot(std::filesystem::path root);  // tests

    // The file behind a resource path with one of the extensions (first match in order).
    static std::optional<std::filesystem::path> Locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions);
    // A text resource (.xml, .txt, .json); absent when there is none.
    static std::optional<std::string> LoadText(std::string_view path);
    // Every text resource below a folder (recursively), sorted by path.
    static std::vector<TextResource> LoadAllTexts(std::string_view folder);
    // An object template ("Prefabs/X" -> assets/Prefabs/X.json), loaded once and kept
    // inactive in the world's template store; null (and one log line) when absent or bad,
    // or when it is asked for while it is being built (a template that contains itself,
    // directly or through others) or templates nest too deep. With `why`, the reason
    // goes there instead of the log.
    static GameObject* LoadTemplate(std::string_view path, std::string* why = nullptr);
    // Clones a template; with a parent the clone takes the parent's world placement.
    static GameObject* Instantiate(std::string_view templatePath, GameObject* parent = nullptr);
};

}  // namespace engine
