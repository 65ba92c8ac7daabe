#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Shared helpers: descendant search, colours, template cloning, a wave timer, the timed
// value Fader (game/common/Fader.h), and small maths and hierarchy helpers.
class Utility {
public:
    class Fader;

    struct MemTransform {
        std::string name;
        engine::Vector3 localPosition;
        engine::Quaternion localRotation;
    };
    enum class GradientType { Linear = 0, Radial = 1 };
    enum class VerticalClamp { None = 0, Up = 1, Down = 2, Both = 3 };
    enum class HorizontalClamp { None = 0, Left = 1, Right = 2, Both = 3 };
    enum class SystemLanguage { Unknown };

    static const engine::Color white;
    static const engine::Color whiteTransp;
    static const engine::Color black;
    static const engine::Color blackTransp;

    // A direct child of that name first, then each child's subtree in order; never the root.
    static engine::GameObject* RecursiveSearch(engine::GameObject* root, std::string_view name);
    // The first six hex digits, two each for red, green, blue; always opaque.
    static engine::Color HexToColor(std::string_view hex);
    // Clones a template (by resource path, or the template itself); with a parent the
    // clone hangs below it at its world position and rotation.
    static engine::GameObject* Instantiate(std::string_view templatePath, engine::GameObject* parent = nullptr);
    static engine::GameObject* Instantiate(engine::GameObject* templateObject, engine::GameObject* parent = nullptr);
    static float SinTimer(float time, float period, float min, float max);
    static SystemLanguage GetApplicationSystemLanguage() { return SystemLanguage::Unknown; }
    static const char* SystemLanguageName(SystemLanguage) { return "Unknown"; }

    // Helpers kept for scene scripts; nothing in the game depends on them.
    static bool IsBetween(float value, float a, float b);
    static std::int64_t GetTime();
    static double CalcTime(std::int64_t from, std::int64_t to);
    static engine::Color ColorRGBInt(int r, int g, int b);
    static engine::Color ColorGrey(int value);
    static std::string ColorToHex(engine::Color c);
    static int FindChildNumber(engine::GameObject* go);
    static float Proportion(float min, float max, float value);
    static float LinearCalculator(float value, float maxInt, float zeroDistance);
    static void RecursiveDeepActivation(engine::GameObject* root);
    static float SignedAngle(engine::Quaternion a, engine::Quaternion b);
    static float SignedAngleUP(engine::Vector3 a, engine::Vector3 b);
    static float SignedAngleLEFT(engine::Vector3 a, engine::Vector3 b);
    static float ClampAngle(float angle, float min, float max);
    static float ClampAngle360(float angle);
    static float FloatInterpolation(float from, float to, float t);
    static engine::Vector3 Vector3Interpolation(engine::Vector3 from, engine::Vector3 to, float t);
    template <class T>
    static const T& RandomElement(const std::vector<T>& values);
    static void CopyVector(const std::vector<float>& source, std::vector<float>& destination);
    static engine::Vector3 CirclePosition(engine::Vector3 centre, float radius, float arcDegrees, int index,
                                          int count);
    static float VectorMid(const std::vector<float>& values);
    static std::string FindTransformPath(engine::GameObject* root, std::string_view name);
    static std::string FindUpperDifferentTag(engine::GameObject* go, std::string_view tag);
    static void ShuffleVector(std::vector<int>& values);
    static void InitializeVector(std::vector<int>& values);
    static std::vector<MemTransform> CopyTransforms(engine::GameObject* root);
    static void PasteTransforms(engine::GameObject* root, const std::vector<MemTransform>& list);
    static engine::Vector3 VectorClamp(engine::Vector3 v, float min, float max);
    static engine::Vector3 VectorMinMagnitute(engine::Vector3 a, engine::Vector3 b);
    static std::string GetPath(engine::GameObject* go);
    // MD5 of the UTF-8 text as lower-case hex, cut or zero-padded to length (0 means 32).
    static std::string Md5Sum(std::string_view text, int length = 0);

    // Pictures made in code, and drawn over the frame (engine::Overlay) for the frame in
    // which they are called; screen points and rectangles in pixels from the bottom left.
    // Lays `over` onto `base` by over's alpha where both have pixels, and applies base.
    static void blendTexture(const engine::TexturePtr& base, const engine::TexturePtr& over);
    static engine::TexturePtr CreateColouredTexture(int width, int height, engine::Color colour);
    // 32 x 32: start at the left edge to end at the right one, or at the centre to end at
    // the corners.
    static engine::TexturePtr GenerateGradient(engine::Color start, engine::Color end, GradientType type);
    // A quad `size` wide and size x ratio high centred on (x, y); an alpha other than -1
    // becomes the overlay tint's for this draw and those after it in the frame.
    static void DrawQuadTexture(const engine::TexturePtr& texture, float x, float y, float size, float alpha,
                                float ratio);
    // The rectangle with the named sides pushed out to the screen's edges.
    static void DrawClampedTexture(engine::Rect rect, VerticalClamp vertical, HorizontalClamp horizontal,
                                   const engine::TexturePtr& texture);
    // The picture at the path (a picture and its sprite are one here), else the second
    // picture below the folder of that path; the second form, the one of that name at the
    // path or below it. Null and an error line when there is none.
    static engine::SpritePtr LoadSprite(std::string_view path);
    static engine::SpritePtr LoadSprite(std::string_view path, std::string_view name);
};

#include "engine/core/Random.h"
template <class T>
const T& Utility::RandomElement(const std::vector<T>& values) {
    return values[std::size_t(engine::Random::Range(0, int(values.size())))];
}
