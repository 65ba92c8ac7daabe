#pragma once
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class DunmereLogger;

// The debriefing after a scripted level (scene "DM_Debriefing_Mobile"): the errors the
// player made with their time penalties, then the badge and the time score, and the way
// back to the menu, to the knowledge test after level 4, or into the level again.
class DunmereDebriefingMobile : public engine::Component {
public:
    engine::Handle<engine::GameObject> scoreDebriefing;
    engine::Handle<engine::GameObject> errorDebriefing;
    bool achievementUnlocked = false;
    engine::Handle<engine::Animator> scoreAnimator;

    void ForwardPressed();
    void Replay();
    void OpenStore();
    void SendFeedback();

    // "mailto:" address "?subject=Corvane%20-%20Feedback&body=".
    static std::string FeedbackLink(const std::string& address);

    template <class F>
    static void Reflect(F& f) {
        f("scoreAnimator", &DunmereDebriefingMobile::scoreAnimator);
    }

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine FadeIn();
    engine::Routine StartBaseMusic(float delay);
    engine::Routine UnlockAchievement();
    engine::Routine FadeOutAndLoadMenu();
    engine::Routine FadeAndLoadLevel();

    DunmereLogger* Logger() const;
    void HandAchievementsOver();
    void RevealScorePage();
    void SetText(const char* path, const std::string& text);
    engine::GameObject* Child(const char* path) const;
    bool leaving_ = false;  // a scene-leaving press acts once
};
