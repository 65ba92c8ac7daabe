#pragma once
#include "engine/core/Component.h"

// The first scene's work: the record store, the default look settings, then the menu.
class DunmereStarterMobile : public engine::Component {
public:
    // The terms page's accept button.
    static void AcceptTerms();

protected:
    void Awake() override;
    void Start() override;
};
