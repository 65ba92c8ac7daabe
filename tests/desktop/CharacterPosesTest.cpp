#include "tests/desktop/WindowTest.h"

#include <cstdlib>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"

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

}  // namespace
}  // namespace engine
