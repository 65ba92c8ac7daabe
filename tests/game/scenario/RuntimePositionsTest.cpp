/*
 * Checks the two runtime positions made from scenario documents: one holds fixed coordinates, the
 * other finds a scene object by name and answers from its transform. The placeholder tests need a
 * World with its objects in place before a position is constructed, then move or destroy those
 * objects.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/scenario/CoordinatePosition.h"
#include "game/scenario/PlaceholderPosition.h"

using engine::Vector3;

TEST(RuntimePositions, CoordinatesAreNarrowedOnce) {
    Schemas::CoordinatePositionType document;
    // 1.5 and -2.25 are exact in float, so no tolerance is needed. Y is left unset and must read
    // as 0.
    document.X = 1.5;
    document.Z = -2.25;
    CoordinatePosition position(document);
    const QuorvinPosition& any = position;
    EXPECT_EQ(any.GetCoordinates(), Vector3(1.5f, 0, -2.25f));
    EXPECT_EQ(CoordinatePosition(0.1f, 2, 3).GetCoordinates(), Vector3(0.1f, 2, 3));
}

TEST(RuntimePositions, PlaceholderIsFollowed) {
    engine::World world;
    auto* cabin = world.CreateGameObject("Cabin");
    auto* seat = world.CreateGameObject("CSeat1L", &cabin->transform());
    seat->transform().SetLocalPosition({1, 0, 2});

    Schemas::PlaceholderPositionType document;
    document.PlaceholderName = "CSeat1L";
    PlaceholderPosition fromDocument(document);
    PlaceholderPosition byName("CSeat1L");
    ASSERT_TRUE(fromDocument.HasPlaceholder());
    EXPECT_EQ(fromDocument.placeholderGameObject, byName.placeholderGameObject);
    EXPECT_EQ(fromDocument.GetTransform(), &seat->transform());

    // It answers where the placeholder is now, not where it was.
    cabin->transform().SetPosition({10, 0, 0});
    cabin->transform().SetEulerAngles({0, 90, 0});
    EXPECT_LT(Vector3::Distance(byName.GetCoordinates(), seat->transform().position()), 1e-5f);
    // The quarter turn brings the seat's local z of 2 onto the x axis, so x lies within 2 of the
    // cabin's 10; before the move it was 1.
    EXPECT_GT(byName.GetCoordinates().x, 5);
    EXPECT_LT(engine::Quaternion::Angle(byName.GetRotation(), cabin->transform().rotation()), 1e-3f);

    world.Destroy(seat);
    world.Step(0.02);
    EXPECT_FALSE(byName.HasPlaceholder());
    EXPECT_EQ(byName.GetTransform(), nullptr);
}

TEST(RuntimePositions, UnknownNameLeavesNothingToReport) {
    engine::World world;
    Schemas::PlaceholderPositionType unnamed;
    EXPECT_FALSE(PlaceholderPosition("NoSuchPlaceholder").HasPlaceholder());
    EXPECT_FALSE(PlaceholderPosition(unnamed).HasPlaceholder());
    // Zero is also a valid place, so a caller has to ask HasPlaceholder to tell the two apart.
    EXPECT_EQ(PlaceholderPosition().GetCoordinates(), Vector3::zero());
}
