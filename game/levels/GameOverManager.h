#pragma once
#include <array>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "game/common/Fader.h"
#include "game/levels/FatalErrorSequence.h"
#include "game/runtime/RuntimeLinks.h"

namespace engine {
class Transform;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine
class Door;
class Fire;

// Ends a run of a generated or editor mission: stops the clock, locks the player, plays
// the cause's short sequence and shows the end-of-run screen (tip, icon, then Retry, Exit
// and New or Edit). One per aircraft scene; it installs itself as the runtime's game-over.
class GameOverManager : public FatalErrorSequence {
public:
    using FatalErrorCause = GameOverCause;
    static constexpr int kCauseCount = int(FatalErrorCause::Success) + 1;
    // Longest wait for the player's animation to come back to "Idle" before a sequence
    // goes on regardless.
    static constexpr float kIdleWaitLimit = 5.0f;

    static engine::Handle<GameOverManager> gameOverManagerInstance;

    void GameOver(FatalErrorCause cause);
    std::string GetFatalErrorMessage(FatalErrorCause cause) const;
    // The end-of-run buttons; each acts once, the first press wins.
    void Retry();
    void ExitToMenu();
    void NewEdit();

    // The texts of each cause (one text set only) and its icon's picture name.
    static const char* SafetyTip(FatalErrorCause cause);
    static const char* Description(FatalErrorCause cause);
    static const char* IconName(FatalErrorCause cause);
    static bool ForcesHeadRotation(FatalErrorCause cause);

    // Fields in the order the game knows them, after the sequences'.
    std::array<std::string, kCauseCount> safetyTips;
    std::array<std::string, kCauseCount> fatalErrorDescriptions;
    std::string actualString;
    bool visualizeMessage = false;
    Utility::Fader showMessageFader{0.0f, Utility::Fader::Directions::up, 1.0f};
    Utility::Fader goreFader{0.0f, Utility::Fader::Directions::up, 0.2f};
    engine::Handle<Door> openedDoor;
    bool fearful = true;
    engine::Handle<engine::GameObject> myGOMCanvas;
    engine::Handle<engine::ui::Image> bloodPanel;
    engine::Handle<engine::ui::Image> textPanel;
    engine::Handle<engine::ui::Text> gameOverText;
    engine::Handle<engine::ui::Image> gameOverImage;
    std::array<engine::SpritePtr, kCauseCount> fatalSprites;
    engine::SpritePtr actualSprite;
    engine::Handle<engine::GameObject> retryOrExitButtons;
    bool IsShow = false;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine ShowMessage(bool success);
    engine::Routine CloseSimulationAndLoadScene(std::string sceneName);
    void DrawNewGUI();
    void Leave(const std::string& sceneName);
    void BindButtons(engine::Transform& buttons);
    engine::Routine Sequence(FatalErrorCause cause);

    // The sequences, one per cause.
    engine::Routine NoOxygenMaskGameOver();
    engine::Routine HitOnSeat(bool turbulent);  // NoSeatBeltGameOver and NoBraceGameOver
    engine::Routine CollapseInSmoke(bool standUpFirst, float wait);  // SmokeGameOver, LongSmokeGameOver
    engine::Routine BurstOnSeats();
    engine::Routine BurstOnAisle();
    engine::Routine FireDoor();
    engine::Routine HurtInUnsafeArea();
    engine::Routine FallFromWings();
    engine::Routine FallFromBrokenCabin();
    engine::Routine Drowning(float ahead, float rise, float secondWait, const char* trigger, bool closeDoor);
    engine::Routine WaterSlip();
    engine::Routine DebrisDoor();
    engine::Routine EarlyInflateLiveVest();
    engine::Routine FadeOnly(bool success);  // KeepLuggage, WastedTimeOnWing, WastedTimeOnRaft, Success

    // The steps they share.
    void Shake(float intensity);
    void Sound(const engine::AudioClipRef& clip);
    void GoreUp();
    void GoreDown();
    void FadeOut();
    void LightFire();
    void RemoveFire();
    void TriggerUser(const char* name);
    void BoolUser(const char* name, bool value);
    void PlayUser(const char* state);
    engine::Routine WaitUntilIdle();
    engine::Routine BurnAndFadeOut(float burnSeconds);
    void StartDrownEffect(float ahead, float rise);
    void AddUnderWater();
    void PlaySeatedIdle();
    engine::Vector3 UserPosition() const;

    engine::Handle<engine::GameObject> myFire;
    bool leaving_ = false;
    bool hookInstalled_ = false;
};
