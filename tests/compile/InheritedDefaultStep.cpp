// Compiled on its own: a step that calls a base's step where the base has none, and so
// would get the engine's default, must not compile; the rest of the file must.
#include "engine/core/Component.h"

class Mid : public engine::Component {};

class Walker : public Mid {
protected:
    void Update() override {
#ifdef CALL_INHERITED_DEFAULT
        Mid::Update();
#endif
    }
    void LateUpdate() override {
#ifdef CALL_INHERITED_DEFAULT
        Component::LateUpdate();
#endif
    }
};

int main() {}
