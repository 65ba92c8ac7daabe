#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
}

// The look of a passenger model, drawn once at creation (the subclasses dress the
// model, the base sizes it and sets the phase of its animation), and its hurt look,
// applied once, the first frame in which globalEnableHurt is on.
class PassengerPersonalizationManager : public engine::Component {
public:
    // A switch for every model at once that, switched on, brings back the models that sit out
    // their steps while it is off (nothing else can give them anything to do).
    class HurtSwitch {
    public:
        HurtSwitch& operator=(bool on);
        operator bool() const { return on_; }
        // Off, with nobody waiting: a new run.
        void Reset() {
            on_ = false;
            waiting_.clear();
        }

    private:
        friend class PassengerPersonalizationManager;
        bool on_ = false;
        std::vector<engine::Handle<PassengerPersonalizationManager>> waiting_;
    };

    std::vector<engine::TexturePtr> hurtTextures;
    bool localEnableHurt = true;
    bool hurtEnabled = false;
    // Every passenger model shows its hurt look: set after the impact, cleared when a
    // level is left (a look already applied stays).
    static HurtSwitch globalEnableHurt;
    bool highQuality = false;
    bool female = false;
    bool child = false;
    engine::Handle<engine::Animator> animator;

    template <class F>
    static void Reflect(F& f) {
        f("hurtTextures", &PassengerPersonalizationManager::hurtTextures)(
            "localEnableHurt", &PassengerPersonalizationManager::localEnableHurt)(
            "female", &PassengerPersonalizationManager::female)("child", &PassengerPersonalizationManager::child);
    }

protected:
    // The subclasses dress the model first, then call this.
    void Awake() override;
    void Update() override;
    virtual void ApplyHurt() = 0;
};
