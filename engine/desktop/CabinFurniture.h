#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/desktop/Mat4.h"
#include "engine/desktop/PrimitiveGeometry.h"

namespace engine {

namespace furniture_colours {
// Colours of what the scenes do not colour: seat frames and handles, window panes (lit
// by the sky behind them), galley panels, engines, the lights' glow, runway and sea,
// belt webbing and buckles, the lower fuselage.
inline constexpr Color kFrame{0.24f, 0.25f, 0.27f, 1};
inline constexpr Color kPane{0.66f, 0.78f, 0.90f, 1};
inline constexpr Color kGalley{0.80f, 0.79f, 0.75f, 1};
inline constexpr Color kEngine{0.84f, 0.85f, 0.86f, 1};
inline constexpr Color kPathLight{0.72f, 1.0f, 0.80f, 1};
inline constexpr Color kExitSign{0.25f, 1.0f, 0.40f, 1};
inline constexpr Color kAsphalt{0.25f, 0.26f, 0.27f, 1};
inline constexpr Color kMarking{0.92f, 0.92f, 0.88f, 1};
inline constexpr Color kWaveCrest{0.55f, 0.68f, 0.78f, 1};
inline constexpr Color kSea{0.10f, 0.32f, 0.38f, 1};
inline constexpr Color kWebbing{0.40f, 0.42f, 0.46f, 1};
inline constexpr Color kBuckle{0.78f, 0.79f, 0.80f, 1};
inline constexpr Color kHull{0.86f, 0.86f, 0.84f, 1};
}  // namespace furniture_colours

class GameObject;
class Renderer;
class World;
struct Drawable;
struct MaterialLook;

// A shape made once and drawn as is at its object's place: the furniture's parts merged
// per colour, so that a cabin of them costs a handful of draw calls.
struct StaticMesh {
    MeshGeometry geometry;
    MeshParts parts;  // of `geometry`, for the occlusion buffer
    Vector3 center;  // of its bounding sphere, in its own space
    float radius = 0;
    // Its faces by where they lie, each chunk's one after the other in the index list
    // (where each starts, and the end), so that of a seat block half hidden behind the row
    // in front only the chunks that show are drawn. Empty for a mesh of one chunk.
    struct Chunk {
        Vector3 center;
        float radius = 0;
    };
    std::vector<Chunk> chunks;
    std::vector<int> chunkStarts;
};
using StaticMeshPtr = std::shared_ptr<const StaticMesh>;

// The window's view of a cabin built of boxes: the seat blocks, their backs, the overhead
// bins, walls, bulkheads, doors, slides, wings, a level's engines and the ground,
// recognised by the names the cabin scenes give them, are drawn as seats with cushions
// and armrests, bins whose doors open once their bag is taken, walls with windows and
// doorways, galleys, doors that swing out, slides and rafts that inflate, wings over the
// lower fuselage with engines (under them, or on the tail of a small aircraft) where the
// scene's engine hazards are, unless the level has its own, drawn as nacelles; floor-path
// lights and exit signs, and the ground as runway or sea; and a belt on every seat whose
// occupant has it fastened, fitted to their hips.
// It only reads the scene (names, transforms, animator states) and what the window hints
// tell: the simulation never sees any of it.
class CabinFurniture {
public:
    // The drawables that stand for `r`, drawn at `world`, appended to `out`. False when
    // `r` is nothing it knows (drawn as its plain shape then); when true, `replaces` says
    // whether they replace the plain shape or come on top of it.
    bool Add(Renderer& r, const MaterialLook& look, const Mat4& world, std::vector<Drawable>& out, bool& replaces);
    // Forgets what it knew of objects that are gone, and reads this frame's hints: the
    // emergency lighting, whether the ground is water, the fastened belts.
    void Observe(const World& world);
    // The belts fastened on seats, each fitted to the hips of whoever wears it, appended
    // to `out`.
    void AddBelts(std::vector<Drawable>& out) const;

private:
    enum class Kind { None, Seats, SeatBacks, Stowed, Bin, Wall, Bulkhead, Floor, Door, Hatch, Slide, Wing, Engine, Ground };
    struct Part {
        StaticMeshPtr mesh;
        Color color;
        bool unlit = false;
        // A door's or bin door's swing: `turn` degrees about `axis` through `pivot` when
        // fully open, its geometry given from the pivot.
        Vector3 pivot{};
        Vector3 axis = Vector3::up();
        float turn = 0;
        bool emergency = false;  // glows with the emergency lighting, dark without it
    };
    struct Known {
        Handle<GameObject> object;
        Kind kind = Kind::None;
        std::vector<Part> parts;
        bool bagSeen = false;  // a bin's
        bool water = false;    // the ground's: drawn as the sea
    };
    Known Recognise(Renderer& r, const MaterialLook& look);
    StaticMeshPtr Shared(const std::string& key, MeshGeometry geometry);

    std::unordered_map<const Renderer*, Known> known_;
    std::map<std::string, StaticMeshPtr> shared_;
    float emergencyLighting_ = 1;
    bool water_ = false;
    struct Belt {
        Mat4 model;
        float scale = 1;
    };
    std::vector<Belt> belts_;
    StaticMeshPtr belt_, buckle_;
};

// The bounding sphere of a geometry, in its own space.
StaticMeshPtr MakeStaticMesh(MeshGeometry geometry);

}  // namespace engine
