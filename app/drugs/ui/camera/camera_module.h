#pragma once
// The interface between openCamera() and the camera module
// (librudo_camera.so), the one piece of the program that links Qt Multimedia.
#include "drugs/ui/camera_feed.h"

namespace rudo {

inline constexpr char kCameraModule[] = "librudo_camera.so";
inline constexpr char kCameraOpenSymbol[] = "rudo_open_camera";

// The started camera, or null when the system has none. Never throws.
using CameraModuleOpen = CameraFeed* (*)(QWidget* parent, const CameraCallbacks& callbacks);

} // namespace rudo
