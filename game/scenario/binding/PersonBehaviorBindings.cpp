/*
 * Registers a person's behaviour and the boolean conditions that guard it. Conditions form a tree:
 * the not, or and and kinds hold further conditions, and the atomic kind ends a branch with a
 * name.
 */
#include "game/scenario/PersonBehaviorType.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas::binding {

void RegisterPersonBehaviorBindings(Registry& r) {
    constexpr auto doc = SchemaDocument::PersonBehavior;
    using P = Presence;

    // Takes a single condition, whereas the or and and kinds take a list marked NonEmpty.
    r.Add<NotBooleanConditionType>(doc, "NotBooleanConditionType")
        .Member("BooleanCondition", &NotBooleanConditionType::BooleanCondition, P::Required);
    r.Add<OrBooleanConditionType>(doc, "OrBooleanConditionType")
        .Repeated("BooleanCondition", &OrBooleanConditionType::BooleanCondition, P::NonEmpty);
    r.Add<AndBooleanConditionType>(doc, "AndBooleanConditionType")
        .Repeated("BooleanCondition", &AndBooleanConditionType::BooleanCondition, P::NonEmpty);
    r.Add<AtomicBooleanConditionType>(doc, "AtomicBooleanConditionType")
        .Member("Name", &AtomicBooleanConditionType::Name, P::Plain);
    // The base gets a variant set but no table of its own, so BindingOf on it would abort;
    // conditions are reached through VariantsOf. Each nested condition carries its own xsi:type.
    r.AddVariants<BooleanConditionType>("BooleanConditionType")
        .Variant<NotBooleanConditionType>()
        .Variant<OrBooleanConditionType>()
        .Variant<AndBooleanConditionType>()
        .Variant<AtomicBooleanConditionType>();

    // HealthCondition has a Specified flag beside it, which must be set along with the value.
    r.Add<PersonBehaviorType>(doc, "PersonBehaviorType")
        .Member("Name", &PersonBehaviorType::Name, P::Optional)
        .Member("Target", &PersonBehaviorType::Target, P::Optional)
        .Flagged("HealthCondition", &PersonBehaviorType::HealthCondition, &PersonBehaviorType::HealthConditionSpecified)
        .Member("BooleanCondition", &PersonBehaviorType::BooleanCondition, P::Optional);
}

}  // namespace Schemas::binding
