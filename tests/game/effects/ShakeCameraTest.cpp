/*
 * Checks a camera shake whose shown strength eases towards a set intensity and which is laid over
 * the camera's own rotation. The fixture puts the component on one camera with a tilted rest
 * rotation, and each test sets an intensity, steps frames and compares strength or angle. Strength
 * is driven by time, so the expected numbers depend on the frame length, 0.02 s unless a test
 * passes another.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/effects/ShakeCamera.h"

using namespace engine;

namespace {

class ShakeCameraTest : public ::testing::Test {
protected:
    ShakeCameraTest() {
        camera = world.CreateGameObject("UserCamera");
        camera->transform().SetLocalRotation(base);
        shake = camera->AddComponent<ShakeCamera>();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    float AngleFromBase() const { return Quaternion::Angle(camera->transform().localRotation(), base); }

    World world{5};
    // A tilted base makes it visible if the shake were to replace the camera's rotation. The
    // member initialiser runs before the constructor's body, which already uses the value.
    const Quaternion base = Quaternion::Euler(5, 30, 0);
    GameObject* camera;
    ShakeCamera* shake;
};

}  // namespace

// Each frame closes a share of the remaining gap. Rising at 1/60 s that share is 7/60, so the
// strength goes 0.117, then 0.220; falling, it loses 3/60 of itself.
TEST_F(ShakeCameraTest, ShownStrengthRisesAtSevenAndFallsAtThreePerSecond) {
    const double dt = 1.0 / 60.0;
    shake->SetIntensity(1);
    float expected = 0;
    for (int i = 0; i < 5; ++i) {
        Frames(1, dt);
        expected += (1 - expected) * float(dt * 7);
        EXPECT_NEAR(shake->lerpIntensity, expected, 1e-5) << "rising frame " << i;
    }
    shake->SetIntensity(0);
    for (int i = 0; i < 5; ++i) {
        Frames(1, dt);
        expected -= expected * float(dt * 3);
        EXPECT_NEAR(shake->lerpIntensity, expected, 1e-5) << "falling frame " << i;
    }
    // A long frame blends all the way (the factor is clamped to 1).
    shake->SetIntensity(0.6f);
    // Here 0.5 s times 7 gives 3.5; unclamped, the strength would shoot far past 0.6.
    Frames(1, 0.5);
    EXPECT_FLOAT_EQ(shake->lerpIntensity, 0.6f);
}

TEST_F(ShakeCameraTest, TheShakeNeverAccumulates) {
    shake->SetIntensity(1);
    float largest = 0;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        largest = std::max(largest, AngleFromBase());
        // Taking this frame's shake off gives back the unshaken camera.
        ASSERT_LT(Quaternion::Angle(Quaternion::Inverse(shake->addRotation) * camera->transform().localRotation(), base),
                  0.05f);
    }
    EXPECT_GT(largest, 1.0f);   // it does shake
    EXPECT_LT(largest, 50.0f);  // within the noise amplitude (half of 30 + 60 + 10 degrees)
    shake->SetIntensity(0);
    // At 0.02 s a frame the strength keeps 94 percent each time, so 300 frames leave practically
    // nothing.
    Frames(300);
    EXPECT_LT(AngleFromBase(), 0.05f);
}

TEST_F(ShakeCameraTest, ZeroMagnitudeLeavesTheLastShakeInPlace) {
    shake->SetIntensity(1);
    Frames(30);
    Quaternion held = camera->transform().localRotation();
    ASSERT_GT(Quaternion::Angle(held, base), 0.01f);
    // With no magnitude the rotation is no longer written, so the camera stays tilted and does not
    // return to its base.
    shake->magnitude = 0;
    Frames(20);
    EXPECT_EQ(camera->transform().localRotation(), held);
}

TEST_F(ShakeCameraTest, ToZeroFadesFromTheTargetNotFromWhatIsShown) {
    shake->SetIntensity(1);
    Frames(3);
    // Three frames reach only about 0.36. The fade still starts from 1, so the strength jumps up
    // to 0.98 in its first frame and then falls by 0.02 a frame.
    ASSERT_LT(shake->lerpIntensity, 0.5f);
    shake->ToZero(1.0f);
    EXPECT_EQ(shake->Intensity(), 0.0f);
    Frames(1);
    EXPECT_NEAR(shake->lerpIntensity, 0.98f, 1e-3);
    Frames(24);
    EXPECT_NEAR(shake->lerpIntensity, 0.5f, 1e-3);
    Frames(25);
    EXPECT_NEAR(shake->lerpIntensity, 0.0f, 1e-4);
    // Once the fade has run out, easing towards the target resumes.
    shake->SetIntensity(1);
    Frames(1);
    // One eased frame from zero gives 0.02 times 7, which is 0.14.
    EXPECT_NEAR(shake->lerpIntensity, 0.14f, 1e-4);
}

TEST_F(ShakeCameraTest, InstanceReadsAsNoneOnceDestroyed) {
    EXPECT_EQ(ShakeCamera::instance.get(), shake);
    world.Destroy(camera);
    Frames(1);
    EXPECT_FALSE(ShakeCamera::instance);
}
