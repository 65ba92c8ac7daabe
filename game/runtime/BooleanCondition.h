#pragma once
#include <string>
#include <unordered_map>

#include "engine/core/Object.h"
#include "game/scenario/PersonBehaviorType.h"

class Door;
class Slide;
class Person;

// Evaluates a scenario guard (Not, And, Or and the atomic conditions) for one person and
// the target of the behaviour that asks. The exit lookups by name are cached per
// simulation; the entries are checked handles, so a destroyed door or slide reads as none.
class BooleanCondition {
public:
    static bool Evaluate(const Schemas::BooleanConditionType* condition, Person* person, const std::string& target);
    static bool Evaluate(const Schemas::Ptr<Schemas::BooleanConditionType>& condition, Person* person,
                         const std::string& target) {
        return Evaluate(condition.get(), person, target);
    }

    // The Door of the scene object of that name; null when there is none (not remembered,
    // so an exit that appears later is found).
    static Door* GetDoor(const std::string& doorName);
    // The Slide of the exit; an overwing exit's slide is on "<exit without its last
    // character>Slide". A missing slide is remembered as none for the simulation.
    static Slide* GetSlide(const std::string& slideName);
    static void ResetDictionaries();

    static inline std::unordered_map<std::string, engine::Handle<Door>> doorCache;
    static inline std::unordered_map<std::string, engine::Handle<Slide>> slideCache;

private:
    static bool EvaluateAtomic(Schemas::AtomicBooleanConditionNameType name, Person* person, const std::string& target);
};
