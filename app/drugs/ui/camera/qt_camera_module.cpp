// The camera module: the default camera through Qt Multimedia (see
// drugs/ui/camera_feed.h).
#include "drugs/ui/camera/camera_module.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMetaEnum>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace rudo {
namespace {

// The camera, its session and its picture are children of the parent widget
// and go with it.
class QtCameraFeed final : public CameraFeed {
public:
    QtCameraFeed(QWidget* parent, const CameraCallbacks& callbacks)
        : m_view(new QVideoWidget(parent)), m_camera(new QCamera(QMediaDevices::defaultVideoInput(), parent)),
          m_session(new QMediaCaptureSession(parent))
    {
        m_view->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        m_session->setCamera(m_camera);
        m_session->setVideoOutput(m_view);
        QObject::connect(m_camera, &QCamera::errorOccurred, m_view, [error = callbacks.error](QCamera::Error e) {
            const char* name = QMetaEnum::fromType<QCamera::Error>().valueToKey(e);
            if (error)
                error(QLatin1String(name ? name : ""));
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
rudo_open_camera(QWidget* parent, const rudo::CameraCallbacks& callbacks)
{
    static_assert(std::is_same_v<decltype(&rudo_open_camera), rudo::CameraModuleOpen>);
    try {
        if (QMediaDevices::videoInputs().isEmpty())
            return nullptr;
        return new rudo::QtCameraFeed(parent, callbacks);
    } catch (...) {
        return nullptr;
    }
}
