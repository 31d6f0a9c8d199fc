#include "screens/game/CameraJump.h"

#include "match/Match.h"
#include "screens/game/MatchCameraControl.h"
#include "world/TerrainEngine.h"

void JumpCamera(CMatchCameraControl& control, CMatch& match, const platform::Vec3& point) {
    control.Focus(point);
    match.Terrain().ForceFogRefresh();
}
