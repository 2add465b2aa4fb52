/*
 * Loads the camera module on first use, hands it the page's callbacks and wraps its raw answer in
 * an owned feed with a status. The failure statuses are put into words separately, so the page can
 * show errors from opening and from a running camera alike.
 */
#include "drugs/ui/camera_feed.h"

#include "core/module_symbol.h"
#include "drugs/ui/camera/camera_module.h"

namespace rudo {

CameraOpenResult openCamera(QWidget* parent, CameraCallbacks callbacks)
{
    // Loaded once, by the first page; found through the program's run path.
    static const auto open = reinterpret_cast<CameraModuleOpen>(loadModuleSymbol(kCameraModule, kCameraOpenSymbol));
    // The static keeps a failed load too: later pages get moduleMissing without another attempt.
    if (!open)
        return {nullptr, CameraStatus::moduleMissing};
    CameraStatus status = CameraStatus::failed;
    std::unique_ptr<CameraFeed> feed(open(parent, callbacks, &status));
    // A null feed is never reported as opened, so callers may use the feed whenever the status
    // says opened.
    if (!feed)
        return {nullptr, status == CameraStatus::opened ? CameraStatus::failed : status};
    return {std::move(feed), CameraStatus::opened};
}

QString cameraFailureText(CameraStatus status)
{
    const QString head = QStringLiteral("Kamera açılamadı: ");
    switch (status) {
    case CameraStatus::noCamera:
        return head + QStringLiteral("bu bilgisayarda kamera bulunamadı.");
    case CameraStatus::permissionDenied:
        return head + QStringLiteral("kameraya erişim izni yok. Kamera iznini kontrol edin.");
    case CameraStatus::busy:
        return head
               + QStringLiteral(
                   "kamera başka bir program tarafından kullanılıyor. O programı kapatıp yeniden deneyin.");
    case CameraStatus::moduleMissing:
        return head + QStringLiteral("kamera bileşeni yüklenemedi.");
    // No default label, so a compiler can warn when a new status is not handled.
    case CameraStatus::opened:
    case CameraStatus::failed:
        break;
    }
    return head + QStringLiteral("kamerada bir hata oluştu.");
}

} // namespace rudo
