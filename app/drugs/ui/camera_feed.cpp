#include "drugs/ui/camera_feed.h"

#include "drugs/ui/camera/camera_module.h"

#include <dlfcn.h>

namespace rudo {

CameraOpenResult openCamera(QWidget* parent, CameraCallbacks callbacks)
{
    // Loaded once, by the first page; found through the program's run path.
    static const CameraModuleOpen open = []() -> CameraModuleOpen {
        void* module = ::dlopen(kCameraModule, RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<CameraModuleOpen>(::dlsym(module, kCameraOpenSymbol)) : nullptr;
    }();
    if (!open)
        return {nullptr, CameraStatus::moduleMissing};
    std::unique_ptr<CameraFeed> feed(open(parent, callbacks));
    if (!feed)
        return {nullptr, CameraStatus::noCamera};
    return {std::move(feed), CameraStatus::opened};
}

} // namespace rudo
