#pragma once
// The interface between openCamera() and the camera module
// (librudo_camera.so), the one piece of the program that links Qt Multimedia.
#include "drugs/ui/camera_feed.h"

namespace rudo {

inline constexpr char kCameraModule[] = "librudo_camera.so";
inline constexpr char kCameraOpenSymbol[] = "rudo_open_camera";

// The started camera, or null with *status saying why (the system has no
// camera, or this user may not use it). Never throws.
using CameraModuleOpen = CameraFeed* (*)(QWidget* parent, const CameraCallbacks& callbacks, CameraStatus* status);

} // namespace rudo
