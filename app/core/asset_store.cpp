/*
 * Finds built-in assets on disk and reads them whole. read goes through locate, which normalises
 * the path and takes the first root that holds the file. While g_root is set it replaces the whole
 * search, so there is no fallback to the usual roots.
 */
#include "core/asset_store.h"

#include "core/build_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rudo {
namespace {
QString g_root;

QStringList roots()
{
    if (!g_root.isEmpty())
        return {g_root};
    const QString appDir = QCoreApplication::applicationDirPath();
    return {appDir + QStringLiteral("/assets"), appDir + QStringLiteral("/../assets"),
            QStringLiteral(RUDO_SOURCE_ASSETS)};
}

// "assets/x/y" and "x/y" both name the file x/y under the assets root.
QString relative(QString path)
{
    // Only one prefix is dropped: "assets/assets/x" becomes "assets/x".
    if (path.startsWith(QLatin1String("assets/")))
        path = path.mid(7);
    return path;
}
} // namespace

QString AssetStore::locate(const QString& assetPath)
{
    const QString rel = relative(assetPath);
    // The test is on the plain text, so a name such as "a..b" is refused too.
    if (rel.isEmpty() || rel.contains(QLatin1String("..")))
        return {};
    for (const QString& root : roots()) {
        const QString candidate = QDir(root).filePath(rel);
        // A folder of that name does not count, and the search goes on with the next root.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

std::optional<QByteArray> AssetStore::read(const QString& assetPath)
{
    const QString path = locate(assetPath);
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

void AssetStore::setRootOverride(const QString& root) { g_root = root; }

} // namespace rudo
