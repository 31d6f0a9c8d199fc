/*
 * Exercises the camera classes: axes, distance and orbiting of a free camera, the perspective
 * matrix, pick rays, frustum planes, the play camera's pitch limits and glide, the cached
 * billboard matrix, scripted travel, and the registry that numbers cameras and pushes projections
 * to a recording device. Most tests share a fixture camera whose view matrix is built directly
 * with MatrixLookAtLH. Pick-ray and frustum results therefore depend only on a known eye, target
 * and projection. The registry test binds the global registry for one block and checks that it is
 * unbound afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/CameraRegistry.h"
#include "platform/GfxRecordingDevice.h"

using namespace platform;

namespace {

// Single-precision pi. The fixture's 45 degree field of view is kPi / 4, so the half angle used by
// the projection is kPi / 8.
constexpr float kPi = 3.14159265f;

// Compares each component on its own against the tolerance, so a failure names the axis that is
// off.
void ExpectVec(const Vec3& v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// A camera 10 units behind the origin looking along +z, 800 x 600, 45 degrees.
struct CameraFixture : ::testing::Test {
    void SetUp() override {
        camera.SetLookAt(Vec3(0, 0, -10), Vec3(0, 0, 0), kPi / 4);
        camera.SetProjection(800, 600);
        // The view matrix is built here from the eye and target with +y up rather than read from
        // the camera, so the pick-ray and frustum tests work from a known matrix.
        camera.view = MatrixLookAtLH(camera.eye, camera.target, Vec3(0, 1, 0));
    }
    CCamera camera;
};

}  // namespace

TEST_F(CameraFixture, LookAtGivesAxesAndDistance) {
    ExpectVec(camera.viewDir, 0, 0, 1);
    ExpectVec(camera.side, 1, 0, 0);
    ExpectVec(camera.up, 0, 1, 0);
    EXPECT_FLOAT_EQ(camera.distance, 10.0f);
    // With the target still at the origin, distance becomes sqrt(0 + 100 + 100) = sqrt(200), about
    // 14.142. The normalised view direction becomes (0, -10, 10) / 14.142 = (0, -0.7071, 0.7071).
    camera.SetEyePoint(Vec3(0, 10, -10));
    EXPECT_NEAR(camera.distance, std::sqrt(200.0f), 1e-4f);
    ExpectVec(camera.viewDir, 0, -std::sqrt(0.5f), std::sqrt(0.5f));
}

TEST_F(CameraFixture, ProjectionMatchesThePerspectiveFormula) {
    // For fov pi/4, yScale = 1 / tan(pi/8), about 2.4142, and the x scale is yScale / aspect =
    // yScale * 600/800, about 1.8107. The z terms f/(f-n) and -n f/(f-n) equal 5000/4999 and
    // -5000/4999 when near is 1 and far is 5000. The (2, 3) entry of 1 is the left-handed w = z
    // term.
    float yScale = 1.0f / std::tan(kPi / 8);
    EXPECT_FLOAT_EQ(camera.aspect, 800.0f / 600.0f);
    EXPECT_NEAR(camera.projection(1, 1), yScale, 1e-4f);
    EXPECT_NEAR(camera.projection(0, 0), yScale * 0.75f, 1e-4f);
    EXPECT_NEAR(camera.projection(2, 2), 5000.0f / 4999.0f, 1e-5f);
    EXPECT_NEAR(camera.projection(3, 2), -5000.0f / 4999.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.projection(2, 3), 1.0f);
}

// A zero width and height would give a zero aspect ratio. The test only requires that no
// projection entry, and no component of a pick ray through pixel (0, 0), becomes infinite or NaN.
TEST_F(CameraFixture, ZeroSizeKeepsEverythingFinite) {
    camera.SetProjection(0, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(camera.projection(r, c)));
    camera.MakePickRay(0, 0, camera.projection, camera.view);
    EXPECT_TRUE(std::isfinite(camera.rayDirection.x) && std::isfinite(camera.rayDirection.y));
}

TEST_F(CameraFixture, PickRaysThroughKnownPixels) {
    // These are tan(pi/8) * aspect, about 0.5523, and tan(pi/8), about 0.4142: the view-space x
    // and y at unit depth on the screen edges. Because the fixture looks along +z with +y up, view
    // and world directions coincide. Pixel y grows downward, so row 0 maps to +y and row 600 to
    // -y, and pixel (400, 300) looks straight ahead.
    float x = 1.0f / camera.projection(0, 0), y = 1.0f / camera.projection(1, 1);
    struct Case {
        float px, py;
        Vec3 expected;
    } cases[] = {
        {400, 300, Vec3(0, 0, 1)},
        {800, 300, Vec3Normalize(Vec3(x, 0, 1))},
        {400, 0, Vec3Normalize(Vec3(0, y, 1))},
        {0, 600, Vec3Normalize(Vec3(-x, -y, 1))},
    };
    for (const Case& c : cases) {
        camera.MakePickRay(c.px, c.py, camera.projection, camera.view);
        // Every ray starts at the eye, whatever the pixel.
        ExpectVec(camera.rayOrigin, 0, 0, -10);
        ExpectVec(camera.rayDirection, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST_F(CameraFixture, FrustumPlanesPointInwards) {
    Plane planes[6];
    CCamera::ExtractFrustumPlanes(camera.view, camera.projection, planes, true);
    // w + z of the clip space: the near plane lies q n / (1 + q) in front of
    // the eye (q = f / (f - n)), half way to the projection's near distance.
    float q = 5000.0f / 4999.0f;
    // With q about 1.0002, q / (1 + q) is about 0.50005, so the near plane sits at z = -9.49995,
    // about half a unit in front of the eye at z = -10. The point at z = -9.7 lies between the eye
    // and that plane, so it fails only plane 0.
    EXPECT_NEAR(planes[0].c, 1.0f, 1e-4f);
    EXPECT_NEAR(planes[0].d, 10.0f - q / (1 + q), 1e-4f);
    // The far plane keeps z up to about 4990, the eye's z plus the far distance of 5000, so z =
    // 5000 lies beyond it.
    EXPECT_NEAR(planes[1].c, -1.0f, 1e-4f);
    EXPECT_NEAR(planes[1].d, 4990.0f, 0.5f);
    struct Case {
        Vec3 point;
        int outsidePlane;  // -1: inside all
    } cases[] = {
        {Vec3(0, 0, 0), -1},  {Vec3(0, 0, -9.7f), 0}, {Vec3(0, 0, 5000), 1}, {Vec3(-100, 0, 0), 2},
        {Vec3(100, 0, 0), 3}, {Vec3(0, 100, 0), 4},   {Vec3(0, -100, 0), 5},
    };
    // PlaneDotCoord below zero means outside: each point must fail exactly its listed plane and
    // pass the other five. At z = 0 the frustum reaches only about 5.5 units to each side and 4.1
    // up and down, so each point 100 units off axis fails one side plane.
    for (const Case& c : cases)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(PlaneDotCoord(planes[i], c.point) < 0, i == c.outsidePlane)
                << "point " << c.point.x << "," << c.point.y << "," << c.point.z << " plane " << i;
}

TEST_F(CameraFixture, RotateWithZeroYawTurnsOnlyAboutSide) {
    // Zero yaw with a pitch of pi/2 turns the view direction about the side axis, from +z down to
    // -y. The eye keeps its distance of 10 from the target at the origin, so it ends at target -
    // viewDir * 10 = (0, 10, 0).
    camera.Rotate(0, kPi / 2);
    ExpectVec(camera.side, 1, 0, 0);
    ExpectVec(camera.viewDir, 0, -1, 0);
    ExpectVec(camera.eye, 0, 10, 0);
}

TEST(PlayCameraTest, PitchOnlyInsideTheLimits) {
    struct Case {
        float viewY;
        bool pitches;
    } cases[] = {{-0.5f, true}, {-0.97f, false}, {-0.02f, false}, {0.3f, false}};
    for (const Case& c : cases) {
        CPlayCamera camera;
        // The eye is placed so that the normalised view direction is (0, viewY, flat), at distance
        // 10 from the target. Only -0.5 may pitch. The steeper, the nearly level and the upward
        // view must leave the y component unchanged.
        float flat = std::sqrt(1 - c.viewY * c.viewY);
        camera.SetLookAt(Vec3(0, -c.viewY * 10, -flat * 10), Vec3(0, 0, 0), 1.0f);
        Vec3 before = camera.viewDir;
        camera.Rotate(0, 0.1f);
        EXPECT_EQ(std::fabs(camera.viewDir.y - before.y) > 1e-4f, c.pitches) << c.viewY;
        // Whether or not the camera pitched, the eye stays 10 units from the target.
        EXPECT_NEAR(Vec3Length(camera.eye - camera.target), 10.0f, 1e-3f);
    }
}

TEST(PlayCameraTest, GlideSnapsWhenTheStepReachesTheDestination) {
    CPlayCamera camera;
    camera.SetLookAt(Vec3(0, 5, -10), Vec3(0, 5, 0), 1.0f);
    camera.distance = 10;
    camera.SetTarget(Vec3(39, 0, 0), 0);  // keeps the target's height
    ExpectVec(camera.moveDestination, 39, 5, 0);
    camera.UpdateMove(0.25f);  // step 19.5
    // After the first step of 19.5 the target is half way, so the glide is still running. The
    // second step covers exactly the remaining 19.5, ends the glide, snaps the target to the
    // destination and keeps the eye at its (0, 0, -10) offset.
    EXPECT_EQ(camera.moving, 1u);
    ExpectVec(camera.target, 19.5f, 5, 0);
    camera.UpdateMove(0.25f);  // exactly the remaining distance
    EXPECT_EQ(camera.moving, 0u);
    ExpectVec(camera.target, 39, 5, 0);
    ExpectVec(camera.eye, 39, 5, -10);
}

TEST_F(CameraFixture, BillboardMatrixIsCachedUntilItsBitClears) {
    // The first call computes and caches the matrix. While the BILLBOARD_FULL bit stays set in
    // billboardMask, a changed view must not change what is returned.
    Matrix first = camera.GetBillboardMatrix(BILLBOARD_FULL);
    camera.view = MatrixLookAtLH(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0));
    EXPECT_EQ(camera.GetBillboardMatrix(BILLBOARD_FULL)(0, 0), first(0, 0));
    // Clearing the mask forces a rebuild from the new view, whose eye at (10, 0, 0) looks along
    // -x.
    camera.billboardMask = 0;
    const Matrix& fresh = camera.GetBillboardMatrix(BILLBOARD_FULL);
    // The inverse view rotation turns the billboard's +z toward the camera's view direction.
    ExpectVec(Vec3TransformNormal(Vec3(0, 0, 1), fresh), -1, 0, 0);
    // The billboard matrix carries rotation only; its translation row is zero.
    EXPECT_EQ(fresh(3, 0), 0.0f);
    // An unknown mode, 99, hands back a reference to the view matrix itself.
    EXPECT_EQ(&camera.GetBillboardMatrix(99), &camera.view);
}

TEST(CameraTravelTest, OneWayAndThereAndBack) {
    CCamera camera;
    camera.SetLookAt(Vec3(0, 10, -10), Vec3(0, 0, 0), 1.0f);
    // The target starts at travelB, the origin. At 5 units per one-second update it reaches
    // travelA = (10, 0, 0) after two updates, when travelDone is set.
    camera.travelB = Vec3(0, 0, 0);
    camera.travelA = Vec3(10, 0, 0);
    camera.travelDone = 0;
    camera.UpdateScriptedMove(1.0f);  // step 5
    EXPECT_EQ(camera.travelDone, 0u);
    camera.UpdateScriptedMove(1.0f);
    EXPECT_EQ(camera.travelDone, 1u);
    ExpectVec(camera.target, 10, 0, 0);

    // Stage 1 adds a hold and a return leg. Two updates reach travelA, the third spends 1 s of the
    // 1.5 s hold, and the fourth passes the hold and sets returning. Two more updates bring the
    // target back to the origin.
    camera.SetTarget(Vec3(0, 0, 0), 1);
    camera.travelStage = 1;
    camera.travelDone = 0;
    camera.holdTime = 1.5f;
    for (int i = 0; i < 2; ++i) camera.UpdateScriptedMove(1.0f);
    ExpectVec(camera.target, 10, 0, 0);
    camera.UpdateScriptedMove(1.0f);  // holding
    EXPECT_EQ(camera.returning, 0u);
    camera.UpdateScriptedMove(1.0f);  // hold over
    EXPECT_EQ(camera.returning, 1u);
    camera.UpdateScriptedMove(1.0f);
    camera.UpdateScriptedMove(1.0f);
    EXPECT_EQ(camera.travelDone, 1u);
    ExpectVec(camera.target, 0, 0, 0);
}

TEST(CameraRegistryTest, NumbersCamerasAndSetsTheLastProjection) {
    CGfxRecordingDevice device;
    {
        // CBound binds the global g_pCameraRegistry to this registry for the block's lifetime, and
        // leaving the block must unbind it.
        CBound<CCameraRegistry> registry(&device);
        EXPECT_TRUE(g_pCameraRegistry.Holds(registry));
        auto* play = new CPlayCamera;
        play->fov = 1.0f;
        auto* other = new CCamera;
        other->fov = 0.5f;
        registry.Register(play);
        registry.Register(other);
        // Indices follow registration order.
        EXPECT_EQ(play->index, 0);
        EXPECT_EQ(other->index, 1);
        registry.UpdateProjections(1024, 768);
        EXPECT_EQ(play->viewportWidth, 1024u);
        // The device ends up holding the last registered camera's projection. The different fov
        // values make it distinguishable from the first camera's.
        Matrix set;
        device.GetTransform(TS_PROJECTION, &set);
        EXPECT_EQ(set(1, 1), other->projection(1, 1));
        EXPECT_NE(set(1, 1), play->projection(1, 1));
    }
    EXPECT_FALSE(g_pCameraRegistry.IsBound());
}
