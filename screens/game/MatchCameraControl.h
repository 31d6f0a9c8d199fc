// The match camera as the player steers it: the wheel zooms between two
// heights, the arrow keys and the window's edges scroll over the map, and the
// view may follow the selection. The match's shakes move it whatever the
// player does, and a script may glide it. The point it looks at keeps to the
// ground, and the sound's listener goes with it.
#pragma once

#include "platform/Math.h"

class CCamera;
class CMatch;
class IScreenHost;

class CMatchCameraControl {
public:
    static constexpr float kMaxZoom = 340.0f;
    static constexpr float kMinZoom = 220.0f;
    static constexpr float kFieldOfView = 0.7853982f;  // pi / 4
    // The match camera pitches only between these steep views.
    static constexpr float kPitchLimitHigh = 0.98f;
    static constexpr float kPitchLimitLow = 0.82f;

    explicit CMatchCameraControl(CCamera* camera) : m_camera(camera) {}

    // Null when the application lent the screen no camera.
    CCamera* Camera() const { return m_camera; }
    // Field of view, projection for the back buffer, zoom limits and view.
    void SetUp(IScreenHost& host);
    void RebuildView();
    // Not immediate: Update glides the view there, frame by frame.
    void Focus(const platform::Vec3& point, int immediate);
    // One frame. While the player may not steer (typing, or waiting for the
    // other players), only the shakes and a script move the view. A view
    // that follows goes with the object the main panel shows (-1: none).
    void Update(float gameDt, IScreenHost& host, CMatch& match, int32_t shownObject, bool steerable);

    // With sound on, positional sounds are heard from where the camera
    // looks, facing the way it looks.
    void PlaceListener() const;
    // Keeps the point looked at on the ground under it, unless the map holds
    // its camera at a fixed height; the view is rebuilt when it moves.
    void FollowGround(CMatch& match);

    bool FollowSelected() const { return m_followSelected; }
    void SetFollowSelected(bool follow) { m_followSelected = follow; }

private:
    // The wheel's zoom and the keys' and edges' scrolling.
    void Steer(float gameDt, IScreenHost& host, CMatch& match);

    CCamera* m_camera;
    bool m_followSelected = false;
};
