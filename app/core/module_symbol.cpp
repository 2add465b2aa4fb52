#include "core/module_symbol.h"

#include "core/mask_home_dir.h"

#include <QDebug>
#include <QString>

#include <dlfcn.h>

namespace rudo {
namespace {

// The loader's reason for the last failure, with the home folder masked (it
// names the module's path).
QString loaderError()
{
    const char* reason = ::dlerror();
    return maskHomeDir(reason ? QString::fromLocal8Bit(reason) : QStringLiteral("bilinmeyen neden"));
}

} // namespace

void* loadModuleSymbol(const char* module, const char* symbol)
{
    void* handle = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning().noquote() << QStringLiteral("Modül yüklenemedi:") << loaderError();
        return nullptr;
    }
    ::dlerror(); // clears an earlier failure, so that the one below is this lookup's
    void* found = ::dlsym(handle, symbol);
    if (!found)
        qWarning().noquote() << QStringLiteral("Modülde %1 bulunamadı:").arg(QString::fromLatin1(symbol))
                             << loaderError();
    return found;
}

} // namespace rudo
