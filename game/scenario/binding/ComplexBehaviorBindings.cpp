/*
 * Registers the named behaviours that are made of choices or steps, each of which holds a
 * sub-behaviour. The shared base table comes first, the two concrete kinds inherit it, and the
 * variant set then lets either one appear where the base is expected.
 */
#include "game/scenario/ComplexBehaviorType.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas::binding {

void RegisterComplexBehaviorBindings(Registry& r) {
    constexpr auto doc = SchemaDocument::ComplexBehavior;
    using P = Presence;

    // Requests call a complex behaviour by its name, so a nameless one could never run.
    r.Add<ComplexBehaviorType>(doc, "ComplexBehaviorType").Member("Name", &ComplexBehaviorType::Name, P::Required);

    r.Add<ChoiceType>(doc, "ChoiceType")
        .Member("BooleanCondition", &ChoiceType::BooleanCondition, P::Required)
        .Member("SubBehavior", &ChoiceType::SubBehavior, P::Required);
    // The base must already be added: r.Type aborts the program when it finds no table.
    r.Add<ChoiceBehaviorType>(doc, "ChoiceBehaviorType")
        .Inherit(r.Type<ComplexBehaviorType>())
        .Repeated("Choice", &ChoiceBehaviorType::Choice, P::Optional);

    r.Add<StepType>(doc, "StepType")
        .Member("BooleanCondition", &StepType::BooleanCondition, P::Optional)
        .Member("SubBehavior", &StepType::SubBehavior, P::Required)
        .Attribute("repeatable", &StepType::repeatable);
    r.Add<SequenceBehaviorType>(doc, "SequenceBehaviorType")
        .Inherit(r.Type<ComplexBehaviorType>())
        .Repeated("Step", &SequenceBehaviorType::Step, P::Optional);

    // A new kind of complex behaviour needs its own table and an entry here; without the entry its
    // xsi:type is rejected when reading.
    r.AddVariants<ComplexBehaviorType>("ComplexBehaviorType")
        .Variant<ChoiceBehaviorType>()
        .Variant<SequenceBehaviorType>();
}

}  // namespace Schemas::binding
