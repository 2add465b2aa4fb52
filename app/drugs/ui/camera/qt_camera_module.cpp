// The camera module: the default camera through Qt Multimedia (see
// drugs/ui/camera_feed.h).
#include "drugs/ui/camera/camera_module.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace rudo {
namespace {

// What the device file says about a camera that cannot be used. On Linux a
// camera's id is the path of its video device: a file this user may not open
// means no permission, a file gone means no camera. Elsewhere nothing is known.
std::optional<CameraStatus> deviceFileProblem(const QCameraDevice& device)
{
    const QByteArray path = device.id();
    if (!path.startsWith("/dev/") || ::access(path.constData(), R_OK | W_OK) == 0)
        return std::nullopt;
    if (errno == EACCES || errno == EPERM)
        return CameraStatus::permissionDenied;
    if (errno == ENOENT)
        return CameraStatus::noCamera;
    return std::nullopt;
}

// Why a started camera failed. Qt Multimedia has one error code for every
// failure; its text says "in use" (or the system's "busy") when another
// program holds the device.
CameraStatus failureOf(const QCameraDevice& device, const QString& errorText)
{
    if (const std::optional<CameraStatus> problem = deviceFileProblem(device))
        return *problem;
    if (errorText.contains(QLatin1String("in use"), Qt::CaseInsensitive)
        || errorText.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return CameraStatus::busy;
    return CameraStatus::failed;
}

// The camera, its session and its picture are children of the parent widget
// and go with it.
class QtCameraFeed final : public CameraFeed {
public:
    QtCameraFeed(QWidget* parent, const QCameraDevice& device, const CameraCallbacks& callbacks)
        : m_view(new QVideoWidget(parent)), m_camera(new QCamera(device, parent)),
          m_session(new QMediaCaptureSession(parent))
    {
        m_view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session->setCamera(m_camera);
        m_session->setVideoOutput(m_view);
        QObject::connect(m_camera, &QCamera::errorOccurred, m_view,
                         [error = callbacks.error, device](QCamera::Error e, const QString& text) {
                             if (error && e != QCamera::NoError)
                                 error(failureOf(device, text));
                         });
        QObject::connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, m_view,
                         [frame = callbacks.frame](const QVideoFrame& f) {
                             if (frame && f.isValid())
                                 frame([f] { return f.toImage(); });
                         });
        m_camera->start();
    }

    QWidget* view() const override { return m_view; }
    void stop() override { m_camera->stop(); }

private:
    QVideoWidget* m_view;
    QCamera* m_camera;
    QMediaCaptureSession* m_session;
};

} // namespace
} // namespace rudo

extern "C" __attribute__((visibility("default"))) rudo::CameraFeed*
rudo_open_camera(QWidget* parent, const rudo::CameraCallbacks& callbacks, rudo::CameraStatus* status)
{
    static_assert(std::is_same_v<decltype(&rudo_open_camera), rudo::CameraModuleOpen>);
    *status = rudo::CameraStatus::failed;
    try {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (QMediaDevices::videoInputs().isEmpty() || device.isNull()) {
            *status = rudo::CameraStatus::noCamera;
            return nullptr;
        }
        if (const std::optional<rudo::CameraStatus> problem = rudo::deviceFileProblem(device)) {
            *status = *problem;
            return nullptr;
        }
        auto* feed = new rudo::QtCameraFeed(parent, device, callbacks);
        *status = rudo::CameraStatus::opened;
        return feed;
    } catch (...) {
        return nullptr;
    }
}
