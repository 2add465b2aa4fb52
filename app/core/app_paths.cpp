#include "core/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace rudo {
namespace {
QString g_documents, g_support, g_temp;

QString ensured(const QString& dir)
{
    QDir().mkpath(dir);
    return dir;
}
} // namespace

QString AppPaths::documentsDir()
{
    if (!g_documents.isEmpty())
        return ensured(g_documents);
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::supportDir()
{
    if (!g_support.isEmpty())
        return ensured(g_support);
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QString AppPaths::tempDir()
{
    if (!g_temp.isEmpty())
        return ensured(g_temp);
    return ensured(QDir::tempPath() + QStringLiteral("/rudo-") + qEnvironmentVariable("USER", QStringLiteral("user")));
}

void AppPaths::setDocumentsDir(const QString& dir) { g_documents = dir; }
void AppPaths::setSupportDir(const QString& dir) { g_support = dir; }
void AppPaths::setTempDir(const QString& dir) { g_temp = dir; }
void AppPaths::resetOverrides() { g_documents.clear(); g_support.clear(); g_temp.clear(); }

} // namespace rudo
