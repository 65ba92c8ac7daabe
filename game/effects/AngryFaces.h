#pragma once
#include "engine/core/Component.h"

// On passenger models that wear an angry face: the softened mode calms it when the scene
// starts.
class AngryFaces : public engine::Component {
protected:
    void Start() override;
};
