/*
 * Both functions point the camera control at a spot and then force a fog refresh; JumpCamera is
 * MoveCamera with immediate 1.
 */
#include "screens/game/CameraJump.h"

#include "match/Match.h"
#include "screens/game/MatchCameraControl.h"
#include "world/TerrainEngine.h"

void JumpCamera(CMatchCameraControl& control, CMatch& match, const platform::Vec3& point) {
    MoveCamera(control, match, point, 1);
}

void MoveCamera(CMatchCameraControl& control, CMatch& match, const platform::Vec3& point, int immediate) {
    control.Focus(point, immediate);
    match.Terrain().ForceFogRefresh();
}
