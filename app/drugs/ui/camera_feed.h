#pragma once
// The camera's picture for the barcode page, through Qt Multimedia. Qt
// Multimedia and the libraries it needs are loaded with the camera module when
// the first camera page opens, not at the program's start.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace rudo {

// A started camera showing its picture in a widget.
class CameraFeed {
public:
    virtual ~CameraFeed() = default;
    // The picture, a child of the parent given to openCamera().
    virtual QWidget* view() const = 0;
    virtual void stop() = 0;
};

// Whether the camera shows its picture, and if not, why.
enum class CameraStatus {
    opened,
    noCamera,         // the system has no camera
    permissionDenied, // this user may not use the camera
    busy,             // another program holds the camera
    failed,           // the camera failed for another reason
    moduleMissing     // the camera module could not be loaded
};

struct CameraCallbacks {
    // Each frame shown; the function turns it into an image, on any thread.
    std::function<void(std::function<QImage()> image)> frame;
    // The started camera failed; why, as far as the system tells.
    std::function<void(CameraStatus why)> error;
};

struct CameraOpenResult {
    std::unique_ptr<CameraFeed> feed; // set when opened
    CameraStatus status = CameraStatus::noCamera;
};

// Starts the system's default camera, its picture a child of `parent`.
CameraOpenResult openCamera(QWidget* parent, CameraCallbacks callbacks);

// The camera page's line for a camera that shows no picture: "Kamera
// açılamadı: " and the reason in Turkish, with a hint where one helps. A value
// without a reason of its own gets the general one.
QString cameraFailureText(CameraStatus status);

} // namespace rudo
