#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/runtime/UserBehavior.h"
#include "game/scenario/ComplexBehaviorType.h"

class QuorvinBehavior;

// The behaviour factory of a level scene: makes the component of an atomic behaviour (the
// name followed by "Behavior") or the sequence or choice of a complex behaviour read from
// "XML/ComplexBehaviors", and the player-side descriptors of the same names.
class BehaviorManager : public engine::Component {
public:
    // Set at the start step, not at creation.
    static inline engine::Handle<BehaviorManager> behaviorManagerInstance;

    static const std::vector<std::string> atomicBehaviorsForAllCharacters;
    static const std::vector<std::string> atomicBehaviorsForAICharacters;
    static const std::vector<std::string> atomicBehaviorsForPassengerCharacters;
    static const std::vector<std::string> atomicBehaviorsForCrewCharacters;

    static constexpr const char* kComplexBehaviorFolder = "XML/ComplexBehaviors";

    // Adds the behaviour to the person's object (its creation step runs at once, its start
    // step next frame) and logs its start; null for a name that is neither atomic nor
    // complex, or an atomic name that has no class yet ("MISSING BEHAVIOR: " + name).
    QuorvinBehavior* AddQuorvinBehavior(engine::GameObject* person, const std::string& behaviorName,
                                        const std::string& target,
                                        Schemas::Ptr<Schemas::BooleanConditionType> booleanCondition,
                                        Schemas::HealthConditionType healthCondition);
    // What the player is expected to do for a request: a plain action for the 52 names
    // every passenger has, a sequence or choice descriptor for a complex name, else none.
    UserBehaviorRef InitializeUserBehavior(const Schemas::PersonBehaviorType& personBehavior) const;
    bool IsAtomic(std::string_view name) const;
    // The complex behaviour of that name, or null.
    Schemas::Ptr<Schemas::ComplexBehaviorType> FindComplex(std::string_view name) const;

    // Reads every complex-behaviour document. An unreadable document, a second document of
    // a name already read, and one named like an atomic behaviour are left out, each with
    // a log line naming its file.
    void LoadComplexBehaviors();

    std::vector<std::string> allPassengerAtomicBehaviorNames;
    std::vector<std::string> allAtomicBehaviorNames;
    std::vector<Schemas::Ptr<Schemas::ComplexBehaviorType>> complexBehaviors;

protected:
    void Start() override;
};
