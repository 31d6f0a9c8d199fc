// A jump of the match camera: the view stands over a point at once, and the
// ground is told. Its fog of war covers the patches in view; without the
// word the new place would show the old place's fog until the fog's next
// refresh.
#pragma once

#include "platform/Math.h"

class CMatch;
class CMatchCameraControl;

void JumpCamera(CMatchCameraControl& control, CMatch& match, const platform::Vec3& point);
// Not immediate: the camera glides there over the next frames; the ground is
// told all the same, the place it heads for drawing with its own fog.
void MoveCamera(CMatchCameraControl& control, CMatch& match, const platform::Vec3& point, int immediate);
