#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

// The aircraft coming to rest on the place scene of a generated mission. The aircraft
// never moves: the ground plane "GroundPlane" (with "TerrainAttachedObjects") rises
// towards it. Gears collapse, engines and gears deform on land, the aircraft settles on
// water until the water is just below the cabin floor, and broken parts move away from
// the fuselage with debris at two overwing exits.
class PlaneAnimator : public engine::Component {
public:
    static engine::Handle<PlaneAnimator> instance;
    // The animation runs; shared by the class.
    static bool simulationStarted;

    // Once the place scene is in: gears, reference objects and fog.
    void Init();
    static void StartAnimation() { simulationStarted = true; }
    // Stops the animation where it is.
    void CompleteStop() { simulationStarted = false; }
    void RetractGears(bool immediate, float delay) { StartCoroutine(MoveGears(-1, immediate, delay)); }
    void DeployGears(bool immediate, float delay) { StartCoroutine(MoveGears(1, immediate, delay)); }
    // Starts the gear collapse on the single instance.
    static void BreakGear();

    float yOffset = 0.0f;  // settling: 0 as placed, 1 settled
    engine::Handle<engine::GameObject> fuselageBottomLevel, floorLevel, leftEngineBottomLevel, rightEngineBottomLevel,
        headBottomLevel, tailBottomLevel, leftWingBottomLevel, rightWingBottomLevel, rightRearGear, leftRearGear,
        noseGear, groundPlane;
    engine::Vector3 leftEngineStartPos, rightEngineStartPos;
    float minFogDistance = 0.0f, maxFogDistance = 0.0f;
    bool gearsBroken = false;
    bool initialized = false;
    int lastGearDirection = 1;  // 1 down, -1 up
    bool inGearDeploy = false;
    engine::Handle<engine::GameObject> scrapL, scrapR;
    bool damagesApplied = false;
    // Debris is made once per broken wing, even after the mission has removed it.
    bool scrapLTriggered = false;
    bool scrapRTriggered = false;

protected:
    void Awake() override { instance = this; }
    void Update() override;

private:
    engine::Routine MoveGears(int direction, bool immediate, float delay);
    engine::Routine Collapse();
    engine::Routine GearFailure();
    engine::Routine DamageSequence();
    void DeformEngines(float e);
    void DeformGears(float s);
    void DropDebris(engine::Handle<engine::GameObject>& scrap, bool& triggered, const char* exitName);
};
