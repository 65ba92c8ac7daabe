/*
 * Ends a run: a cause arrives through the RuntimeLinks hook or GameOver, which stops the
 * simulation clock, stores the tip and icon and starts the coroutine that Sequence picks. The
 * sequences share one shape: act the death out with shake, sound and animation, fade out, wait a
 * second, put the player back in a resting state behind the dark screen, then start ShowMessage.
 * Update draws the message and the gore overlay each frame from the faders and flags that the
 * coroutines set. The buttons then lead through Leave to the next scene.
 */
#include "game/levels/GameOverManager.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/Fire.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/effects/UnderWater.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUI.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/AdEventUtils.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(GameOverManager);

using engine::GameObject;
using engine::Vector3;
using Cause = GameOverCause;

engine::Handle<GameOverManager> GameOverManager::gameOverManagerInstance;

namespace {

// One cause's row: the tip shown on screen, the short description, the icon's file name under
// GUI/BehaviorSprites/, and the flag that GameOver hands to DisableInteraction.
struct CauseRow {
    const char* tip;
    const char* description;
    const char* icon;
    bool headRotation;
};

// By cause value; the texts exist in one text set only.
const CauseRow kCauses[GameOverManager::kCauseCount] = {
    {"当氧气面罩掉落时，\n立即佩戴", "未佩戴氧气面罩", "OxygenMask", false},
    {"如果飞机不稳定或湍流，请系好安全带", "未系好安全带", "SeatBeltFasten", false},
    {"紧急降落时，请系好安全带，保持跑道位置", "没有支撑", "SeatBrace", false},
    {"不要在飞机上给救生衣充气", "在飞机内充气的救生衣", "NoLifeVest", false},
    {"不要在座位上浪费时间\n快速到达最近的可用出口", "溺水（座位）", "GoExit", false},
    {"不要在座位上浪费时间\n快速到达最近的可用出口", "浪费时间，被火击中（座位）", "GoExit", true},
    {"快速到达最近的可用出口\n跟随地板灯", "溺水（过道）", "GoExit", false},
    {"弯下腰并保护鼻子和嘴巴免受烟雾的影响", "在烟雾中没有弯腰", "BendDown", true},
    {"你不会朝着最近的出口走\n改变方向", "走向更远的出口，在烟雾中死去", "GoExit", true},
    {"快速到达最近的可用出口\n跟随地板灯", "浪费时间，被火击中（过道）", "GoExit", true},
    {"远离\n残骸", "从破舱中坠落", "Warning", true},
    {"当门在水位以下时，不要打开它", "在水下打开的门", "NoExit", true},
    {"当门后着火时，\n不要打开它", "在火灾附近打开门", "NoExit", true},
    {"当门后面有杂物时，\n不要打开它", "打开碎片附近的门", "NoExit", true},
    {"下飞机后立即给救生衣充气", "救生衣未充气", "LifeVest", true},
    {"离开机翼\n使用机翼滑轨", "从翅膀上掉下来", "Slide", true},
    {"快速到达远离飞机的安全地点", "停留在不安全区域", "Warning", true},
    {"到达安全的地方\n远离出口", "在机翼上浪费时间", "Warning", false},
    {"坐在木筏上", "在木筏上浪费时间", "Warning", false},
    {"把行李放在飞机上", "因寄存行李而延误", "NoLuggage", false},
    {"疏散成功完成", "成功", "MGGoldMedal", false},
};

// The range check in front of each kCauses lookup by cause. GameOver relies on it too, before it
// indexes safetyTips and fatalSprites.
bool Valid(Cause c) { return int(c) >= 0 && int(c) < GameOverManager::kCauseCount; }

// Path of the vest's mesh below the player's object, through the skeleton's bones; a renamed bone
// makes the lookup find nothing.
constexpr const char* kVestPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/LifeVest";

}  // namespace

const char* GameOverManager::SafetyTip(Cause c) { return Valid(c) ? kCauses[int(c)].tip : ""; }
const char* GameOverManager::Description(Cause c) { return Valid(c) ? kCauses[int(c)].description : ""; }
const char* GameOverManager::IconName(Cause c) { return Valid(c) ? kCauses[int(c)].icon : ""; }
bool GameOverManager::ForcesHeadRotation(Cause c) { return Valid(c) && kCauses[int(c)].headRotation; }

// Reads the copy that Start makes, so before Start has run it doesn't yet give the table's text;
// Description reads the table itself and works at any time.
std::string GameOverManager::GetFatalErrorMessage(Cause c) const {
    return Valid(c) ? fatalErrorDescriptions[std::size_t(c)] : std::string();
}

// The hook is installed in Awake, ahead of Start. The door is stored before GameOver runs because
// the door sequences read openedDoor; a cause without a door overwrites the door of an earlier
// one.
void GameOverManager::Awake() {
    gameOverManagerInstance = this;
    RuntimeLinks::gameOver = [this](Cause cause, engine::Handle<Door> door) {
        openedDoor = door;
        GameOver(cause);
        return true;
    };
    hookInstalled_ = true;
}

// The hook's lambda holds a plain this pointer, so it has to be cleared before the manager goes
// away, or the next error would call into a destroyed object.
void GameOverManager::OnDestroy() {
    if (hookInstalled_) RuntimeLinks::gameOver = nullptr;
}

void GameOverManager::Start() {
    std::string missing;
    for (int i = 0; i < kCauseCount; ++i) {
        safetyTips[std::size_t(i)] = kCauses[i].tip;
        fatalErrorDescriptions[std::size_t(i)] = kCauses[i].description;
        const std::string path = std::string("GUI/BehaviorSprites/") + kCauses[i].icon;
        // A missing icon isn't fatal: its sprite stays empty, and the names are gathered into one
        // warning after the loop.
        if (engine::Texture::Exists(path)) fatalSprites[std::size_t(i)] = engine::Texture::Load(path);
        else if (missing.find(kCauses[i].icon) == std::string::npos) missing += std::string(missing.empty() ? "" : ", ") + kCauses[i].icon;
    }
    if (!missing.empty()) engine::Debug::LogWarning("Game-over screen: no icon under GUI/BehaviorSprites/ for " + missing);
    LoadSounds();
    FindUser();
    // An empty handle is what makes Update look the interface objects up.
    myGOMCanvas = nullptr;
}

void GameOverManager::Update() {
    // The canvas handle doubles as the "already bound" mark: the lookups repeat each frame until
    // "Canvas" is found, which lets the interface appear later than this manager. Each part is
    // optional, and DrawNewGUI skips those that weren't found.
    if (!myGOMCanvas) {
        if (GameObject* panel = world().Find("MessageTextPanel")) {
            textPanel = panel->GetComponent<engine::ui::Image>();
            if (engine::Transform* t = panel->transform().Find("GameOverText")) gameOverText = t->gameObject().GetComponent<engine::ui::Text>();
            if (engine::Transform* t = panel->transform().Find("Image")) gameOverImage = t->gameObject().GetComponent<engine::ui::Image>();
            if (engine::Transform* t = panel->transform().Find("RetryOrExitButtons")) {
                // The handle is kept before the object is hidden, because ShowMessage needs it to
                // switch the buttons on again.
                retryOrExitButtons = &t->gameObject();
                t->gameObject().SetActive(false);
                BindButtons(*t);
            }
        }
        if (GameObject* canvas = world().Find("Canvas")) {
            myGOMCanvas = canvas;
            if (engine::Transform* blood = canvas->transform().Find("BloodPanel"))
                bloodPanel = blood->gameObject().GetComponent<engine::ui::Image>();
        }
    }
    DrawNewGUI();
}

void GameOverManager::DrawNewGUI() {
    if (visualizeMessage) {
        // One fader drives all three elements, but the panel stops at 0.85 so that the scene still
        // shows through: at a value of 0.5 all have alpha 0.5, at 1 the panel has 0.85 and text
        // and icon 1.
        const float c = showMessageFader.GetCosValue();
        if (auto* p = textPanel.get()) p->SetAlpha(std::min(c, 0.85f));
        if (auto* t = gameOverText.get()) {
            t->SetAlpha(c);
            t->text = actualString;
        }
        if (auto* i = gameOverImage.get()) {
            i->SetAlpha(c);
            i->sprite = actualSprite;
        }
        // This branch runs each frame while the message is up, so IsShow limits the ad to one per
        // message. The other branch clears it, which arms it for the next message.
        if (!IsShow) {
            engine::Debug::Log("显示ui");
            AdEventUtils::ShowInterstitialAd();
            IsShow = true;
        }
    } else {
        if (auto* p = textPanel.get()) p->SetAlpha(0.0f);
        if (auto* t = gameOverText.get()) t->SetAlpha(0.0f);
        if (auto* i = gameOverImage.get()) i->SetAlpha(0.0f);
        IsShow = false;
    }
    if (auto* blood = bloodPanel.get()) {
        const float g = goreFader.GetValue();
        const float t = float(engine::Time::time());
        // A pulse of 0 to 0.4 on top of a faded share of up to 0.6. With the fader's cosine value
        // at 1 the alpha swings between 0.6 and 1.0, about once every 1.26 s (2π / 5). The test on
        // g stops the pulse once the fader is down; without it the panel would go on blinking at
        // up to 0.4.
        blood->SetAlpha(g > 0.0f ? engine::Mathf::Lerp(0.0f, 0.4f, (std::sin(5.0f * t) + 1.0f) / 2.0f) + 0.6f * goreFader.GetCosValue()
                                 : 0.0f);
    }
}

// An invalid cause returns before anything changes, so the clock keeps running and the player
// keeps control. The tip and sprite are stored here because ShowMessage, at the end of a sequence,
// is told only success or failure and not the cause.
void GameOverManager::GameOver(Cause cause) {
    if (!Valid(cause)) return;
    if (SimulationManager* manager = SimulationManager::simulationManagerInstance.get()) manager->simulationClockSpeed = 0.0f;
    // FindUser doesn't fetch the passenger component, so it is fetched here on first use; the
    // controls are tried again in case they were absent at Start.
    if (GameObject* user = userGO.get()) {
        if (!userControls) userControls = user->GetComponent<UserControls>();
        if (!userPassenger) userPassenger = user->GetComponent<UserPassenger>();
    }
    actualString = safetyTips[std::size_t(cause)];
    actualSprite = fatalSprites[std::size_t(cause)];
    if (UserControls* controls = userControls.get()) controls->DisableInteraction(ForcesHeadRotation(cause));
    StartCoroutine(Sequence(cause));
}

// Common end of the sequences. The log is saved before the buttons exist for the player, since
// Retry and NewEdit destroy the logger. The buttons come one second later, when the message has
// had its time to fade in.
engine::Routine GameOverManager::ShowMessage(bool success) {
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->SaveLog(success);
    PassengerPersonalizationManager::globalEnableHurt = false;
    visualizeMessage = true;
    showMessageFader.Reset(1.0f);
    showMessageFader.StartFadeUp();
    if (GameObject* buttons = retryOrExitButtons.get())
        if (engine::Transform* label = buttons->transform().Find("NewEdit/Text"))
            if (auto* text = label->gameObject().GetComponent<engine::ui::Text>()) {
                DunmereLogger* logger = DunmereLogger::loggerInstance.get();
                // The label has to match what NewEdit does: level number 8 offers "编辑" (edit) and
                // opens the editor, while any other number, or no logger, offers "新" (new) and a
                // new run.
                text->text = logger && logger->levelNum == 8 ? "编辑" : "新";
            }
    co_await engine::WaitForSeconds(1.0f);
    if (GameObject* buttons = retryOrExitButtons.get()) buttons->SetActive(true);
}

// --- the buttons

void GameOverManager::BindButtons(engine::Transform& buttons) {
    // A button that is missing or has no Button component is skipped, so a panel with fewer
    // buttons still works. The handler is copied into the lambda because bind's parameters are
    // gone by the time of a click.
    auto bind = [&](const char* name, void (GameOverManager::*handler)()) {
        engine::Transform* t = buttons.Find(name);
        if (auto* b = t ? t->gameObject().GetComponent<engine::ui::Button>() : nullptr)
            b->onClick.AddListener(*this, [this, handler] { (this->*handler)(); });
    };
    bind("Retry", &GameOverManager::Retry);
    bind("Exit", &GameOverManager::ExitToMenu);
    bind("NewEdit", &GameOverManager::NewEdit);
}

void GameOverManager::Leave(const std::string& sceneName) { StartCoroutine(CloseSimulationAndLoadScene(sceneName)); }

// Destroys only the logger, so a BrimlowRandom in the world is left for the reloaded scene;
// NewEdit loads the same scene but removes it first. As in the other two handlers, leaving_ makes
// the first press win, since the scene loads a second later and the buttons stay up for half of
// that.
void GameOverManager::Retry() {
    if (leaving_) return;
    leaving_ = true;
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) world().Destroy(&logger->gameObject());
    Leave("AirbusA320");
}

void GameOverManager::ExitToMenu() {
    if (leaving_) return;
    leaving_ = true;
    // The three types are tried in order and only the first one found is destroyed, together with
    // its whole object. The logger is left in place here, unlike in Retry and NewEdit.
    engine::Component* holder = world().FindObjectOfType<BrimlowUI>(true);
    if (!holder) holder = world().FindObjectOfType<BrimlowRandom>(true);
    if (!holder) holder = world().FindObjectOfType<BrimlowEditorScenario>(true);
    if (holder) world().Destroy(&holder->gameObject());
    Leave("DM_Menu_Mobile");
}

void GameOverManager::NewEdit() {
    if (leaving_) return;
    leaving_ = true;
    DunmereLogger* logger = DunmereLogger::loggerInstance.get();
    // The level number is read before the logger is destroyed below, as it decides both whether
    // the generator goes and which scene loads.
    const bool edit = logger && logger->levelNum == 8;
    if (!edit)
        if (BrimlowRandom* generator = world().FindObjectOfType<BrimlowRandom>(true)) world().Destroy(&generator->gameObject());
    if (logger) world().Destroy(&logger->gameObject());
    Leave(edit ? "LevelEditor" : "AirbusA320");
}

// The name is taken by value because the coroutine outlives the call: Leave gets a reference to a
// temporary, which is gone long before LoadScene uses it.
engine::Routine GameOverManager::CloseSimulationAndLoadScene(std::string sceneName) {
    showMessageFader.Reset(1.0f);
    showMessageFader.StartFadeDown();
    co_await engine::WaitForSeconds(0.5f);
    if (GameObject* buttons = retryOrExitButtons.get()) buttons->SetActive(false);
    co_await engine::WaitForSeconds(0.5f);
    // Cleared only after both half seconds: DrawNewGUI sets the alphas to zero as soon as it is
    // false, which would cut the fade down short.
    visualizeMessage = false;
    world().scenes().LoadScene(sceneName);
}

// --- shared steps

void GameOverManager::Shake(float intensity) {
    if (ShakeCamera* shake = ShakeCamera::instance.get()) shake->SetIntensity(intensity);
}

void GameOverManager::Sound(const engine::AudioClipRef& clip) {
    if (engine::AudioSource* source = audioSource.get())
        if (clip) source->PlayOneShot(clip, 1.0f);
}

// GoreUp and GoreDown only start the fader; DrawNewGUI turns its value into the overlay's alpha. A
// sequence that calls GoreUp has to call GoreDown, or the overlay goes on pulsing over the
// message.
void GameOverManager::GoreUp() {
    goreFader.Reset(0.5f);
    goreFader.StartFadeUp();
}

void GameOverManager::GoreDown() {
    goreFader.Reset(0.5f);
    goreFader.StartFadeDown();
}

void GameOverManager::FadeOut() {
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(1.0f);
}

Vector3 GameOverManager::UserPosition() const {
    const GameObject* user = userGO.get();
    return user ? user->transform().position() : Vector3::zero();
}

// The fire is placed at the player's position of this moment and isn't parented, so it doesn't
// follow later moves. myFire keeps it for RemoveFire, which does nothing when no fire was made.
void GameOverManager::LightFire() {
    GameObject* clone = Utility::Instantiate("Prefabs/GameOverFire");
    if (!clone) return;
    clone->transform().SetPositionAndRotation(UserPosition(), engine::Quaternion::identity());
    myFire = clone;
    if (Fire* fire = clone->GetComponent<Fire>()) fire->SetActive(true);
}

void GameOverManager::RemoveFire() {
    if (GameObject* fire = myFire.get()) world().Destroy(fire);
}

void GameOverManager::TriggerUser(const char* name) {
    if (engine::Animator* a = userAnimator.get()) a->SetTrigger(name);
}

void GameOverManager::BoolUser(const char* name, bool value) {
    if (engine::Animator* a = userAnimator.get()) a->SetBool(name, value);
}

void GameOverManager::PlayUser(const char* state) {
    if (engine::Animator* a = userAnimator.get()) a->Play(state);
}

// Chooses the resting pose by isSeated; without a passenger component it takes the seat-block
// pose.
void GameOverManager::PlaySeatedIdle() {
    UserPassenger* up = userPassenger.get();
    PlayUser(up && up->isSeated ? "Seated.IdleSeatedStill" : "OnSeatBlock.IdleOnSeatBlockStill");
}

// An animation that never comes back to "Idle" must not keep the run from its end.
engine::Routine GameOverManager::WaitUntilIdle() {
    // Polls every 0.1 s, returning at once without an animator or when layer 0 is in "Idle".
    // BentDown is cleared on each pass, as a player held in the bent pose wouldn't stand up. Only
    // the animator's flag changes: isBentDown on the passenger keeps the truth, and callers
    // restore the pose from it.
    for (float waited = 0.0f; waited < kIdleWaitLimit; waited += 0.1f) {
        engine::Animator* a = userAnimator.get();
        if (!a || a->GetCurrentAnimatorStateInfo(0).IsName("Idle")) co_return;
        a->SetBool("BentDown", false);
        co_await engine::WaitForSeconds(0.1f);
    }
    engine::Debug::LogWarning("Game-over sequence: the player did not come back to \"Idle\"; going on");
}

// Checks for the component first, so repeated calls leave a single UnderWater on the camera.
void GameOverManager::AddUnderWater() {
    if (GameObject* camera = world().Find("UserCamera"))
        if (!camera->GetComponent<UnderWater>()) camera->AddComponent<UnderWater>();
}

void GameOverManager::StartDrownEffect(float ahead, float rise) {
    AddUnderWater();
    DrownEffect* effect = DrownEffect::instance.get();
    const GameObject* user = userGO.get();
    // The underwater component is added even when the drown effect or the player is absent; only
    // the rest is skipped.
    if (!effect || !user) return;
    const engine::Transform& t = user->transform();
    // Places the effect in front of the player along its facing direction, by 0.35 to 0.5 units
    // for the present callers, and turns it the same way.
    effect->transform().SetPositionAndRotation(t.position() + t.forward() * ahead, t.rotation());
    effect->upValue = rise;
    effect->Play();
}

// The player burns where it stands, the screen goes dark, the fire goes out.
engine::Routine GameOverManager::BurnAndFadeOut(float burnSeconds) {
    // Takes burnSeconds plus one second. The fire is removed and the shaking stopped only after
    // the fade, so neither is seen to end abruptly.
    LightFire();
    Sound(painScream);
    co_await engine::WaitForSeconds(burnSeconds);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    RemoveFire();
    Shake(0.0f);
}

// --- the sequences

engine::Routine GameOverManager::Sequence(Cause cause) {
    switch (cause) {
        case Cause::NoOxygenMask: return NoOxygenMaskGameOver();
        case Cause::NoSeatBelt: return HitOnSeat(true);
        case Cause::NoBrace: return HitOnSeat(false);
        case Cause::EarlyInflateLiveVest: return EarlyInflateLiveVest();
        case Cause::DrownOnSeats: {
            engine::Animator* a = userAnimator.get();
            // The effect sits nearer, 0.4 against 0.5, for a player whose animator is seated; no
            // animator counts as not seated. No trigger is passed, so the player keeps its pose on
            // the seat.
            return Drowning(a && a->GetBool("Seated") ? 0.4f : 0.5f, 2.0f, 1.5f, nullptr, false);
        }
        case Cause::BurstOnSeats: return BurstOnSeats();
        case Cause::DrownOnAisle: return Drowning(0.4f, 2.5f, 1.5f, "DMODrown", false);
        case Cause::InsideSmoke: return CollapseInSmoke(false, 2.0f);
        case Cause::LongInsideSmoke: return CollapseInSmoke(true, 2.0f);
        case Cause::BurstOnAisle: return BurstOnAisle();
        case Cause::FallFromBrokenCabin: return FallFromBrokenCabin();
        case Cause::WaterDoor: return Drowning(0.35f, 2.0f, 0.5f, "DMODrown", true);
        case Cause::FireDoor: return FireDoor();
        case Cause::DebrisDoor: return DebrisDoor();
        case Cause::NoLifeVest: return WaterSlip();
        case Cause::FallFromWings: return FallFromWings();
        case Cause::HurtInUnsafeArea: return HurtInUnsafeArea();
        case Cause::Success: return FadeOnly(true);
        default: return FadeOnly(false);
    }
}

engine::Routine GameOverManager::NoOxygenMaskGameOver() {
    Shake(0.02f);
    co_await engine::WaitForSeconds(0.2f);
    TriggerUser("DMOBump");
    Sound(suffocation);
    co_await engine::WaitForSeconds(1.5f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    Shake(0.0f);
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    StartCoroutine(ShowMessage(false));
}

// Serves both seat causes. With turbulence the hit comes at 1.3 s and the message at 5.8 s (1.3 +
// 0.35 + 1.15 + 2 + 1); without it the hit comes at 0.5 s and the message at 5.0 s.
engine::Routine GameOverManager::HitOnSeat(bool turbulent) {
    if (turbulent) {
        if (engine::AudioSource* source = audioSource.get()) {
            // Played as the source's own clip, while the hit sounds go through PlayOneShot on the
            // same source and so mix with it instead of replacing it.
            source->SetClip(turbulence);
            source->SetVolume(1.0f);
            source->Play();
        }
    }
    Shake(0.5f);
    co_await engine::WaitForSeconds(turbulent ? 1.3f : 0.5f);
    Sound(bodyHit);
    Sound(bump);
    Shake(1.5f);
    TriggerUser("DMOBump");
    const float hitTime = 0.35f;
    co_await engine::WaitForSeconds(hitTime);
    GoreUp();
    Sound(heartBeats);
    // hitTime is taken off again so that the strong shake lasts 1.5 s in all, whatever moment the
    // gore starts at.
    co_await engine::WaitForSeconds(1.5f - hitTime);
    Shake(0.05f);
    co_await engine::WaitForSeconds(2.0f);
    Shake(0.0f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    GoreDown();
    if (ExplosionManager* explosion = ExplosionManager::instance.get()) explosion->Reset();
    // The passenger's flag and the animator's "Brace" have to be cleared together, or the two
    // would disagree about the pose.
    if (UserPassenger* up = userPassenger.get()) up->isBracing = false;
    BoolUser("Brace", false);
    PlayUser("IdleSeatedStill");
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::CollapseInSmoke(bool standUpFirst, float wait) {
    Shake(0.02f);
    // Waiting for "Idle" clears the animator's BentDown flag, which is why only this variant puts
    // the bent pose back at the end. The other variant leaves the flag alone and just waits 0.2 s.
    if (standUpFirst) co_await WaitUntilIdle();
    else co_await engine::WaitForSeconds(0.2f);
    TriggerUser("DMOSmoke");
    Sound(suffocation);
    co_await engine::WaitForSeconds(wait);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    Shake(0.0f);
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    if (standUpFirst)
        if (UserPassenger* up = userPassenger.get(); up && up->isBentDown) {
            BoolUser("BentDown", true);
            co_await engine::WaitForSeconds(0.1f);
        }
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::BurstOnSeats() {
    Shake(0.02f);
    co_await engine::WaitForSeconds(0.2f);
    Sound(explosion);
    co_await engine::WaitForSeconds(1.0f);
    // A cross-fade straight to the state, where the aisle version uses a trigger from "Idle".
    if (engine::Animator* a = userAnimator.get()) a->CrossFade("DunmereSpecific.DeathFireSeated", 0.2f);
    co_await BurnAndFadeOut(2.5f);
    PlaySeatedIdle();
    co_await engine::WaitForSeconds(0.2f);
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::BurstOnAisle() {
    // Taken before anything moves the player, as it is both the place to return to and the source
    // of y and z for the final correction.
    const Vector3 beforeKOPosition = UserPosition();
    Shake(0.02f);
    BoolUser("BentDown", false);
    Sound(explosion);
    co_await engine::WaitForSeconds(1.0f);
    co_await WaitUntilIdle();
    TriggerUser("DMOFire");
    co_await BurnAndFadeOut(2.0f);
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    UserPassenger* up = userPassenger.get();
    if (up && up->isBentDown) {
        BoolUser("BentDown", true);
        co_await engine::WaitForSeconds(0.1f);
    }
    if (GameObject* user = userGO.get()) user->transform().SetPosition(beforeKOPosition);
    co_await engine::WaitForSeconds(0.1f);
    // Back on the middle of the aisle the player stood in.
    using N = Aisle::AisleName;
    // True when any of the player's current zones has one of the given names; expired zones are
    // skipped, and without a passenger it is false.
    auto in = [&](std::initializer_list<N> names) {
        if (!up) return false;
        for (auto& zone : up->currentAisles)
            if (Aisle* a = zone.get())
                for (N n : names)
                    if (a->aisleName == n) return true;
        return false;
    };
    // The first match wins, left aisle before right before wings, for a player standing in several
    // zones. With no match the player stays at the position from before the collapse.
    const char* marker = in({N::From1To2L, N::From2To3L, N::From3To4L, N::From4To5L})   ? "From3To4L"
                         : in({N::From1To2R, N::From2To3R, N::From3To4R, N::From4To5R}) ? "From3To4R"
                         : in({N::WingsTo1, N::WingsTo2})                                ? "WingsTo1"
                                                                                         : nullptr;
    if (marker)
        if (GameObject* m = world().Find(marker))
            if (GameObject* user = userGO.get())
                user->transform().SetPosition(Vector3(m->transform().position().x, beforeKOPosition.y, beforeKOPosition.z));
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::FireDoor() {
    Door* door = openedDoor.get();
    // Decided once, before the waits, and used for the death animation, the resting pose and the
    // door. A missing door counts as not overwing.
    const bool overwing = door && door->isOnWings && !door->isFloorLevel;
    co_await engine::WaitForSeconds(1.0f);
    Shake(0.02f);
    co_await engine::WaitForSeconds(1.0f);
    Sound(explosion);
    co_await engine::WaitForSeconds(0.2f);
    LightFire();
    co_await engine::WaitForSeconds(0.5f);
    if (engine::Animator* a = userAnimator.get())
        a->CrossFade(overwing ? "DunmereSpecific.DeathFireSeated" : "DunmereSpecific.DeathFire", 0.2f);
    Sound(painScream);
    co_await engine::WaitForSeconds(2.5f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    RemoveFire();
    Shake(0.0f);
    if (overwing) PlaySeatedIdle();
    co_await engine::WaitForSeconds(0.2f);
    // The door is fetched again from its handle, since several seconds have passed since the first
    // lookup.
    door = openedDoor.get();
    if (overwing && door)
        if (GameObject* model = door->doorModel.get()) {
            // The rigidbody and the obstacle go first, so that physics and navigation no longer
            // act on the door model when it is set back to its fixed local pose and marked as not
            // open.
            if (auto* body = model->GetComponent<engine::Rigidbody>()) world().Destroy(body);
            if (auto* obstacle = model->GetComponent<engine::NavMeshObstacle>()) world().Destroy(obstacle);
            model->transform().SetLocalPosition(Vector3(1.81f, 4.74f, 2.41f));
            model->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 270.0f, 0.0f));
            door->open = false;
        }
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::HurtInUnsafeArea() {
    Shake(0.08f);
    Sound(explosion);
    co_await engine::WaitForSeconds(1.0f);
    GoreUp();
    Sound(bodyHit);
    TriggerUser("DMOFire");
    co_await engine::WaitForSeconds(2.0f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    GoreDown();
    Shake(0.0f);
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::FallFromWings() {
    Shake(0.08f);
    TriggerUser("DMOSlip");
    co_await engine::WaitForSeconds(1.0f);
    GoreUp();
    Sound(bodyHit);
    co_await engine::WaitForSeconds(1.0f);
    Shake(0.05f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    GoreDown();
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    Shake(0.0f);
    StartCoroutine(ShowMessage(false));
}

// Slides the player one unit along z while the slip animation runs, then ends it in water or on
// the ground depending on the mission.
engine::Routine GameOverManager::FallFromBrokenCabin() {
    Shake(0.08f);
    co_await WaitUntilIdle();
    TriggerUser("DMOSlip");
    // Head and tail positions exist only on this manager type. With any other manager both are
    // zero, the distances tie and the slide goes towards -z.
    auto* mission = dynamic_cast<SimulationManagerForMG*>(SimulationManager::simulationManagerInstance.get());
    const Vector3 head = mission ? mission->originalHeadBottomPosition : Vector3::zero();
    const Vector3 tail = mission ? mission->originalTailBottomPosition : Vector3::zero();
    const Vector3 startPos = UserPosition();
    Vector3 stopPos = startPos;
    // Towards the broken end that is strictly nearer; the tail on a tie.
    stopPos.z += Utils::FloorDistance(startPos, head) < Utils::FloorDistance(startPos, tail) ? 1.0f : -1.0f;
    for (float time = 0.0f; time < 1.0f; time += engine::Time::deltaTime()) {
        // Smoothstep, which starts and ends the slide gently: a quarter of the way through time
        // gives 0.156 of the distance, half gives 0.5.
        const float s = 3.0f * time * time - 2.0f * time * time * time;
        if (GameObject* user = userGO.get()) user->transform().SetPosition(Vector3::Lerp(startPos, stopPos, s));
        co_await engine::NextFrame();
    }
    co_await engine::WaitForSeconds(1.0f);
    const bool onWater = mission && mission->evacuationIsOnWater;
    if (onWater) {
        AddUnderWater();
        Sound(splash);
        co_await engine::WaitForSeconds(1.0f);
        Shake(0.05f);
    } else {
        GoreUp();
        Sound(bodyHit);
        Shake(0.05f);
    }
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    // Gore was raised only on the dry branch, so only that branch lowers it.
    if (!onWater) GoreDown();
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    Shake(0.0f);
    StartCoroutine(ShowMessage(false));
}

// Shared by seat, aisle and door drownings. secondWait sets how long the water rises before the
// player reacts: the aisle case reaches the message after 8.6 s (1 + 1.5 + 5 + 1 + 0.1), the door
// case after 7.6 s. A null trigger also means no return to "Idle", which keeps a seated player
// seated.
engine::Routine GameOverManager::Drowning(float ahead, float rise, float secondWait, const char* trigger, bool closeDoor) {
    StartDrownEffect(ahead, rise);
    co_await engine::WaitForSeconds(1.0f);
    Shake(0.08f);
    co_await engine::WaitForSeconds(secondWait);
    const float drownTime = 2.2f;
    if (trigger) TriggerUser(trigger);
    co_await engine::WaitForSeconds(drownTime);
    Sound(drown);
    co_await engine::WaitForSeconds(5.0f - drownTime);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    if (DrownEffect* effect = DrownEffect::instance.get()) effect->Reset();
    Shake(0.0f);
    if (trigger) PlayUser("Idle");
    // Done behind the dark screen, so the door isn't seen to close again.
    if (closeDoor)
        if (Door* door = openedDoor.get()) door->StartClosingFloorLevel();
    co_await engine::WaitForSeconds(0.1f);
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::WaterSlip() {
    AddUnderWater();
    Shake(0.08f);
    TriggerUser("DMOSlip");
    const float timeSplsh = 1.5f;
    co_await engine::WaitForSeconds(timeSplsh);
    Sound(splash);
    // The splash falls inside a slip of 5.5 s in all; changing timeSplsh moves the sound without
    // changing the length.
    co_await engine::WaitForSeconds(5.5f - timeSplsh);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    PlayUser("Idle");
    co_await engine::WaitForSeconds(0.1f);
    UserPassenger* up = userPassenger.get();
    // The exit is looked up by the name stored on the passenger. Without a name, the exit or its
    // "OutsideRespawnPlace" child, the player stays where the slip left it.
    GameObject* exit = up && !up->chosenExit.empty() ? world().Find(up->chosenExit) : nullptr;
    engine::Transform* respawn = exit ? exit->transform().Find("OutsideRespawnPlace") : nullptr;
    if (respawn)
        if (GameObject* user = userGO.get()) user->transform().SetPosition(respawn->position());
    Shake(0.0f);
    StartCoroutine(ShowMessage(false));
}

engine::Routine GameOverManager::DebrisDoor() {
    GameObject* debris = nullptr;
    if (Door* door = openedDoor.get()) {
        debris = Utility::Instantiate("Prefabs/Debris");
        if (debris) {
            // Parented without keeping the world pose, so the position and rotation set next are
            // relative to the door and fit any door.
            debris->transform().SetParent(&door->transform(), false);
            debris->transform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.9f));
            debris->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
        }
    }
    // A handle rather than the raw pointer, because it is used again after a wait.
    engine::Handle<GameObject> scrapT = debris;
    co_await engine::WaitForSeconds(0.75f);
    if (GameObject* d = scrapT.get())
        if (auto* a = d->GetComponentInChildren<engine::Animator>()) a->SetBool("Scrap", true);
    Shake(0.08f);
    co_await engine::WaitForSeconds(0.75f);
    // From the start, the debris animation begins at 0.75 s, the hit sounds at 1.5 s, gore rises
    // at 2.0 s and the scream follows at 2.5 s; the waits keep sound and picture in step.
    Sound(bodyHit);
    co_await engine::WaitForSeconds(0.5f);
    GoreUp();
    co_await engine::WaitForSeconds(0.5f);
    Sound(painScream);
    TriggerUser("DMOSmoke");
    co_await engine::WaitForSeconds(1.2f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    GoreDown();
    Shake(0.0f);
    co_await engine::WaitForSeconds(0.1f);
    StartCoroutine(ShowMessage(false));
}

// The one sequence with a spoken scolding instead of a death. The six seconds leave room for the
// line before the fade.
engine::Routine GameOverManager::EarlyInflateLiveVest() {
    if (GameObject* voice = world().Find("2DSoundEvent"))
        if (auto* source = voice->GetComponent<engine::AudioSource>())
            source->PlayOneShot(engine::AudioClip::Load("Sounds/DunmereSounds/Shared/English/GP_InflateOutside"), 1.0f);
    SimulationManager* manager = SimulationManager::simulationManagerInstance.get();
    if (manager && manager->useSubtitles)
        if (SubtitleManager* line = SubtitleManager::subtitleManagerInstance.get())
            line->StartNewSubtitle(
                manager->subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano
                    ? "No! Non dovevi gonfiarla adesso!\\nNon hai sentito? Bisogna gonfiarla solo quando si sta per uscire!"
                    : "不！你现在不必给它充气,你没听说吗？你应该只在离开飞机时给它充气！");
    co_await engine::WaitForSeconds(6.0f);
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    if (UserPassenger* up = userPassenger.get()) up->hasInflatedLiveVest = false;
    // The passenger's flag and the vest's mesh are reset together, so that the vest's look agrees
    // with hasInflatedLiveVest being false again.
    if (GameObject* user = userGO.get())
        if (engine::Transform* vest = user->transform().Find(kVestPath))
            if (auto* mesh = vest->gameObject().GetComponent<engine::SkinnedMeshRenderer>()) mesh->SetBlendShapeWeight(0, 100.0f);
    StartCoroutine(ShowMessage(false));
}

// Carries the success ending as well as the causes without a scene; success goes only to the log,
// as GameOver has already chosen the text and icon.
engine::Routine GameOverManager::FadeOnly(bool success) {
    FadeOut();
    co_await engine::WaitForSeconds(1.0f);
    StartCoroutine(ShowMessage(success));
}
