#include "game/effects/FireSource.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

CABINDRILL_COMPONENT(FireSource);

// The box is the trigger volume: its size is the object's scale.
void FireSource::Update() { transform().SetLocalScale(size); }
