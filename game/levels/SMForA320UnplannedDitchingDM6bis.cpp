/*
 * Runs the scripted events and survival rules of a level in which an aircraft comes down on water.
 * BindActors first looks up the scene objects and builds a list of detail groups that runs
 * parallel to the passenger list. LevelStep then works through the rules in a fixed order, and
 * each rule reads the player's current request, seat, zones or chosen exit and answers with a
 * spoken line, a new request for a passenger, a logged mistake or a fatal error. Flags latch the
 * one-time events, and two of them, set by the water and the front-cabin rules, also drive the
 * phases that show and hide passengers. Until the player has chosen an exit the seat and aisle
 * rules apply, afterwards the outside rules.
 */
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/effects/Fire.h"
#include "game/effects/Smoke.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/behaviours/CrewAtExitBehaviors.h"
#include "game/behaviours/ExitStanderBehaviors.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/TalkingHuman.h"
#include "game/effects/WaterEffectManager.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_COMPONENT(SMForA320UnplannedDitchingDM6bis);

using engine::Vector3;
using Phase = SMForA320UnplannedDitchingDM6bis::DM6OptimizationPhase;
using Column = Schemas::SeatColumnType;

namespace {

// Case-sensitive substring test. Behaviour names are matched by part, so "Exit" catches both
// "ExitPlane" and "ExitPlane_StopAtExit".
bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// A missing request or a missing name reads as an empty string, so callers can compare with a
// literal without testing for null first.
std::string NameOf(const Person::BehaviorRequest& r) { return r && r->Name ? *r->Name : std::string(); }

std::string TargetOf(const Person::BehaviorRequest& r) { return r && r->Target ? *r->Target : std::string(); }

Person::BehaviorRequest Request(std::string name, std::string target) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = std::move(name);
    r->Target = std::move(target);
    return r;
}

// A person can be in several zones at once, so the whole list is searched and null entries are
// skipped.
bool InZone(const Person& p, Aisle::AisleName name) {
    for (auto& zone : p.currentAisles)
        if (zone && zone->aisleName == name) return true;
    return false;
}

// A source that speaks from a person: positional, heard up to 15 m.
engine::AudioSource* Voice(Person& p, bool withSpread) {
    auto* voice = p.gameObject().GetComponent<engine::AudioSource>();
    // Reuses a source the person already has and overwrites its settings, so a second call on the
    // same person adds no second component.
    if (!voice) voice = p.gameObject().AddComponent<engine::AudioSource>();
    voice->SetPlayOnAwake(false);
    voice->SetSpatialBlend(1.0f);
    voice->SetMaxDistance(15.0f);
    if (withSpread) {
        voice->SetMinDistance(2.0f);
        voice->SetSpread(90.0f);
    }
    if (!p.gameObject().GetComponent<TalkingHumanPassenger>()) p.gameObject().AddComponent<TalkingHumanPassenger>();
    return voice;
}

// Only clears looping; a clip that is already playing is not cut off here.
void Quiet(engine::AudioSource* source) {
    if (source) source->SetLoop(false);
}

// Without an object or a box collider the default box is returned. The collider's own centre goes
// through the full transform, while its size takes only the scale, so a rotation of the object
// does not turn the extents.
SMForA320UnplannedDitchingDM6bis::Box BoxOf(engine::GameObject* go) {
    SMForA320UnplannedDitchingDM6bis::Box box;
    auto* collider = go ? go->GetComponent<engine::BoxCollider>() : nullptr;
    if (!collider) return box;
    const Vector3 scale = go->transform().lossyScale();
    box.center = go->transform().TransformPoint(collider->center);
    // The absolute value keeps extents positive under a mirrored parent: size 2 with scale -3
    // gives an extent of 3. A negative extent would make Box::Contains fail for every point.
    box.extents = Vector3(std::abs(collider->size->x * scale.x), std::abs(collider->size->y * scale.y),
                          std::abs(collider->size->z * scale.z)) * 0.5f;
    return box;
}

// One redirection rule: a passenger heading for target is sent to exit when none of the three
// seats in seatRow is free.
struct ReRoute {
    const char* target;
    int seatRow;
    Column columns[3];
    const char* exit;
};
// The targets are matched by equality and differ from the exits, so a passenger whose main
// behaviour already aims at "1R" or "1L" matches no row and is not sent again.
constexpr ReRoute kCallToHead[] = {
    {"RightOverwing1", 10, {Column::D, Column::E, Column::F}, "1R"},
    {"RightOverwing2", 11, {Column::D, Column::E, Column::F}, "1R"},
    {"LeftOverwing1", 10, {Column::A, Column::B, Column::C}, "1L"},
    {"LeftOverwing2", 11, {Column::A, Column::B, Column::C}, "1L"},
};

// Subtitles of the level's lines: Italian, and the default (Chinese) text.
const std::string kNP7It = "Non hai sentito? Mettiti il giubbotto di salvataggio che trovi sotto il sedile.\\nHey! Mettiti il giubbotto!";
const std::string kNP7Zh = "你没听说吗？穿上你座位下的救生衣,嘿！穿上救生衣！!";
const std::string kGP10It = "Perché hai preso il bagaglio?\\nMollalo! Lascia il bagaglio. Ti rallenta.";
const std::string kGP10Zh = "你为什么拿行李\n放下它！把行李放下。它会让你慢下来。";
const std::string kFA13It = "Da questa parte!\\nDa questa parte, da questa parte.\\nVenite, venite da questa parte!";
const std::string kFA13Zh = "这边来，这边走，这边走\n来，这边走！";
const std::string kFA14It = "Andate in fondo! Sedetevi giù!\\nDa questa parte, andate in fondo, sedetevi giù!";
const std::string kFA14Zh = "走到最后！坐下\n这边走，走到尽头，坐下！!";
const std::string kGP16It = "Non intralciare gli altri! Vieni qui a sederti vicino a noi.";
const std::string kGP16Zh = "别让其他人慢下来！过来，坐在我们旁边。";

}  // namespace

// The borders count as inside: with centre x 4 and extent 1, x from 3 to 5 passes.
bool SMForA320UnplannedDitchingDM6bis::Box::Contains(Vector3 p) const {
    return std::abs(p.x - center.x) <= extents.x && std::abs(p.y - center.y) <= extents.y &&
           std::abs(p.z - center.z) <= extents.z;
}

void SMForA320UnplannedDitchingDM6bis::BindActors() {
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (p && Contains(p->gameObject().name(), "redirect")) {
            redirectPassenger = p;
            Voice(*p, true);
        }
    }
    myCallToHeadCollider = world().FindObjectOfType<CallToHeadCollider>();
    myWaterEffectManager = world().FindObjectOfType<WaterEffectManager>();
    stoppedTime = 0.0f;
    // Cleared first because the loop below appends; leftovers from an earlier binding would shift
    // every index.
    passengerLODGroups.clear();
    for (auto& handle : passengers) {
        // The player's own body is none of the crowd the phases show and hide.
        Passenger* p = handle.get() == userPassenger.get() ? nullptr : handle.get();
        engine::LODGroup* group = p ? p->gameObject().GetComponentInChildren<engine::LODGroup>(true) : nullptr;
        if (p && !group) {
            // A model without detail levels gets one that is always shown, so that the detail
            // phases can hide it.
            group = p->gameObject().AddComponent<engine::LODGroup>();
            engine::LOD whole;
            for (engine::Renderer* r : p->gameObject().GetComponentsInChildren<engine::Renderer>(true))
                whole.renderers.emplace_back(r);
            group->SetLODs({std::move(whole)});
        }
        // An empty handle is stored too, for the player and for missing passengers.
        // SwitchPassenger uses one index for both lists, so skipping an entry would switch the
        // wrong person.
        passengerLODGroups.emplace_back(group);
    }
    currentOptimizationPhase = Phase::BeforeStarting;
    nearLeftOverwing = BoxOf(world().Find("LeftWingCloseToDoor"));
    nearRightOverwing = BoxOf(world().Find("RightWingCloseToDoor"));
    if (engine::GameObject* event = world().Find("2DSoundEvent"))
        twoDSoundAudioSource = event->GetComponent<engine::AudioSource>();
}

// Adds to the base condition that the player exists and has a current request. The rule methods
// dereference the player without a test of their own and rely on this.
bool SMForA320UnplannedDitchingDM6bis::RulesRun() const {
    UserPassenger* up = userPassenger.get();
    return DunmereLevelScript::RulesRun() && up && up->currentLeafBehavior;
}

// The two calls after the base step do not depend on RulesRun, which is why InflateButton and
// DetailPhases test the player themselves.
void SMForA320UnplannedDitchingDM6bis::Update() {
    DunmereLevelScript::Update();
    // Also while the clock stands still.
    InflateButton();
    DetailPhases();
}

// Volume and distance are set before the softened-mode test, so they change even when no voice
// plays.
void SMForA320UnplannedDitchingDM6bis::SayLine(engine::AudioSource* source, const char* clip,
                                               const std::string& italian, const std::string& chinese,
                                               float volume, float minDistance) {
    // The softened mode loads no voice; playing the source then would replay whatever clip
    // it held before under this line's subtitle, so it stays silent instead.
    if (source) {
        source->SetLoop(false);
        if (volume >= 0.0f) source->SetVolume(volume);
        if (minDistance >= 0.0f) source->SetMinDistance(minDistance);
        if (!isNonFearful) {
            source->SetClip(engine::AudioClip::Load(ClipPath(kSoundFolder, clip)));
            source->Play();
        }
    }
    // Stands outside the source test, so a line whose speaker has no audio source still shows its
    // text.
    if (SubtitleManager* subtitles = SubtitleManager::subtitleManagerInstance.get(); useSubtitles && subtitles)
        subtitles->StartNewSubtitle(SubtitleText(italian, chinese));
}

// The order matters: LifeVestNag updates lifeVestTimer before SeatAndAisleRules reads it in the
// same step to tell whether the vest countdown is running.
void SMForA320UnplannedDitchingDM6bis::LevelStep() {
    FlightEvents();
    LifeVestNag();
    // The nearby passenger leaves for door 2L once the player has the vest.
    if (UserPassenger* up = userPassenger.get(); !nearbyPassengerExitTriggered && up->hasLifeVest) {
        // Latched before the passenger is looked up, so the request is given at most once, even if
        // that passenger is missing.
        nearbyPassengerExitTriggered = true;
        if (Passenger* nearby = nearbyPassenger.get())
            nearby->SetTrackBehavior(Request("ExitPlane_CheckCartsAfterReachingExit", "2L"));
    }
    Luggage();
    WaterReRouting();
    WrongDoor();
    CallToHead();
    if (!userAtFrontDoorsTriggered && UserAtDoors1()) {
        userAtFrontDoorsTriggered = true;
        CueCrew("FA14", kFA14It, kFA14Zh);
    }
    if (userPassenger->chosenExit.empty()) SeatAndAisleRules();
    else OutsideRules();
    RaftAdvice();
}

void SMForA320UnplannedDitchingDM6bis::FlightEvents() {
    UserPassenger* up = userPassenger.get();
    if (!explosionTriggered && After(20)) {
        if (ExplosionManager* explosion = explosionManager.get()) explosion->Play();
        explosionTriggered = true;
        if (auto* controls = dunmereUserControls.As<DunmereUserControlsNew>().get()) controls->showGUI = true;
    }
    if (Within(45, 50)) {
        // At a third of real time the five clock seconds of the belt test last about 15 real
        // seconds, which gives the player time to react.
        simulationClockSpeed = kSlowMotion;
        if (!up->hasSeatBeltFastened) RaiseFatal(FatalErrorCause::NoSeatBelt);
    }
    // Carries no flag, so normal speed is set again when the clock passes this window a second
    // time after a rewind.
    if (Within(50, 51)) simulationClockSpeed = 1.0f;
    if (After(63) && explosionTriggered)
        if (ExplosionManager* explosion = explosionManager.get()) explosion->Stop();
    // Bracing with an open belt fails as well; both conditions must hold in each step that falls
    // in the window.
    if (Within(70, 73) && (!up->isBracing || !up->hasSeatBeltFastened)) RaiseFatal(FatalErrorCause::NoBrace);
    if (Within(73, 80)) {
        if (engine::GameObject* lights = world().Find("A320_Lights"))
            if (auto* strips = lights->GetComponent<EmergencyLightManager>()) strips->On();
        if (!isNonFearful) PassengerPersonalizationManager::globalEnableHurt = true;
    }
}

// Covers a player who stands at a seat without the vest. The neighbour's lookAtUser doubles as the
// flag for "line already spoken": its change from false to true plays the line and logs the
// mistake once, while the timer grows on each step.
void SMForA320UnplannedDitchingDM6bis::LifeVestNag() {
    UserPassenger* up = userPassenger.get();
    Passenger* nearby = nearbyPassenger.get();
    if (!up->currentSeat || !nearby) return;
    engine::AudioSource* voice = nearby->gameObject().GetComponent<engine::AudioSource>();
    // Sitting down or putting on the vest ends the countdown. The timer must go back to exactly
    // zero, since SeatAndAisleRules takes zero to mean that no countdown is running.
    if (up->isSeated || up->hasLifeVest) {
        Quiet(voice);
        nearby->lookAtUser = false;
        lifeVestTimer = 0.0f;
        return;
    }
    if (!nearby->lookAtUser) {
        SayLine(voice, "NP7", kNP7It, kNP7Zh, 1.0f);
        LogNonFatal(NonFatalErrorCause::StandNoVest);
    }
    nearby->lookAtUser = true;
    lifeVestTimer += engine::Time::deltaTime();
    if (lifeVestTimer > kLifeVestLimit) {
        // Everything is reset before the error is raised, so after the resume the next offence
        // starts with the spoken line and a full ten seconds.
        Quiet(voice);
        nearby->lookAtUser = false;
        lifeVestTimer = 0.0f;
        RaiseFatal(FatalErrorCause::NoTakeLifeVest);
    }
}

// The advice flag stays set when the luggage is put down, but the timer restarts. Carrying for 4
// s, dropping it and picking it up again gives a new 7 s without repeating the line. The fatal
// error clears the flag, so the line can be heard again afterwards.
void SMForA320UnplannedDitchingDM6bis::Luggage() {
    UserPassenger* up = userPassenger.get();
    engine::GameObject* event = world().Find("2DSoundEvent");
    engine::AudioSource* source = event ? event->GetComponent<engine::AudioSource>() : nullptr;
    if (up->hasLuggage && !luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        SayLine(source, "GP10", kGP10It, kGP10Zh, 1.0f);
        luggageTimer = 0.0f;
        LogNonFatal(NonFatalErrorCause::TakenLuggage);
    }
    if (!luggageAdviceTriggered) return;
    if (!up->hasLuggage) {
        Quiet(source);
        luggageTimer = 0.0f;
        return;
    }
    luggageTimer += engine::Time::deltaTime();
    if (luggageTimer > kLuggageLimit) {
        Quiet(source);
        luggageAdviceTriggered = false;
        luggageTimer = 0.0f;
        RaiseFatal(FatalErrorCause::KeepLuggage);
    }
}

// Runs its body once, on the first step in which the water is active. It sends passengers who were
// heading for the rear doors, or who sat in the rear rows without an exit target, to the overwing
// exits.
void SMForA320UnplannedDitchingDM6bis::WaterReRouting() {
    WaterEffectManager* water = myWaterEffectManager.get();
    if (waterActivationTriggered || !water || !water->activated) return;
    int left = 0, right = 0;
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        // The player and the neighbour keep their own course; the redirect passenger gets a fixed
        // target after the loop and does not count towards either side.
        if (!p || p == userPassenger.get() || p == nearbyPassenger.get() || p == redirectPassenger.get()) continue;
        QuorvinBehavior* main = p->mainBehavior.get();
        if (!main) continue;
        int side = 0;  // -1 left, 1 right
        // A passenger leaving with a target other than 2R or 2L gets side 0 and is left alone. An
        // exit behaviour without a target falls to the seat test below.
        if (Contains(main->behaviorName, "Exit") && !main->target.empty()) {
            if (main->target == "2R") side = 1;
            else if (main->target == "2L") side = -1;
        } else {
            // Incapacitated passengers, as marked by "KO" in the behaviour name, and those seated
            // ahead of row 21 stay as they are. Of the rear rows, columns D and E go right, B and
            // C left, and the other columns are not moved.
            if (Contains(main->behaviorName, "KO") || !p->initialSeat || p->initialSeat->row < 21) continue;
            const Column c = p->initialSeat->column;
            if (c == Column::D || c == Column::E) side = 1;
            else if (c == Column::B || c == Column::C) side = -1;
        }
        if (side == 0) continue;
        int& count = side < 0 ? left : right;
        const char* stem = side < 0 ? "LeftOverwing" : "RightOverwing";
        // The first three on a side get the first overwing exit and the rest the second: the
        // fourth passenger sent right goes to "RightOverwing2". The count may stop at 3 because
        // nothing else reads it.
        p->SetTrackBehavior(Request("ExitPlane_StopAtExit", std::string(stem) + (count < 3 ? "1" : "2")));
        if (count < 3) ++count;
    }
    waterActivationTriggered = true;
    if (Passenger* redirect = redirectPassenger.get())
        redirect->SetTrackBehavior(Request("ExitPlane_StopAtExit", "RightOverwing2"));
    if (engine::GameObject* zone = world().Find("RedirectCollider2R"))
        if (auto* capsule = zone->GetComponent<engine::CapsuleCollider>()) {
            capsule->isTrigger = true;
            // Registered again, so the physics world sees the change.
            capsule->SetEnabled(false);
            capsule->SetEnabled(true);
        }
}

void SMForA320UnplannedDitchingDM6bis::WrongDoor() {
    UserPassenger* up = userPassenger.get();
    const auto& leaf = up->currentLeafBehavior;
    const bool opening = NameOf(leaf) == "OpenFloorLevelDoor" && TargetOf(leaf) == "2R";
    if (!opening) {
        // Forgetting the request as soon as the player does something else makes a later attempt
        // at the same door fatal again.
        openedWrongExitTriggered = false;
        wrongDoorLeaf_.reset();
        return;
    }
    // One death per press: the undo leaves the player's request as it was, and raising the
    // error again for it would kill the player every other frame after the resume.
    if (wrongDoorLeaf_.lock() == leaf) return;
    openedWrongExitTriggered = true;
    // Remembered before the error is raised, so the next step recognises the same press. The weak
    // pointer does not keep the request alive, and once the request is gone it matches no new one,
    // even at a reused address.
    wrongDoorLeaf_ = leaf;
    stoppedTime = 0.0f;
    if (Passenger* nearby = nearbyPassenger.get())
        if (auto* check = dynamic_cast<CheckDoorBlockedByCartsBehavior*>(nearby->mainBehavior.get())) check->noPlay = true;
    engine::GameObject* door = world().Find(TargetOf(leaf));
    RaiseFatal(FatalErrorCause::WaterDoor, door ? door->GetComponent<Door>() : nullptr);
}

// After the player has triggered the zone this runs on each step, so passengers who turn to an
// overwing exit later are also considered. The crew's cue at the end is given once.
void SMForA320UnplannedDitchingDM6bis::CallToHead() {
    CallToHeadCollider* zone = myCallToHeadCollider.get();
    if (!zone || !zone->wasTriggeredByUser) return;
    for (auto& handle : passengers) {
        Passenger* p = handle.get();
        if (!p || p == userPassenger.get() || p == nearbyPassenger.get()) continue;
        QuorvinBehavior* main = p->mainBehavior.get();
        // Only passengers on their way to an exit qualify; one who has already chosen an exit is
        // not called back.
        if (!main || main->target.empty() || !Contains(main->behaviorName, "Exit") || !p->chosenExit.empty()) continue;
        // Those already in the two exit rows stay on course for the overwing exits.
        if (p->currentSeat && (p->currentSeat->row == 10 || p->currentSeat->row == 11)) continue;
        for (const ReRoute& r : kCallToHead) {
            if (main->target != r.target) continue;
            // Passengers from rows ahead of 10, or without an initial seat, are sent forward at
            // once. Others go only if the exit row is full: someone from row 18 heading for
            // "RightOverwing1" stays while 10E is free and goes to "1R" once 10D, 10E and 10F are
            // taken.
            bool reRoute = !p->initialSeat || p->initialSeat->row < 10;
            if (!reRoute) {
                // Assumes a full row until a free seat is found; a seat that cannot be found
                // counts as taken.
                reRoute = true;
                for (Column c : r.columns)
                    if (SeatRef seat = airplane ? airplane->FindSeat(r.seatRow, c) : nullptr; seat && seat->free)
                        reRoute = false;
            }
            if (reRoute) p->SetTrackBehavior(Request("ExitPlane", r.exit));
            break;
        }
    }
    if (!callToHeadTriggered) {
        callToHeadTriggered = true;
        CueCrew("FA13", kFA13It, kFA13Zh);
    }
}

// Only "Flight Assistant 1" speaks, turns to the player and plays the left gesture; the other crew
// members play the right one in silence.
void SMForA320UnplannedDitchingDM6bis::CueCrew(const char* clip, const std::string& italian,
                                               const std::string& chinese) {
    for (auto& handle : crew) {
        CrewMember* member = handle.get();
        if (!member) continue;
        engine::Animator* animator = member->personAnimator.get();
        if (member->gameObject().name() != "Flight Assistant 1") {
            if (animator) animator->Play("CrewSpecific.GoRight");
            continue;
        }
        // The softened mode hands the flow manager no voice.
        if (!isNonFearful)
            DunmereManageFlowOnExitBehavior::PlayClip(member, ClipPath(kSoundFolder, clip),
                                                      useSubtitles ? SubtitleText(italian, chinese) : std::string());
        member->lookAtUser = true;
        if (animator) animator->Play("CrewSpecific.GoLeft");
    }
}

// Holds until the player has chosen an exit. A vest inflated too early is tested first, then the
// rules for a player at a seat, then those for one in the aisle. Seat and aisle share stoppedTime
// and the advice flag, so each way out has to leave them in a sensible state.
void SMForA320UnplannedDitchingDM6bis::SeatAndAisleRules() {
    UserPassenger* up = userPassenger.get();
    const float dt = engine::Time::deltaTime();
    const std::string leaf = NameOf(up->currentLeafBehavior);
    if (up->hasInflatedLiveVest) {
        engine::GameObject* l = world().Find("1L");
        engine::GameObject* r = world().Find("1R");
        const Vector3 at = up->transform().position();
        // A missing door counts as far. The error needs both doors to be far, so standing within
        // 1.3 m of either one is enough to inflate the vest.
        auto far = [&](engine::GameObject* door) {
            return !door || Utils::FloorDistance(at, door->transform().position()) > kInflateDistance;
        };
        if (far(l) && far(r)) {
            stoppedTime = 0.0f;
            return RaiseFatal(FatalErrorCause::EarlyInflateLiveVest);
        }
    }
    auto resetStop = [&] {
        stoppedTime = 0.0f;
        noStopAdviceTriggered = false;
    };
    if (up->currentSeat && up->currentSeat->row >= 1) {
        if (up->hasLifeVest) {
            // Must come before the general "SideStep" test below, which would treat a step to the
            // right as progress and reset the timer instead of raising the error.
            if (Contains(leaf, "SideStep") && Contains(TargetOf(up->currentLeafBehavior), "Right")) {
                resetStop();
                return RaiseFatal(FatalErrorCause::DrownOnSeats);
            }
            // These actions count as progress, so the idle time starts again from zero.
            if (Contains(leaf, "SideStep") || Contains(leaf, "StepOnAisle") || Contains(leaf, "TakeAndWearLifeVest"))
                return resetStop();
            stoppedTime += dt;
            // Idle time over 10 s is logged once and over 20 s is fatal. A player who idles for 15
            // s and then moves gets the log entry and a fresh 20 s.
            if (stoppedTime > kStopLimit) {
                resetStop();
                return RaiseFatal(FatalErrorCause::DrownOnSeats);
            }
            if (stoppedTime > kStopAdvice && !noStopAdviceTriggered) {
                noStopAdviceTriggered = true;
                LogNonFatal(NonFatalErrorCause::WastedTimeOnSeat);
            }
            return;
        }
        // A player without the vest is timed here only after 95 s on the clock and while
        // LifeVestNag is not counting; otherwise one delay would run against two limits at once.
        if (After(95) && lifeVestTimer == 0.0f && !Contains(leaf, "TakeAndWearLifeVest")) {
            stoppedTime += dt;
            if (stoppedTime > kStopLimit) {
                stoppedTime = 0.0f;
                RaiseFatal(FatalErrorCause::DrownOnSeats);
            }
        } else {
            stoppedTime = 0.0f;
        }
        return;
    }
    UserControls* controls = dunmereUserControls.get();
    // Walking, waiting at the front doors and carrying luggage do not count as idling; luggage has
    // its own, shorter limit in Luggage. Without controls the speed test is skipped, so the player
    // counts as standing still.
    if ((controls && controls->currentSpeed != 0.0f) || UserAtDoors1() || up->hasLuggage) return resetStop();
    stoppedTime += dt;
    if (stoppedTime > kStopLimit) {
        resetStop();
        return RaiseFatal(FatalErrorCause::DrownOnAisle);
    }
    if (stoppedTime > kStopAdvice && !noStopAdviceTriggered) {
        noStopAdviceTriggered = true;
        LogNonFatal(NonFatalErrorCause::WastedTimeOnAisle);
    }
}

void SMForA320UnplannedDitchingDM6bis::OutsideRules() {
    UserPassenger* up = userPassenger.get();
    // Only a crew member still managing the flow has a cue to stop.
    for (auto& handle : crew)
        if (CrewMember* member = handle.get(); member && member->gameObject().name() == "Flight Assistant 1")
            DunmereManageFlowOnExitBehavior::PlayClip(member, "", "");
    if (up->hasInflatedLiveVest) return;
    engine::GameObject* exit = world().Find(up->chosenExit);
    if (!exit) return;
    const float x = up->transform().position().x, exitX = exit->transform().position().x;
    const std::string& name = exit->name();
    // Right lies towards positive x. With 1R at x = 2 the error comes beyond x = 4, and with 1L at
    // x = -2 below x = -4. The capital letters tell the sides apart for the overwing names too, as
    // "RightOverwing1" has no "L" and "LeftOverwing1" no "R".
    if ((Contains(name, "R") && x > exitX + kOutsideWithoutVest) || (Contains(name, "L") && x < exitX - kOutsideWithoutVest))
        RaiseFatal(FatalErrorCause::NoLifeVest);
}

// Reacts once per attempt to sit on the raft; the flag clears when the player's request changes to
// something else.
void SMForA320UnplannedDitchingDM6bis::RaftAdvice() {
    UserPassenger* up = userPassenger.get();
    const auto& leaf = up->currentLeafBehavior;
    if (NameOf(leaf) != "TrySeatingOnRaft") {
        raftAdviceTriggered = false;
        return;
    }
    if (raftAdviceTriggered) return;
    raftAdviceTriggered = true;
    engine::GameObject* exit = world().Find(TargetOf(leaf));
    engine::Transform* raft = exit ? exit->transform().FindDirectChild("A320_SlideRaft") : nullptr;
    engine::Transform* seats = raft ? raft->FindDirectChild("Seats") : nullptr;
    Person* speaker = nullptr;
    float nearest = 0.0f;
    const Vector3 at = up->transform().position();
    for (engine::Transform* place : seats ? seats->children() : std::vector<engine::Transform*>{}) {
        // A place is occupied when its first child carries a Person; empty places are passed over.
        if (place->childCount() == 0) continue;
        Person* occupant = place->GetChild(0)->gameObject().GetComponent<Person>();
        if (!occupant) continue;
        // Set before the speaker filter, so each occupant turns to the player, not just the one
        // who speaks.
        occupant->lookAtUser = true;
        auto* look = occupant->gameObject().GetComponentInChildren<PassengerPersonalizationManager>(true);
        // The speaker must be a high-quality model that is not female. Among those the one nearest
        // to the player is taken, and at equal distance the first found stays.
        if (!look || !look->highQuality || look->female) continue;
        const float d = Utils::FloorDistance(place->position(), at);
        if (!speaker || d < nearest) {
            speaker = occupant;
            nearest = d;
        }
    }
    if (speaker) {
        // A passenger who already has the talking component keeps the audio source as it is set;
        // calling Voice would overwrite its settings.
        engine::AudioSource* voice = speaker->gameObject().GetComponent<TalkingHumanPassenger>()
                                         ? speaker->gameObject().GetComponent<engine::AudioSource>()
                                         : Voice(*speaker, false);
        SayLine(voice, "GP16", kGP16It, kGP16Zh, -1.0f, 3.0f);
    }
    // Logged even when no occupant qualifies as speaker and no line is given.
    LogNonFatal(NonFatalErrorCause::SitOnRaftBlocking);
}

bool SMForA320UnplannedDitchingDM6bis::UserAtDoors1() const {
    UserPassenger* up = userPassenger.get();
    return up && InZone(*up, Aisle::AisleName::Doors1);
}

// The button also appears in the zone between the wings and the front doors. Showing it grants
// nothing: SeatAndAisleRules still punishes inflating more than 1.3 m from both doors.
void SMForA320UnplannedDitchingDM6bis::InflateButton() {
    UserPassenger* up = userPassenger.get();
    auto* controls = dunmereUserControls.As<DunmereUserControlsNew>().get();
    if (!up || !controls) return;
    controls->mustShowInflate =
        !up->chosenExit.empty() || InZone(*up, Aisle::AisleName::Doors1) || InZone(*up, Aisle::AisleName::WingsTo1);
}

// Passengers with these names are never switched by the detail phases, whatever a phase's test
// says.
bool SMForA320UnplannedDitchingDM6bis::KeptPassenger(const Passenger& p) const {
    const std::string& n = p.gameObject().name();
    return n == "Passenger 12" || n == "Passenger 23" || n == "Passenger redirect" || n == "Passenger nearby";
}

// The index addresses the passenger and the detail group together. The player's entry holds no
// group, so the player's own body is left untouched even when a phase's test matches it.
void SMForA320UnplannedDitchingDM6bis::SwitchPassenger(std::size_t index, bool on) {
    Passenger* p = index < passengers.size() ? passengers[index].get() : nullptr;
    engine::LODGroup* group = index < passengerLODGroups.size() ? passengerLODGroups[index].get() : nullptr;
    if (!p || !group || KeptPassenger(*p)) return;
    if (on) Utils::EnableLODGroup(group);
    else Utils::DisableLODGroup(group);
    group->SetEnabled(on);
}

// The phases move forward only, at most one per call. Some switch passengers once on the way to
// the next phase, while AfterImpact repeats its work on each call until the front-cabin zone is
// triggered.
void SMForA320UnplannedDitchingDM6bis::DetailPhases() {
    UserPassenger* up = userPassenger.get();
    if (!up) return;
    auto each = [&](auto&& test, bool on) {
        for (std::size_t i = 0; i < passengers.size(); ++i)
            if (Passenger* p = passengers[i].get(); p && test(*p)) SwitchPassenger(i, on);
    };
    // A passenger without an initial seat counts as row 0: hidden with rows up to 20 at the start,
    // but not among rows 15 to 20 shown again after 80 s.
    auto row = [](const Passenger& p) { return p.initialSeat ? p.initialSeat->row : 0; };
    engine::QualitySettings& quality = engine::QualitySettings::Current();
    switch (currentOptimizationPhase) {
        case Phase::BeforeStarting:
            each([&](const Passenger& p) { return row(p) <= 20; }, false);
            noAnimDistance = 3.0f;
            currentOptimizationPhase = Phase::DuringFlight;
            break;
        case Phase::DuringFlight: {
            if (!After(80)) break;
            each([&](const Passenger& p) { return row(p) >= 15 && row(p) <= 20; }, true);
            const bool low = engine::Settings::GetString("MobileQuality") == "Low";
            quality.lodBias = low ? 1.0f : 1.5f;
            noAnimDistance = low ? 8.0f : 12.0f;
            currentOptimizationPhase = Phase::AfterImpact;
            break;
        }
        case Phase::AfterImpact:
            if (waterActivationTriggered) {
                quality.lodBias = 1.7f;
                noAnimDistance = 15.0f;
            }
            if (callToHeadTriggered) {
                each([&](const Passenger& p) {
                    // The tested point lies 2 m above the passenger's position, so the boxes have
                    // to be placed for that height.
                    const Vector3 raised = p.transform().position() + Vector3(0, 2, 0);
                    return (Contains(p.chosenExit, "RightOverwing") && nearRightOverwing.Contains(raised)) ||
                           (Contains(p.chosenExit, "LeftOverwing") && nearLeftOverwing.Contains(raised));
                }, true);
                noAnimDistance = 15.0f;
                currentOptimizationPhase = Phase::AfterCallToHead;
            } else {
                // Repeated on each call, so passengers vanish as they choose an exit; some return
                // in the later phases.
                each([](const Passenger& p) { return !p.chosenExit.empty(); }, false);
            }
            break;
        case Phase::AfterCallToHead:
            if (!UserAtDoors1()) break;
            each([](const Passenger& p) { return p.chosenExit == "1L" || p.chosenExit == "1R"; }, true);
            currentOptimizationPhase = Phase::AtDoors1;
            break;
        case Phase::AtDoors1: {
            if (up->chosenExit.empty()) break;
            // Hides those still in a seat, except in rows 10 and 11. This precedes the side tests
            // below, so a seated passenger assigned to an exit on the player's side is shown
            // again.
            each([](const Passenger& p) {
                const int r = p.currentSeat ? p.currentSeat->row : 0;
                return p.currentSeat && r != 0 && r != 10 && r != 11;
            }, false);
            const bool left = up->chosenExit == "1L";
            if (left || up->chosenExit == "1R") {
                const char* away = left ? "RightOverwing" : "LeftOverwing";
                const char* near = left ? "LeftOverwing" : "RightOverwing";
                // Leaving by "1L" hides those bound for the right overwing exits and shows those
                // for the left; "1R" does the reverse.
                each([&](const Passenger& p) { return Contains(p.chosenExit, away); }, false);
                each([&](const Passenger& p) { return Contains(p.chosenExit, near); }, true);
            }
            for (const char* side : {"Left", "Right"}) {
                engine::GameObject* group = world().Find(side);
                if (!group) continue;
                for (int n = 1; n <= 27; ++n) {
                    if (n >= 10 && n <= 12) continue;
                    // Numbers below 10 are padded to match the model names: 9 gives
                    // "A320_Seats_09" and 13 gives "A320_Seats_13". Seat models 10 to 12 are left
                    // visible.
                    const std::string name = (n <= 9 ? "A320_Seats_0" : "A320_Seats_") + std::to_string(n);
                    engine::Transform* model = group->transform().FindDirectChild(name);
                    auto* lod = model ? model->gameObject().GetComponent<engine::LODGroup>() : nullptr;
                    if (!lod) continue;
                    Utils::DisableLODGroup(lod);
                    lod->SetEnabled(false);
                }
            }
            if (engine::AudioSource* source = twoDSoundAudioSource.get()) source->SetVolume(1.0f);
            currentOptimizationPhase = Phase::AfterExit;
            break;
        }
        case Phase::AfterExit: break;
    }
}

// Puts the clock back ahead of the failed test: 5 s before the belt test and 12 s before the brace
// test. Both times lie after the explosion at 20 s, whose flag stays set, so it is not started
// again. For other causes the clock is left alone.
void SMForA320UnplannedDitchingDM6bis::RewindLevel(FatalErrorCause cause) {
    switch (cause) {
        case FatalErrorCause::NoSeatBelt: currentTime = initialTime.AddSeconds(40); break;
        case FatalErrorCause::NoBrace: currentTime = initialTime.AddSeconds(58); break;
        default: break;
    }
}
