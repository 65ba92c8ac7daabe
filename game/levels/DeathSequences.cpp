// The death sequence of each fatal cause, built from a few shared steps. Each shows the
// death, fades the screen out, rewinds the level or undoes the mistake in place, and ends
// by starting the resume.
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/Fire.h"
#include "game/effects/ShakeCamera.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/DunmereLevelScript.h"
#include "game/runtime/UserPassenger.h"

using engine::Vector3;
using engine::WaitForSeconds;
using C = FatalErrorCause;

namespace {

// Path through the player's skeleton to the bag in the right hand, looked up by name; a renamed
// bone makes the lookup fail and the bag is then left as it is.
constexpr const char* kHandBagPath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/"
    "Bip001 R Forearm/Bip001 R Hand/LuggageHorizontal";
constexpr const char* kLifeVestPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/LifeVest";

// Left and right cover the four cabin sections only; the wing zones have their own test, so the
// three groups don't overlap.
bool IsLeftAisle(Aisle::AisleName n) {
    using A = Aisle::AisleName;
    return n == A::From1To2L || n == A::From2To3L || n == A::From3To4L || n == A::From4To5L;
}
bool IsRightAisle(Aisle::AisleName n) {
    using A = Aisle::AisleName;
    return n == A::From1To2R || n == A::From2To3R || n == A::From3To4R || n == A::From4To5R;
}
bool IsWings(Aisle::AisleName n) { return n == Aisle::AisleName::WingsTo1 || n == Aisle::AisleName::WingsTo2; }

int LevelNumber() {
    auto* script = SimulationManager::simulationManagerInstance.As<DunmereLevelScript>().get();
    // 0 stands for no Dunmere level script and matches none of the level cases below.
    return script ? script->LevelNumber() : 0;
}

}  // namespace

// --- shared steps

void DunmereErrorManager::Shake(float intensity) {
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(intensity);
}

// With no source or no clip the step is silent, and the sequence keeps its timing.
void DunmereErrorManager::Sound(const engine::AudioClipRef& clip) {
    if (engine::AudioSource* source = audioSource.get(); source && clip) source->PlayOneShot(clip, 1.0f);
}

void DunmereErrorManager::Trigger(const char* name) {
    if (engine::Animator* a = userAnimator.get()) a->SetTrigger(name);
}

void DunmereErrorManager::SetBool(const char* name, bool on) {
    if (engine::Animator* a = userAnimator.get()) a->SetBool(name, on);
}

// Jumps straight to the state instead of asking through a trigger, which is how the sequences drop
// the death pose while the screen is dark.
void DunmereErrorManager::PlayState(const char* state) {
    if (engine::Animator* a = userAnimator.get()) a->Play(state, 0, 0.0f);
}

engine::Routine DunmereErrorManager::FadeOut() {
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1.0f);
    // The wait matches the fade's length, so callers can move the player and swap poses once this
    // returns without it being seen. It runs even when there is no fader, which keeps the timing
    // the same.
    co_await WaitForSeconds(1.0f);
}

void DunmereErrorManager::GoreUp() {
    goreFader->Reset(0.5f);
    goreFader->StartFadeUp(1);
}

void DunmereErrorManager::GoreDown() {
    goreFader->Reset(0.5f);
    goreFader->StartFadeDown(1);
}

// Puts a burning prefab at the player's position, unrotated, and keeps it in myFire so that
// RemoveFire can take it away after the fade. Each call needs its RemoveFire, since a second fire
// would overwrite the handle to the first.
void DunmereErrorManager::FireAtPlayer() {
    engine::GameObject* user = userGO.get();
    engine::GameObject* fire = engine::Resources::Instantiate("Prefabs/GameOverFire");
    if (!fire) return;
    if (user) fire->transform().SetPositionAndRotation(user->transform().position(), engine::Quaternion::identity());
    if (Fire* f = fire->GetComponentInChildren<Fire>()) f->SetActive(true);
    myFire = fire;
}

void DunmereErrorManager::RemoveFire() {
    if (engine::GameObject* fire = myFire.get()) world().Destroy(fire);
    myFire = nullptr;
}

// Polls every 0.1 s until the animator reaches its standing idle, clearing the crouch on each
// pass, so that a death trigger fired next starts from a standing pose. Once kStandingWaitLimit is
// used up, the idle is forced.
engine::Routine DunmereErrorManager::WaitUntilStanding() {
    engine::Animator* a = userAnimator.get();
    float waited = 0.0f;
    while (a && !a->GetCurrentAnimatorStateInfo(0).IsName("Idle")) {
        if (waited >= kStandingWaitLimit) {
            // A pose that never leads back to the standing idle must not hold the level.
            a->Play("Idle", 0, 0.0f);
            break;
        }
        a->SetBool("BentDown", false);
        co_await WaitForSeconds(0.1f);
        waited += 0.1f;
        // The animator may be gone after a wait, so it is resolved again; null ends the loop.
        a = userAnimator.get();
    }
}

// Waits with a sound part of the way through, where `at` must not exceed `total`. The drowning
// call (2.2, 8.0, 3.0) plays its clip at 2.2 s and waits another 5.8 s; when not fearful it waits
// a silent 3 s instead.
engine::Routine DunmereErrorManager::SoundPartWay(float at, const engine::AudioClipRef& clip, float total,
                                                   float otherwise) {
    if (!fearful) {
        co_await WaitForSeconds(otherwise);
        co_return;
    }
    co_await WaitForSeconds(at);
    Sound(clip);
    co_await WaitForSeconds(total - at);
}

void DunmereErrorManager::Rewind(FatalErrorCause cause) {
    // Only a simulation manager of the Dunmere kind can rewind; with another kind the call does
    // nothing and the sequence still goes on to its resume.
    if (auto* sm = SimulationManager::simulationManagerInstance.As<SimulationManagerForDunmere>().get())
        sm->BackInTime(cause);
}

// Starts the reset as a coroutine of its own and returns without waiting for it, so it belongs at
// the very end of a sequence, after the player, pose and flags are restored.
void DunmereErrorManager::Resume() { StartCoroutine(ResetSimulator()); }

void DunmereErrorManager::MovePlayerTo(engine::GameObject* place, bool withRotation) {
    engine::GameObject* user = userGO.get();
    if (!user || !place) return;
    if (withRotation) user->transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
    else user->transform().SetPosition(place->transform().position());
}

// Finds a named marker directly under the exit the player chose. No chosen exit, or no such object
// or marker, gives null, which MovePlayerTo takes as leave the player where they are.
engine::GameObject* DunmereErrorManager::ExitChild(const char* child) {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* exit = up && !up->chosenExit.empty() ? world().Find(up->chosenExit) : nullptr;
    engine::Transform* t = exit ? exit->transform().FindDirectChild(child) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// --- shared shapes

engine::Routine DunmereErrorManager::SeatBeltSequence(FatalErrorCause cause, bool turbulenceFirst) {
    // The turbulence variant leads in with its own clip for 1.3 s; the other one shakes for only
    // 0.5 s before the hit.
    if (turbulenceFirst) {
        if (engine::AudioSource* source = audioSource.get()) {
            source->SetClip(turbulence);
            source->SetVolume(1.0f);
            source->Play();
        }
        Shake(fearful ? 0.5f : 0.1f);
        co_await WaitForSeconds(1.3f);
    } else {
        Shake(fearful ? 0.5f : 0.1f);
        co_await WaitForSeconds(0.5f);
    }
    if (fearful) Sound(bodyHit);
    Sound(bump);
    Trigger("DMOBump");
    if (fearful) {
        Shake(1.5f);
        // The heartbeats end 1.5 s after the hit, whatever the frame steps made of 0.35 s.
        const double hit = engine::Time::timeAsDouble();
        co_await WaitForSeconds(0.35f);
        const float hitTime = float(engine::Time::timeAsDouble() - hit);
        GoreUp();
        Sound(heartBeats);
        // The heartbeat wait is shortened by the time really spent in the wait before it: if that
        // took 0.37 s, 1.13 s remain.
        co_await WaitForSeconds(1.5f - hitTime);
        Shake(0.05f);
        co_await WaitForSeconds(2.0f);
        Shake(0.0f);
        co_await FadeOut();
        GoreDown();
    } else {
        Shake(0.0f);
        co_await FadeOut();
    }
    // From here on the screen is dark. Explosions are reset and the level rewound first, then the
    // brace flag and the animator's bool are cleared together so that they agree when play resumes
    // in the seated pose.
    if (ExplosionManager* explosionManager = ExplosionManager::instance.get()) explosionManager->Reset();
    Rewind(cause);
    if (UserPassenger* up = userPassenger.get()) up->isBracing = false;
    SetBool("Brace", false);
    PlayState("IdleSeatedStill");
    Resume();
}

// Shared by the missing mask and the smoke deaths. Only the mask rewinds the level, and its cause
// is fixed below, so another caller passing `rewind` would also rewind as NoOxygenMask.
engine::Routine DunmereErrorManager::SuffocationSequence(const char* trigger, float wait, bool rewind) {
    Shake(0.02f);
    co_await WaitForSeconds(0.2f);
    Trigger(trigger);
    if (fearful) Sound(suffocation);
    co_await WaitForSeconds(wait);
    co_await FadeOut();
    Shake(0.0f);
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    if (rewind) Rewind(C::NoOxygenMask);
    Resume();
}

engine::Routine DunmereErrorManager::BurnOnTheAisle(bool alignWithAisle, FatalErrorCause cause) {
    engine::GameObject* user = userGO.get();
    // Taken before any animation plays, because the death animation can shift the player and the
    // position is put back after the fade.
    const Vector3 beforeKOPosition = user ? user->transform().position() : Vector3();
    Shake(0.02f);
    SetBool("BentDown", false);
    if (fearful) {
        Sound(explosion);
        co_await WaitForSeconds(1.0f);
    }
    // The fire animation is triggered only from standing; a crouching player is brought up first.
    co_await WaitUntilStanding();
    Trigger("DMOFire");
    FireAtPlayer();
    if (fearful) Sound(painScream);
    co_await WaitForSeconds(2.0f);
    co_await FadeOut();
    RemoveFire();
    Shake(0.0f);
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    UserPassenger* up = userPassenger.get();
    // Only the animator's bool was cleared above, so isBentDown still tells the posture before the
    // death, and a crouching player resumes crouched.
    if (up && up->isBentDown) {
        SetBool("BentDown", true);
        co_await WaitForSeconds(0.1f);
    }
    if (alignWithAisle) {
        if ((user = userGO.get())) user->transform().SetPosition(beforeKOPosition);
        co_await WaitForSeconds(0.1f);
        const char* place = nullptr;
        if ((up = userPassenger.get())) {
            // True if one of the zones the player is in passes the test. The player can be in
            // several at once, so the order of the tests below decides: left, then right, then
            // wings.
            auto any = [&](bool (*test)(Aisle::AisleName)) {
                for (auto& zone : up->currentAisles)
                    if (zone && test(zone->aisleName)) return true;
                return false;
            };
            // One zone object stands for its whole side, as only its x is used. In none of these
            // zones, place stays null and the player stays at the saved position.
            if (any(IsLeftAisle)) place = "From3To4L";
            else if (any(IsRightAisle)) place = "From3To4R";
            else if (any(IsWings)) place = "WingsTo1";
        }
        // Across onto the aisle line, keeping height and place along the cabin.
        engine::GameObject* line = place ? world().Find(place) : nullptr;
        // For example, a player at (2, 4, 10) with a line at x = 1 ends at (1, 4, 10).
        if (line && (user = userGO.get()))
            user->transform().SetPosition(Vector3(line->transform().position().x, beforeKOPosition.y, beforeKOPosition.z));
    }
    Rewind(cause);
    Resume();
}

engine::Routine DunmereErrorManager::DrownSequence(float upValue, float riseWait, bool drownTrigger,
                                                    engine::Handle<Door> door) {
    // The water deaths undo the mistake in place and don't rewind. With a door the player is put
    // back inside it and the door closes; with an empty handle both steps are skipped and the
    // player isn't moved.
    if (DrownEffect* effect = DrownEffect::instance.get()) {
        effect->upValue = upValue;
        effect->Play();
    }
    co_await WaitForSeconds(1.0f);
    Shake(0.08f);
    co_await WaitForSeconds(riseWait);
    // Without the trigger the animator is left alone for the whole sequence, so a seated player
    // isn't switched to the standing idle afterwards.
    if (drownTrigger) Trigger("DMODrown");
    // For WaterDoor this makes 1 + 0.5 + 8 = 9.5 s from the start of the water to the fade when
    // fearful, and 4.5 s otherwise.
    co_await SoundPartWay(2.2f, drown, 8.0f, 3.0f);
    co_await FadeOut();
    // The door closes and the water is reset after the fade, so neither is seen.
    if (Door* d = door.get()) d->StartClosingFloorLevel();
    if (DrownEffect* effect = DrownEffect::instance.get()) effect->Reset();
    Shake(0.0f);
    if (drownTrigger) PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    // The door is resolved again because it may have been destroyed during the wait.
    if (Door* d = door.get())
        if (engine::Transform* inside = d->transform().FindDirectChild("InsideRespawnPlace"))
            MovePlayerTo(&inside->gameObject());
    Resume();
}

// The player is put at the chosen exit's outside marker before the level is rewound. The gore
// overlay is raised and lowered under the same condition, so it doesn't stay on screen.
engine::Routine DunmereErrorManager::FallSequence(FatalErrorCause cause) {
    Shake(0.08f);
    Trigger("DMOSlip");
    co_await WaitForSeconds(1.0f);
    if (fearful) {
        GoreUp();
        Sound(bodyHit);
        co_await WaitForSeconds(1.0f);
        Shake(0.05f);
    }
    co_await FadeOut();
    if (fearful) GoreDown();
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    MovePlayerTo(ExitChild("OutsideRespawnPlace"));
    Shake(0.0f);
    Rewind(cause);
    Resume();
}

// Burns a player who is at a seat, either from a fire in the cabin or from one let in by a door.
// The door case has a longer lead-in and lights the fire 0.5 s before the death animation; in the
// cabin case both start together.
engine::Routine DunmereErrorManager::BurnSeated(bool fromDoor, FatalErrorCause cause) {
    if (fromDoor) {
        co_await WaitForSeconds(1.0f);
        Shake(0.02f);
        co_await WaitForSeconds(1.0f);
        if (fearful) {
            Sound(explosion);
            co_await WaitForSeconds(0.2f);
        }
        FireAtPlayer();
        co_await WaitForSeconds(0.5f);
    } else {
        Shake(0.02f);
        co_await WaitForSeconds(0.2f);
        if (fearful) {
            Sound(explosion);
            co_await WaitForSeconds(1.0f);
        }
    }
    // The state is entered by name with a 0.2 s blend, so no trigger has to be set up for it.
    if (engine::Animator* a = userAnimator.get()) a->CrossFade("DunmereSpecific.DeathFireSeated", 0.2f, 0);
    if (!fromDoor) FireAtPlayer();
    if (fearful) Sound(painScream);
    co_await WaitForSeconds(2.5f);
    co_await FadeOut();
    RemoveFire();
    Shake(0.0f);
    UserPassenger* up = userPassenger.get();
    // The resting pose follows where the player was: in the seat or on the seat block.
    PlayState(up && up->isSeated ? "IdleSeatedStill" : "IdleOnSeatBlockStill");
    co_await WaitForSeconds(0.2f);
    Rewind(cause);
    // Puts the thrown hatch back in its frame. The body goes so that physics no longer moves it,
    // the obstacle so that it no longer blocks navigation, and then the closed pose is written
    // relative to its parent.
    if (fromDoor) {
        Door* door = openedDoor.get();
        if (engine::GameObject* hatch = door ? door->doorModel.get() : nullptr) {
            // The thrown hatch got a body and an obstacle; one never thrown has neither.
            if (auto* body = hatch->GetComponent<engine::Rigidbody>()) world().Destroy(body);
            if (auto* obstacle = hatch->GetComponent<engine::NavMeshObstacle>()) world().Destroy(obstacle);
            Vector3 position(1.81f, 4.74f, 2.41f), rotation(0, 270, 0);
            // Level 5 has a hatch on each side and picks the mirrored pose from the door's name:
            // one containing "Left" gets x = -0.97, others 0.97. The remaining levels share the
            // single pose above.
            if (LevelNumber() == 5) {
                bool left = door->gameObject().name().find("Left") != std::string::npos;
                position = left ? Vector3(-0.97f, 2.31f, 1.68f) : Vector3(0.97f, 2.31f, 1.68f);
                rotation = left ? Vector3(-90, 0, 0) : Vector3(-90, 0, -180);
            }
            hatch->transform().SetLocalPosition(position);
            hatch->transform().SetLocalEulerAngles(rotation);
        }
        // The flag is cleared even if the door has no hatch model.
        if (door) door->open = false;
    }
    Resume();
}

// --- the sequences

engine::Routine DunmereErrorManager::NoSeatBeltGameOver() { return SeatBeltSequence(C::NoSeatBelt, true); }
engine::Routine DunmereErrorManager::NoSeatBeltLandingGameOver() { return SeatBeltSequence(C::NoSeatBeltLanding, true); }
engine::Routine DunmereErrorManager::NoSeatBeltTakeOffGameOver() { return SeatBeltSequence(C::NoSeatBeltTakeOff, true); }
engine::Routine DunmereErrorManager::NoSeatBeltTaxiGameOver() { return SeatBeltSequence(C::NoSeatBeltTaxi, true); }
// Bracing is the one seat case without the turbulence lead-in.
engine::Routine DunmereErrorManager::NoBraceGameOver() { return SeatBeltSequence(C::NoBrace, false); }
engine::Routine DunmereErrorManager::NoOxygenMaskGameOver() { return SuffocationSequence("DMOBump", 1.5f, true); }
engine::Routine DunmereErrorManager::SmokeGameOver() { return SuffocationSequence("DMOSmoke", 2.0f, false); }
engine::Routine DunmereErrorManager::BurstOnAisle() { return BurnOnTheAisle(true, C::BurstOnAisle); }
engine::Routine DunmereErrorManager::BurstBecauseOfLuggager() { return BurnOnTheAisle(false, C::BurstBecauseOfLuggager); }
engine::Routine DunmereErrorManager::BurstOnSeats() { return BurnSeated(false, C::BurstOnSeats); }
engine::Routine DunmereErrorManager::FireDoor() { return BurnSeated(true, C::FireDoor); }
// The empty handle means no door is involved, so nothing is closed and the player stays put.
engine::Routine DunmereErrorManager::WaterOnSeats() { return DrownSequence(2.0f, 1.5f, false, {}); }
engine::Routine DunmereErrorManager::WaterInAisle() { return DrownSequence(2.5f, 1.5f, true, {}); }
engine::Routine DunmereErrorManager::WaterDoor() { return DrownSequence(2.0f, 0.5f, true, openedDoor); }
engine::Routine DunmereErrorManager::FallFromWings() { return FallSequence(C::FallFromWings); }
engine::Routine DunmereErrorManager::FallFromWingsWrongPlace() { return FallSequence(C::FallFromWingsWrongPlace); }

engine::Routine DunmereErrorManager::LongSmokeGameOver() {
    Shake(0.02f);
    // As in the aisle fire, the player must stand before the smoke animation; the crouch is
    // restored below from isBentDown.
    co_await WaitUntilStanding();
    Trigger("DMOSmoke");
    if (fearful) Sound(suffocation);
    co_await WaitForSeconds(2.0f);
    co_await FadeOut();
    Shake(0.0f);
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    if (UserPassenger* up = userPassenger.get(); up && up->isBentDown) {
        SetBool("BentDown", true);
        co_await WaitForSeconds(0.1f);
    }
    Rewind(C::LongInsideSmoke);
    Resume();
}

engine::Routine DunmereErrorManager::HurtInUnsafeArea() {
    Shake(0.08f);
    if (fearful) {
        Sound(explosion);
        co_await WaitForSeconds(1.0f);
        GoreUp();
        Sound(bodyHit);
    }
    // Uses the fire animation without creating a fire, so there is none to remove afterwards.
    Trigger("DMOFire");
    co_await WaitForSeconds(2.0f);
    co_await FadeOut();
    if (fearful) GoreDown();
    Shake(0.0f);
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    Rewind(C::HurtInUnsafeArea);
    Resume();
}

engine::Routine DunmereErrorManager::WaterSlip() {
    Shake(0.08f);
    Trigger("DMOSlip");
    // The splash comes 1.5 s into a 7.5 s wait; when not fearful the wait is 2 s without it.
    co_await SoundPartWay(1.5f, splash, 7.5f, 2.0f);
    co_await FadeOut();
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    // There is no rewind here: the slip is undone by putting the player back at the exit's outside
    // marker.
    MovePlayerTo(ExitChild("OutsideRespawnPlace"));
    Shake(0.0f);
    Resume();
}

engine::Routine DunmereErrorManager::DebrisDoor() {
    auto* script = SimulationManager::simulationManagerInstance.As<DunmereLevelScript>().get();
    engine::GameObject* debris = script ? script->DebrisObject() : nullptr;
    engine::Animator* scrap = debris ? debris->GetComponent<engine::Animator>() : nullptr;
    co_await WaitForSeconds(1.0f);
    // This bool drives the debris animation and is cleared again after the fade, so the debris is
    // back at rest when play resumes.
    if (scrap) scrap->SetBool("Scrap", true);
    Shake(0.08f);
    co_await WaitForSeconds(0.5f);
    if (fearful) {
        Sound(bodyHit);
        co_await WaitForSeconds(0.5f);
        GoreUp();
        co_await WaitForSeconds(0.5f);
        Sound(painScream);
    }
    Trigger("DMOSmoke");
    co_await WaitForSeconds(1.2f);
    co_await FadeOut();
    if (fearful) GoreDown();
    if (debris && (scrap = debris->GetComponent<engine::Animator>())) scrap->SetBool("Scrap", false);
    Door* door = openedDoor.get();
    if (door) door->StartClosingFloorLevel();
    Shake(0.0f);
    PlayState("Idle");
    co_await WaitForSeconds(0.1f);
    // The player also takes the marker's rotation here, unlike in the water case, which keeps the
    // old facing.
    if ((door = openedDoor.get()))
        if (engine::Transform* inside = door->transform().FindDirectChild("InsideRespawnPlace"))
            MovePlayerTo(&inside->gameObject(), true);
    Resume();
}

engine::Routine DunmereErrorManager::KeepLuggageGameOver() {
    // No death is acted out: the screen fades at once and everything below tidies up in the dark,
    // taking the bag from the player and putting it back on the shelf.
    co_await FadeOut();
    if (UserPassenger* up = userPassenger.get()) up->hasLuggage = up->hadLuggage = false;
    if (engine::GameObject* user = userGO.get())
        if (engine::Transform* bag = user->transform().Find(kHandBagPath)) bag->gameObject().SetActive(false);
    MovePlayerTo(world().Find("AisleRespawnPlace"));
    struct Bin {
        const char* name;
        Vector3 euler;
    };
    // One closed pose per level, in level order: level 3 uses the third entry, "OverHeadBin_L 22"
    // at (270, 90, 180).
    static const Bin bins[] = {{"OverHeadBin_RC 19", {270, -90, 0}}, {"OverheadBinDoor_29", {0, 0, 180}},
                               {"OverHeadBin_L 22", {270, 90, 180}}, {"OverheadBinDoor_11", {0, 0, 0}},
                               {"OverheadBin_06", {0, 0, 0}},        {"OverheadBin_00", {0, 0, 0}}};
    int level = LevelNumber();
    // Levels outside 1 to 6, including 0 for no script, have no entry and must not index the
    // table.
    if (level >= 1 && level <= 6)
        if (engine::GameObject* bin = world().Find(bins[level - 1].name))
            bin->transform().SetLocalEulerAngles(bins[level - 1].euler);
    if (engine::GameObject* shelf = luggageOnShelf.get()) shelf->SetActive(true);
    Rewind(C::KeepLuggage);
    Resume();
}

engine::Routine DunmereErrorManager::NoTakeLifeVestGameOver() {
    co_await FadeOut();
    if (UserPassenger* up = userPassenger.get()) {
        // The player goes back to the seat they started in: seat assignment, position, animator
        // bool and flag are all set together so that they agree. Without a seat object the
        // position is left alone.
        SeatRef seat = up->initialSeat;
        up->AssignSeat(seat);
        if (engine::GameObject* place = seat ? seat->gameObject.get() : nullptr) MovePlayerTo(place);
        SetBool("Seated", true);
        up->isSeated = true;
    }
    Resume();
}

engine::Routine DunmereErrorManager::EarlyInflateLiveVest() {
    if (engine::GameObject* event = world().Find("2DSoundEvent"))
        if (auto* source = event->GetComponent<engine::AudioSource>()) {
            // This source is shared by name, so looping is switched off to have the spoken line
            // play once.
            source->SetLoop(false);
            source->SetClip(engine::AudioClip::Load("Sounds/DunmereSounds/Shared/English/GP_InflateOutside"));
            source->SetVolume(1.0f);
            source->Play();
        }
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    // The Italian text holds the subtitle separator and shows as two sentences: the first gets the
    // 3.5 s minimum, the second, 65 characters, about 3.7 s. The text for the other languages has
    // no separator and shows as one.
    if (SubtitleManager* subtitles = SubtitleManager::subtitleManagerInstance.get(); sm && sm->useSubtitles && subtitles)
        subtitles->StartNewSubtitle(
            sm->subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano
                ? "No! Non dovevi gonfiarla adesso!\\nNon hai sentito? Bisogna gonfiarla solo quando si sta per uscire!"
                : "不！你现在不必给它充气,你没听说吗？你应该只在离开飞机时给它充气！");
    co_await WaitForSeconds(6.0f);
    co_await FadeOut();
    // The flag and the vest's shape are reset together; weight 100 is the uninflated look, and
    // leaving it out would resume with a vest that looks inflated.
    if (UserPassenger* up = userPassenger.get()) up->hasInflatedLiveVest = false;
    if (engine::GameObject* user = userGO.get())
        if (engine::Transform* vest = user->transform().Find(kLifeVestPath))
            if (auto* mesh = vest->gameObject().GetComponent<engine::SkinnedMeshRenderer>())
                mesh->SetBlendShapeWeight(0, 100.0f);
    Resume();
}
