/*
 * Turns behaviour names into components on a person or into descriptors of what the player should
 * do. Start joins the fixed name tables into two lists and then loads the complex-behaviour
 * documents, which are checked against those lists. Both factory methods then resolve a name the
 * same way: a listed atomic name first, otherwise a document found by FindComplex, whose type
 * decides between a sequence and a choice. Keeping names unique at loading is what makes each
 * lookup unambiguous.
 */
#include "game/runtime/BehaviorManager.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "game/runtime/ChoiceBehavior.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SequenceBehavior.h"
#include "game/runtime/SimulationManager.h"
#include "game/scenario/ScenarioDocuments.h"

using namespace Schemas;

CABINDRILL_COMPONENT(BehaviorManager);

// AddQuorvinBehavior appends "Behavior" to these names to find the component type, so the spelling
// must match the registered name exactly: "Brace" is looked up as "BraceBehavior".
const std::vector<std::string> BehaviorManager::atomicBehaviorsForAllCharacters = {
    "BendDown", "Brace", "CheckDoorBlockedByCarts", "DesperatelyLookAtPlane", "EnterFLDoor", "ExitFLDoorOnRaft",
    "ExitFLDoorOnWings", "ExitOverwingDoor", "ExitOverwingDoorAndInflate", "FastenSeatBelt", "HesitateAtExit",
    "InflateAndExitFLDoorOnRaft", "InflateAndExitFLDoorOnWings", "IdleFlamesKO", "IdleSmokeKO", "IdleNoBraceKO",
    "InflateLifeVest", "JumpDown", "JumpAndSlide", "Lean", "OpenFloorLevelDoor", "OpenOverwingDoor", "Rise",
    "SeatOnRaft", "SideStep", "SitDown", "StandUp", "StepOnAisle", "StepOnSeatBlock", "TakeAndWearLifeVest",
    "TakeAndWearOxygenMask", "Unbrace", "UnfastenSeatBelt", "WarnLuggager"};
// These also go into the passenger list, so InitializeUserBehavior accepts them for the player: 34
// shared, 10 here and 8 passenger names make its 52.
const std::vector<std::string> BehaviorManager::atomicBehaviorsForAICharacters = {
    "Idle", "IdleKO", "MoveOnAisle", "MoveOnAisleBentDown", "MoveToSafePlaceOnLand", "MoveToSafePlaceOnRaft",
    "MoveToSafePlaceOnWings", "MoveToWingSlide", "MoveToWingJumpPlace", "Wait"};
const std::vector<std::string> BehaviorManager::atomicBehaviorsForPassengerCharacters = {
    "CalmDownAndRedirect", "DropLuggage", "IdleWithLifeVest", "IdleWithLifeVestAndRedirect",
    "Push", "TakeLuggage", "TrySeatingOnRaft", "TryTakingLifeVest"};
// Crew names join only the full list. "BlockExit" can thus be added as a component, but
// InitializeUserBehavior returns null for it.
const std::vector<std::string> BehaviorManager::atomicBehaviorsForCrewCharacters = {
    "BlockExit", "DunmereManageFlowOnExit", "IdleInjuredCrew", "ManageFlowOnExit", "ShowSeat", "StandBack",
    "WelcomeOnBoard"};

namespace {
bool Listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

void BehaviorManager::Start() {
    behaviorManagerInstance = this;
    // Cleared first so that running the step again does not double the entries.
    allPassengerAtomicBehaviorNames.clear();
    for (auto* table : {&atomicBehaviorsForAllCharacters, &atomicBehaviorsForAICharacters,
                        &atomicBehaviorsForPassengerCharacters})
        allPassengerAtomicBehaviorNames.insert(allPassengerAtomicBehaviorNames.end(), table->begin(), table->end());
    // The passenger list has to be complete before this copy, and the crew names go only into the
    // copy.
    allAtomicBehaviorNames = allPassengerAtomicBehaviorNames;
    allAtomicBehaviorNames.insert(allAtomicBehaviorNames.end(), atomicBehaviorsForCrewCharacters.begin(),
                                  atomicBehaviorsForCrewCharacters.end());
    // Comes last because loading refuses documents named like an atomic behaviour; with the list
    // still empty, none would be refused.
    LoadComplexBehaviors();
}

void BehaviorManager::LoadComplexBehaviors() {
    complexBehaviors.clear();
    std::map<std::string, std::string, std::less<>> readFrom;  // name -> file
    for (const engine::TextResource& text : engine::Resources::LoadAllTexts(kComplexBehaviorFolder)) {
        auto read = ReadDocument<ComplexBehaviorType>(text.text, text.path);
        if (!read) {
            engine::Debug::LogError("Complex behaviour skipped: " + read.error());
            continue;
        }
        // A document without a name is treated as having an empty one, so a second such document
        // is refused as a duplicate. The first is kept, but FindComplex skips documents that have
        // no name.
        const std::string name = read.value()->Name.value_or("");
        const bool atomic = std::any_of(allAtomicBehaviorNames.begin(), allAtomicBehaviorNames.end(),
                                        [&](const std::string& n) { return n == name; });
        if (atomic) {
            engine::Debug::LogError(text.path + ": complex behaviour \"" + name +
                                    "\" refused: the name is an atomic behaviour");
            continue;
        }
        // The first document read keeps the name, so the order in which the folder is listed
        // decides between two of the same name.
        if (auto it = readFrom.find(name); it != readFrom.end()) {
            engine::Debug::LogError(text.path + ": complex behaviour \"" + name + "\" refused: already read from " +
                                    it->second);
            continue;
        }
        readFrom.emplace(name, text.path);
        complexBehaviors.push_back(std::move(read.value()));
    }
}

bool BehaviorManager::IsAtomic(std::string_view name) const { return Listed(allAtomicBehaviorNames, name); }

// Matches the whole name, with case, by walking the list; the returned pointer shares ownership of
// the document.
Ptr<ComplexBehaviorType> BehaviorManager::FindComplex(std::string_view name) const {
    for (const auto& doc : complexBehaviors)
        if (doc && doc->Name && *doc->Name == name) return doc;
    return nullptr;
}

QuorvinBehavior* BehaviorManager::AddQuorvinBehavior(engine::GameObject* person, const std::string& behaviorName,
                                                     const std::string& target,
                                                     Ptr<BooleanConditionType> booleanCondition,
                                                     HealthConditionType healthCondition) {
    // With no person there is nothing to attach to, and nothing is created or logged.
    if (!person) return nullptr;
    QuorvinBehavior* behavior = nullptr;
    if (IsAtomic(behaviorName)) {
        const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find(behaviorName + "Behavior");
        // An unregistered type and one without a maker both end as null here, and so lead to the
        // missing-behaviour log line.
        std::unique_ptr<engine::Component> made = type && type->make ? type->make() : nullptr;
        // The type is checked while the component is still owned here. If it is not a behaviour it
        // is destroyed at the end of the block and the person stays unchanged; once it is, the
        // plain cast on the result is enough.
        if (made && dynamic_cast<QuorvinBehavior*>(made.get()))
            behavior = static_cast<QuorvinBehavior*>(person->AddComponent(std::move(made)));
        else
            engine::Debug::Log("MISSING BEHAVIOR: " + behaviorName);
    }
    // Names are unique among the complex behaviours and apart from the atomic ones (the
    // loading refuses the others), so one component at most is made.
    if (Ptr<ComplexBehaviorType> doc = FindComplex(behaviorName)) {
        // A document that is neither a sequence nor a choice adds no component, and the method
        // returns null.
        if (auto sequence = std::dynamic_pointer_cast<SequenceBehaviorType>(doc)) {
            // The component is attached before it gets its document, so its creation step cannot
            // rely on the document.
            auto* b = person->AddComponent<SequenceBehavior>();
            b->SetXML(sequence);
            behavior = b;
        } else if (auto choice = std::dynamic_pointer_cast<ChoiceBehaviorType>(doc)) {
            auto* b = person->AddComponent<ChoiceBehavior>();
            b->SetXML(choice);
            behavior = b;
        }
    }
    if (!behavior) return nullptr;
    // These fields are also filled after the creation step has run; code that needs the name,
    // target or conditions belongs in the start step or later.
    behavior->behaviorName = behaviorName;
    behavior->target = target;
    behavior->booleanConditionType = std::move(booleanCondition);
    behavior->healthCondition = healthCondition;
    // Reached only when a behaviour was really added, so failed names leave no event. Without a
    // simulation manager the behaviour still works, just unrecorded.
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get())
        sm->EnqueueRuntimeEvent(person, behaviorName, target, true);
    return behavior;
}

UserBehaviorRef BehaviorManager::InitializeUserBehavior(const PersonBehaviorType& personBehavior) const {
    const std::string name = personBehavior.Name.value_or("");
    UserBehaviorRef d;
    // Uses the passenger list, not IsAtomic, which would let crew actions through.
    if (Listed(allPassengerAtomicBehaviorNames, name)) {
        d = std::make_shared<UserBehavior>();
    } else if (Ptr<ComplexBehaviorType> doc = FindComplex(name)) {
        if (auto sequence = std::dynamic_pointer_cast<SequenceBehaviorType>(doc)) {
            auto s = std::make_shared<UserSequenceBehavior>();
            s->SetXML(sequence);
            d = s;
        } else if (auto choice = std::dynamic_pointer_cast<ChoiceBehaviorType>(doc)) {
            auto c = std::make_shared<UserChoiceBehavior>();
            c->SetXML(choice);
            d = c;
        }
    }
    // Covers unknown names, crew names and documents of another type alike, so callers must be
    // ready for null.
    if (!d) return nullptr;
    d->name = name;
    d->target = personBehavior.Target.value_or("");
    d->booleanCondition = personBehavior.BooleanCondition;
    return d;
}
