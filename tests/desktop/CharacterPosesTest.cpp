#include "tests/desktop/WindowTest.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// Three passengers side by side facing a camera 3 m in front of them at sitting eye height.
class CharacterPosesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!session) return;
        GameObject* eye = world.CreateGameObject("Eye");
        eye->transform().SetPositionAndRotation({0, 1.0f, 3}, Quaternion::LookRotation({0, 0, -1}));
        eye->SetTag("MainCamera");
        eye->AddComponent<Camera>()->fieldOfView = 60;
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().SetEulerAngles({50, 160, 0});
        sun->AddComponent<Light>()->type = LightType::Directional;
        RenderWorld::Current().settings.ambientLight = {0.4f, 0.4f, 0.4f, 1};
        const char* looks[] = {"PassengerFemaleHigh", "PassengerMaleHigh", "PassengerChildHigh"};
        for (int i = 0; i < 3; ++i) {
            GameObject* p = Resources::Instantiate(std::string("Prefabs/Characters/") + looks[i]);
            ASSERT_TRUE(p);
            p->transform().SetPosition({float(i - 1) * 0.6f, 0, 0});
            p->transform().SetLocalScale({1, 1, 1});
            people.push_back(p);
        }
    }
    Picture Show(const char* state) {
        for (GameObject* p : people) p->GetComponent<Animator>()->Play(state, 0, 0.0f);
        Picture shot = Run(3);
        if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
            std::string error;
            session->SaveScreenshot(std::string(dir) + "/poses-" + state + ".png", error);
        }
        return shot;
    }
    // Person pixels (unlike the background) in a band of the picture, as shares from the top.
    static int Band(const Picture& p, float top, float bottom) {
        Color background = p.At(2, 2);
        return p.CountUnlike(background, 0.08f, 0.2f, top, 0.8f, bottom);
    }

    std::vector<GameObject*> people;
};

// The band at 1.35 to 1.6 m holds the heads of people standing, none of people seated.
TEST_F(CharacterPosesTest, SeatedAndBracedPeopleSitLowerThanStandingOnes) {
    // 3 m away with a 60 degree view, a metre spans 0.29 of the picture's height.
    auto heightAt = [](float metres) { return 0.5f - (metres - 1.0f) * 0.289f; };
    const float top = heightAt(1.6f), bottom = heightAt(1.35f);
    EXPECT_GT(Band(Show("Standing.IdleVariant1"), top, bottom), 400) << "standing heads";
    EXPECT_LT(Band(Show("Seated.IdleSeated"), top, bottom), 20) << "seated heads lower";
    Picture braced = Show("Posture.KeepBracePosition");
    EXPECT_LT(Band(braced, heightAt(1.2f), heightAt(1.05f)), Band(Show("Seated.IdleSeated"), heightAt(1.2f), heightAt(1.05f)))
        << "braced heads lower still";
}

// A seated row in the cabin, seen from the aisle beside it: the passengers show on their
// seats instead of inside them.
using CharacterPosesCabinTest = WindowTest;

TEST_F(CharacterPosesCabinTest, ASeatedRowShowsItsPassengers) {
    ASSERT_TRUE(world.scenes().LoadScene("AirbusA320"));
    world.Step(0.02);
    // The mission's interface starts black until its level fades in; only the cabin matters here.
    for (ui::Canvas* c : world.FindObjectsOfType<ui::Canvas>()) c->gameObject().SetActive(false);
    GameObject* aisleSeat = world.Find("PlaneAndPlaceholders/C10");
    ASSERT_TRUE(aisleSeat);
    Vector3 row = aisleSeat->transform().position();
    GameObject* eye = world.CreateGameObject("RowCamera");
    eye->SetTag("MainCamera");
    // From the aisle, across the row.
    eye->transform().SetPositionAndRotation({0.45f, 1.25f, row.z + 0.1f}, Quaternion::LookRotation({-1, -0.3f, 0}));
    eye->AddComponent<Camera>()->fieldOfView = 60;
    Picture empty = Run(3);
    const char* looks[] = {"PassengerFemaleHigh", "PassengerMaleHigh", "PassengerChildHigh"};
    const char* seats[] = {"A10", "B10", "C10"};
    for (int i = 0; i < 3; ++i) {
        GameObject* seat = world.Find(std::string("PlaneAndPlaceholders/") + seats[i]);
        GameObject* p = Resources::Instantiate(std::string("Prefabs/Characters/") + looks[i]);
        ASSERT_TRUE(seat && p);
        p->transform().SetPositionAndRotation(seat->transform().position(), seat->transform().rotation());
        p->GetComponent<Animator>()->Play("Seated.IdleSeated", 0, 0.0f);
    }
    Picture seated = Run(3);
    if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
        std::string error;
        session->SaveScreenshot(std::string(dir) + "/seated-row.png", error);
    }
    int changed = seated.ChangedFrom(empty);
    EXPECT_GT(changed, seated.width * seated.height / 40) << "three passengers in a good part of the view";
}

}  // namespace
}  // namespace engine
