/*
 * Builds the shared registry by passing a local one through the register functions, which must use
 * that argument, as calling Instance() there would re-enter the unfinished initialisation.
 */
#include "game/scenario/binding/BindingRegistry.h"

namespace Schemas::binding {

const Registry& Registry::Instance() {
    static const Registry registry = [] {
        Registry r;
        RegisterPersonBehaviorBindings(r);
        RegisterComplexBehaviorBindings(r);
        RegisterTrackBindings(r);
        RegisterEmergencyScenarioBindings(r);
        RegisterAircraftDefinitionBindings(r);
        RegisterBrimlowScenarioBindings(r);
        return r;
    }();
    return registry;
}

}  // namespace Schemas::binding
