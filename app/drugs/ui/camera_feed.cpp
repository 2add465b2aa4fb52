#include "drugs/ui/camera_feed.h"

#include "core/module_symbol.h"
#include "drugs/ui/camera/camera_module.h"

namespace rudo {

CameraOpenResult openCamera(QWidget* parent, CameraCallbacks callbacks)
{
    // Loaded once, by the first page; found through the program's run path.
    static const auto open = reinterpret_cast<CameraModuleOpen>(loadModuleSymbol(kCameraModule, kCameraOpenSymbol));
    if (!open)
        return {nullptr, CameraStatus::moduleMissing};
    std::unique_ptr<CameraFeed> feed(open(parent, callbacks));
    if (!feed)
        return {nullptr, CameraStatus::noCamera};
    return {std::move(feed), CameraStatus::opened};
}

} // namespace rudo
