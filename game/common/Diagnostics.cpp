/*
 * Gathers the component registrations of five classes that are defined wholly in their headers.
 */
#include "engine/core/Registry.h"
#include "game/common/EmptyComponents.h"
#include "game/common/OVRIgnoreRaycast.h"
#include "game/common/StereoTest.h"

CABINDRILL_COMPONENT(OVRIgnoreRaycast);
CABINDRILL_COMPONENT(StereoTest);
CABINDRILL_COMPONENT(GameManager);
CABINDRILL_COMPONENT(ScreenShoter);
CABINDRILL_COMPONENT(CheckIosAppBridge);
