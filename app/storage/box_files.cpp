#include "storage/box_files.h"

#include <QDir>

namespace rudo {

QString boxFilePath(const QString& directory, const QString& name, QLatin1StringView extension)
{
    return QDir::cleanPath(directory) + QLatin1Char('/') + name.toLower() + extension;
}

std::shared_ptr<Box> openPlainBox(const QString& name, const BoxOptions& options)
{
    try {
        return BoxStore::openBox(name, options);
    } catch (const StorageError& e) {
        const QString directory = options.directory.isEmpty() ? BoxStore::directory() : options.directory;
        throw StorageError(
            QStringLiteral("%1 kutusu açılamadı (%2): %3").arg(name, boxFilePath(directory, name), e.message()));
    }
}

} // namespace rudo
