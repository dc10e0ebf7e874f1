// The client's 3D views and the game connection: the camera field of view
// with its timed zoom, the camera query a 3D view renders from, the world
// render step, and the script functions and globals of the "3D" module.
//
// Contract: main thread only. The FOV state lives for the whole run; FOV
// values set from outside are clamped to 1..179 degrees, the zoom speed to
// 0..2000 ms per 90 degrees and the visible distance scale to 0.01..1.
#pragma once

#include <cstdint>

struct ViewCameraQuery;

/// Default, target, current and published ("$cameraFov") FOV in degrees.
extern float gDefaultFov;
extern float gTargetFov;
extern float gCameraFov;
extern float gConsoleCameraFov;
/// Milliseconds for a 90 degree FOV change; 0 changes at once.
extern std::int32_t gZoomSpeed;
/// The virtual clock at the last FOV step.
extern std::uint32_t gLastFovUpdateTime;
/// "$pref::Camera::distanceScale".
extern float gVisibleDistanceScale;

/// Advances the zoom toward the target FOV and hands the FOV to the
/// connection's control object; run before every camera query.
void stepCameraFov();
/// Fills the query from the connection to the server; false when there is
/// nothing to render from (no connection, no camera, no controlled object).
bool fillGameCameraQuery(ViewCameraQuery* query);
/// Renders the client scene from the device's current camera.
void renderGameWorld();
/// The connection's FOV change: current and target at once, no zoom.
void onCameraFovChanged(float fov);
