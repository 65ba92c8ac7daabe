/*
 * Collects stateless helpers for the object hierarchy, colours, angles, vectors, textures and
 * overlay drawing. Name lookups rest on RecursiveSearch: FindTransformPath and PasteTransforms use
 * it, so both act on its first match when a name occurs twice. CopyTransforms and PasteTransforms
 * form a pair that saves and restores local poses by name. The texture builders fill a pixel
 * vector, hand it over with SetPixels and then call Apply. The draw helpers work on the current
 * overlay, whose tint is shared state.
 */
#include "game/common/Utility.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/core/Log.h"
#include "engine/crypto/Md5.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "game/common/Utils.h"

using engine::Color;
using engine::GameObject;
using engine::Mathf;
using engine::Vector3;

// Each transparent constant keeps the RGB of its opaque partner, so blending between the two
// changes alpha alone.
const Color Utility::white{1, 1, 1, 1};
const Color Utility::whiteTransp{1, 1, 1, 0};
const Color Utility::black{0, 0, 0, 1};
const Color Utility::blackTransp{0, 0, 0, 0};

GameObject* Utility::RecursiveSearch(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    auto& children = root->transform().children();
    for (auto* c : children)
        if (c->gameObject().name() == name) return &c->gameObject();
    // From here depth beats breadth: a match at A/X/name is returned before one at B/X/name,
    // because A's whole subtree is searched before B's.
    for (auto* c : children)
        if (GameObject* hit = RecursiveSearch(&c->gameObject(), name)) return hit;
    return nullptr;
}

Color Utility::HexToColor(std::string_view hex) {
    auto channel = [&](std::size_t i) {
        // A missing pair reads as 0, so "FF" gives pure red. The digits must start at index 0,
        // without a prefix: "FF8000" gives 1, 128/255 and 0.
        if (hex.size() < i + 2) return 0.0f;
        char buf[3] = {hex[i], hex[i + 1], 0};
        return float(std::strtol(buf, nullptr, 16)) / 255.0f;
    };
    return {channel(0), channel(2), channel(4), 1.0f};
}

GameObject* Utility::Instantiate(std::string_view templatePath, GameObject* parent) {
    return engine::Resources::Instantiate(templatePath, parent);
}

GameObject* Utility::Instantiate(GameObject* templateObject, GameObject* parent) {
    if (!templateObject) return nullptr;
    auto& world = engine::World::Current();
    if (!parent) return world.Instantiate(*templateObject);
    return world.Instantiate(*templateObject, parent->transform().position(), parent->transform().rotation(),
                             &parent->transform());
}

float Utility::SinTimer(float time, float period, float min, float max) {
    // The sine is shifted from -1..1 to 0..1 and then stretched to min..max. With period 4 and
    // range 0..10, time 0 gives 5, time 1 gives 10 and time 3 gives 0. The period must not be 0.
    return min + (max - min) * (std::sin(2.0f * Mathf::PI * time / period) + 1.0f) / 2.0f;
}

bool Utility::IsBetween(float value, float a, float b) {
    // The bounds may come in either order, and both count as inside.
    return value >= std::min(a, b) && value <= std::max(a, b);
}

std::int64_t Utility::GetTime() {
    using namespace std::chrono;
    // Counts in units of 100 ns, the unit CalcTime expects. This is the wall clock, so a clock
    // adjustment shifts the differences between readings.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

// Ten million ticks make a second: a difference of 25,000,000 gives 2.5. The result is negative
// when to lies before from.
double Utility::CalcTime(std::int64_t from, std::int64_t to) { return double(to - from) / 1e7; }

Color Utility::ColorRGBInt(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }
Color Utility::ColorGrey(int value) { return ColorRGBInt(value, value, value); }

std::string Utility::ColorToHex(Color c) {
    // Clamping first keeps each channel within two hex digits, so six digits and the terminator
    // fit the buffer. Rounding, not truncating, brings a channel read by HexToColor back to the
    // same byte.
    auto byte = [](float v) { return int(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

int Utility::FindChildNumber(GameObject* go) {
    // -1 stands for both a null object and one without a parent.
    if (!go || !go->transform().parent()) return -1;
    return go->transform().GetSiblingIndex();
}

// For a non-negative min the value is not offset by min: range 10..30 with value 10 gives 10 / 20
// = 0.5, not 0. A negative min is added to both value and max: range -10..30 with value 20 gives
// 10 / 20 = 0.5.
float Utility::Proportion(float min, float max, float value) {
    // Kept as the game always computed it (not the usual (v - min) / (max - min)).
    float share = min >= 0.0f ? value / (max - min) : (value + min) / (max + min);
    return Mathf::Clamp01(share);
}

float Utility::LinearCalculator(float value, float maxInt, float zeroDistance) {
    if (value <= maxInt) return 1.0f;
    // Keeps the division below from a zero or negative span; the falloff then becomes a step from
    // 1 to 0 at maxInt. Otherwise it is linear: with maxInt 10 and zeroDistance 30, value 15 gives
    // 0.75.
    if (zeroDistance <= maxInt) return 0.0f;
    return Mathf::Clamp01(1.0f - (value - maxInt) / (zeroDistance - maxInt));
}

void Utility::RecursiveDeepActivation(GameObject* root) {
    if (!root) return;
    // Sets the active flag of every object in the subtree, including those switched off
    // individually, and keeps no record of their former state.
    root->SetActive(true);
    for (auto* c : root->transform().children()) RecursiveDeepActivation(&c->gameObject());
}

float Utility::SignedAngle(engine::Quaternion a, engine::Quaternion b) { return Utils::FloorAngle(a, b); }

float Utility::SignedAngleUP(Vector3 a, Vector3 b) {
    // Heights are dropped, so only the turn about the vertical axis counts. Turning from +z to +x
    // gives -90 here, the opposite sign to SignedAngle, which gives +90 for the same turn.
    Vector3 fa{a.x, 0, a.z}, fb{b.x, 0, b.z};
    float angle = Vector3::Angle(fa, fb);
    return Vector3::Cross(fa, fb).y > 0 ? -angle : angle;
}

float Utility::SignedAngleLEFT(Vector3 a, Vector3 b) {
    float angle = Vector3::Angle(a, b);
    // The angle is the full one between the vectors; only the sign depends on height, negative
    // when a points higher than b.
    return a.y > b.y ? -angle : angle;
}

float Utility::ClampAngle(float angle, float min, float max) {
    // Wrapping comes before clamping, so 350 with limits -30..30 becomes -10 rather than 30. Only
    // one turn is removed, which is enough for inputs from -540 to 540.
    if (angle < -180.0f) angle += 360.0f;
    if (angle > 180.0f) angle -= 360.0f;
    return Mathf::Clamp(angle, min, max);
}

float Utility::ClampAngle360(float angle) {
    angle = std::fmod(angle, 360.0f);
    // fmod keeps the sign of its input, so -450 leaves -90, which becomes 270 here.
    return angle < 0 ? angle + 360.0f : angle;
}

// t is a step length in the units of the values, not a fraction from 0 to 1. Its sign is dropped,
// so a negative t still moves towards the target.
float Utility::FloatInterpolation(float from, float to, float t) { return Mathf::MoveTowards(from, to, std::fabs(t)); }

Vector3 Utility::Vector3Interpolation(Vector3 from, Vector3 to, float t) {
    // Each axis takes its own step of up to t, so the axes can arrive at different times and the
    // path need not be straight: (0, 0, 0) towards (10, 2, 0) with t = 2 gives (2, 2, 0).
    return {FloatInterpolation(from.x, to.x, t), FloatInterpolation(from.y, to.y, t),
            FloatInterpolation(from.z, to.z, t)};
}

void Utility::CopyVector(const std::vector<float>& source, std::vector<float>& destination) {
    // The destination is never resized: surplus source values are dropped, and a longer
    // destination keeps its old tail.
    for (std::size_t i = 0; i < source.size() && i < destination.size(); ++i) destination[i] = source[i];
}

Vector3 Utility::CirclePosition(Vector3 centre, float radius, float arcDegrees, int index, int count) {
    // There are count - 1 gaps, so the first and last positions sit on the ends of the arc: 90
    // degrees and 3 places give -45, 0 and 45, with 0 along +z. A 360 degree arc therefore puts
    // the first and last on the same point.
    float step = count > 1 ? arcDegrees / float(count - 1) : 0.0f;
    float a = (-arcDegrees / 2.0f + step * float(index)) * Mathf::Deg2Rad;
    return centre + Vector3(std::sin(a), 0, std::cos(a)) * radius;
}

float Utility::VectorMid(const std::vector<float>& values) {
    if (values.empty()) return 0.0f;
    float sum = 0;
    // Averages magnitudes, not signed values: -2 and 4 give 3.
    for (float v : values) sum += std::fabs(v);
    return sum / float(values.size());
}

std::string Utility::FindTransformPath(GameObject* root, std::string_view name) {
    GameObject* hit = RecursiveSearch(root, name);
    if (!hit) return {};
    std::string path;
    // Climbs from the match and stops below root, whose name is put in front afterwards, giving
    // "Root/A/Hit". A null root never gets this far, because the search returns null for it.
    for (auto* t = &hit->transform(); t && t != &root->transform(); t = t->parent())
        path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    return root->name() + "/" + path;
}

std::string Utility::FindUpperDifferentTag(GameObject* go, std::string_view tag) {
    // Starts at the parent, so the object's own tag plays no part. The tag passed in comes back
    // when no ancestor differs or the object is null.
    for (auto* t = go ? go->transform().parent() : nullptr; t; t = t->parent())
        if (t->gameObject().tag() != tag) return t->gameObject().tag();
    return std::string(tag);
}

void Utility::ShuffleVector(std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        std::swap(values[i], values[std::size_t(engine::Random::Range(0, int(values.size())))]);
}

void Utility::InitializeVector(std::vector<int>& values) {
    // Fills the existing slots with 0 to size - 1, so the caller sizes the vector first.
    // ShuffleVector can then turn it into a random order of indices.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = int(i);
}

std::vector<Utility::MemTransform> Utility::CopyTransforms(GameObject* root) {
    std::vector<MemTransform> out;
    if (!root) return out;
    root->VisitDepthFirst(true, [&](GameObject& g) {
        // The root is left out, so pasting the list back leaves its own pose alone.
        if (&g != root)
            out.push_back({g.name(), g.transform().localPosition(), g.transform().localRotation()});
        return false;
    });
    return out;
}

void Utility::PasteTransforms(GameObject* root, const std::vector<MemTransform>& list) {
    // Names below root should be unique: entries sharing a name all go to the first match, and the
    // last one stays. Entries without a match are skipped.
    for (auto& m : list)
        if (GameObject* g = RecursiveSearch(root, m.name)) {
            g->transform().SetLocalPosition(m.localPosition);
            g->transform().SetLocalRotation(m.localRotation);
        }
}

Vector3 Utility::VectorClamp(Vector3 v, float min, float max) {
    float m = v.magnitude();
    // A zero vector has no direction to scale, so it is returned as it is even when min is above
    // 0.
    if (m == 0.0f) return v;
    return v.normalized() * Mathf::Clamp(m, min, max);
}

Vector3 Utility::VectorMinMagnitute(Vector3 a, Vector3 b) { return a.sqrMagnitude() < b.sqrMagnitude() ? a : b; }

std::string Utility::GetPath(GameObject* go) {
    std::string path;
    for (auto* t = go ? &go->transform() : nullptr; t; t = t->parent()) path = "/" + t->gameObject().name() + path;
    return path;
}

std::string Utility::Md5Sum(std::string_view text, int length) {
    std::string hex = engine::Md5::Hex(text);
    if (length <= 0) return hex;
    hex.resize(std::size_t(length), '0');
    return hex;
}

void Utility::blendTexture(const engine::TexturePtr& base, const engine::TexturePtr& over) {
    if (!base || !over) return;
    // All blending happens on this copy; base changes only at SetPixels.
    std::vector<Color> pixels = base->GetPixels();
    if (pixels.empty() || over->GetPixels().empty()) return;
    int w = std::min(base->width(), over->width()), h = std::min(base->height(), over->height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row stride is the full width of base, not the overlap width w, or rows would
            // shear when over is narrower.
            Color& b = pixels[std::size_t(y) * std::size_t(base->width()) + std::size_t(x)];
            Color o = over->GetPixel(x, y);
            Color mixed = Color::Lerp(b, o, o.a);
            // Lerp has blended alpha too, so it is replaced by the coverage of both layers: 0.5
            // over 0.5 gives 0.75. b refers into the pixel vector and must be written last, since
            // its old alpha is needed here.
            mixed.a = o.a + b.a * (1 - o.a);
            b = mixed;
        }
    base->SetPixels(std::move(pixels));
    base->Apply();
}

engine::TexturePtr Utility::CreateColouredTexture(int width, int height, Color colour) {
    engine::TexturePtr t = engine::Texture::Create("ColouredTexture", width, height);
    if (!t) return nullptr;
    t->SetPixels(std::vector<Color>(std::size_t(width) * std::size_t(height), colour));
    t->Apply();
    return t;
}

engine::TexturePtr Utility::GenerateGradient(Color start, Color end, GradientType type) {
    constexpr int kSize = 32;
    constexpr float kHalfDiagonal = 22.627417f;  // from the centre (16, 16) to the corner (0, 0)
    engine::TexturePtr t = engine::Texture::Create("Gradient", kSize, kSize);
    std::vector<Color> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Radial distance is measured from pixel (16, 16), so pixel (0, 0) reaches exactly 1
            // while (31, 31) stops at 15/16. The linear form divides by 31 so that the last column
            // is exactly end.
            float share = type == GradientType::Radial
                              ? std::hypot(float(x - kSize / 2), float(y - kSize / 2)) / kHalfDiagonal
                              : float(x) / float(kSize - 1);
            pixels[std::size_t(y * kSize + x)] = Color::Lerp(start, end, share);
        }
    t->SetPixels(std::move(pixels));
    t->Apply();
    return t;
}

void Utility::DrawQuadTexture(const engine::TexturePtr& texture, float x, float y, float size, float alpha,
                              float ratio) {
    engine::Overlay& overlay = engine::Overlay::Current();
    if (alpha != -1) overlay.color.a = alpha;
    float height = size * ratio;
    overlay.DrawTexture({x - size / 2, y - height / 2, size, height}, texture);
}

void Utility::DrawClampedTexture(engine::Rect rect, VerticalClamp vertical, HorizontalClamp horizontal,
                                 const engine::TexturePtr& texture) {
    const engine::Screen& screen = engine::Screen::Current();
    // The far edges are saved before x or y moves, so pushing one side out leaves the opposite one
    // in place: x 100 and width 50 clamped Left becomes x 0 and width 150.
    float top = rect.y + rect.height, right = rect.x + rect.width;
    if (vertical == VerticalClamp::Up || vertical == VerticalClamp::Both) top = float(screen.height);
    if (vertical == VerticalClamp::Down || vertical == VerticalClamp::Both) rect.y = 0;
    if (horizontal == HorizontalClamp::Right || horizontal == HorizontalClamp::Both) right = float(screen.width);
    if (horizontal == HorizontalClamp::Left || horizontal == HorizontalClamp::Both) rect.x = 0;
    rect.width = right - rect.x;
    rect.height = top - rect.y;
    engine::Overlay::Current().DrawTexture(rect, texture);
}

engine::SpritePtr Utility::LoadSprite(std::string_view path) {
    if (engine::Texture::Exists(path)) return engine::Texture::Load(path);
    std::vector<engine::TexturePtr> below = engine::Texture::LoadAll(path);
    // The second entry is required, so a folder holding a single picture counts as a failure and
    // is logged.
    if (below.size() >= 2) return below[1];
    engine::Debug::LogError("No second picture under '" + std::string(path) + "' (" + std::to_string(below.size()) +
                            " there)");
    return nullptr;
}

engine::SpritePtr Utility::LoadSprite(std::string_view path, std::string_view name) {
    if (engine::Texture::Exists(path)) {
        engine::TexturePtr t = engine::Texture::Load(path);
        // A picture at the path under another name is not accepted; the search goes on below the
        // path.
        if (t && t->name() == name) return t;
    }
    for (engine::TexturePtr& t : engine::Texture::LoadAll(path))
        if (t->name() == name) return t;
    engine::Debug::LogError("No picture named '" + std::string(name) + "' at or under '" + std::string(path) + "'");
    return nullptr;
}
