#pragma once
#include "engine/core/Component.h"

// Stereo-eye tuning on the eye cameras "LeftEye" and "RightEye": T and Y move the eyes
// apart or together, G and H turn them; only the first held key of T, Y, G, H acts. It
// also fits its camera's aspect ratio to the screen when the scene starts.
class Stretch : public engine::Component {
protected:
    void Start() override;
    void Update() override;
};
