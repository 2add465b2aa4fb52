/*
 * Lets the user pick one file, copies its bytes under a freshly generated name into an owner-only
 * sub-folder, and hands back the new path together with the original name. The document and image
 * variants differ only in the extension list they pass to the general coroutine. A cancelled pick
 * ends with nullopt, while a bad folder name or a failed write ends in an exception, so a caller
 * that gets a path can go on to save a record for it.
 */
#include "widgets/file_storage.h"

#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/durable_file.h"
#include "core/storage_error.h"
#include "widgets/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace rudo {

// The entries carry no dot, unlike the endings compared in isImagePath().
const QStringList kDocumentExtensions{QStringLiteral("pdf"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("heic"), QStringLiteral("webp")};
const QStringList kImageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("heic"), QStringLiteral("webp")};
const QStringList kAttachmentExtensions{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("xls"),
                                        QStringLiteral("csv"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("png"), QStringLiteral("heic"), QStringLiteral("webp"),
                                        QStringLiteral("doc"), QStringLiteral("docx")};

QString filesFolder() { return AppPaths::documentsDir() + QStringLiteral("/rudo_files"); }

// Both parameters are taken by value so that the coroutine frame owns them: a reference could
// dangle while co_await is suspended.
QCoro::Task<std::optional<StoredFile>> pickAndStoreFile(QStringList extensions, QString subFolder)
{
    PickFileRequest request;
    request.allowedExtensions = extensions;
    const auto picked = co_await pickSingleFile(request);
    if (!picked)
        co_return std::nullopt;
    // The sub-folder is the caller's own fixed name; it must stay inside the files folder.
    if (subFolder.contains(QLatin1Char('/')) || subFolder.contains(QLatin1Char('\\'))
        || subFolder.startsWith(QLatin1Char('.')))
        throw ArgumentError(QStringLiteral("Geçersiz klasör adı."));
    // The stored files are records: their folders and the files are this user's alone.
    const QString files = filesFolder();
    const QString folder = files + QLatin1Char('/') + subFolder;
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The permissions are set on both levels even when the folders already exist. The execute bit
    // is what lets the owner enter a folder.
    if (!durable::makeFolder(folder, 0700) || !QFile::setPermissions(files, ownerOnly | QFileDevice::ExeOwner)
        || !QFile::setPermissions(folder, ownerOnly | QFileDevice::ExeOwner))
        throw StorageError(QStringLiteral("Dosya klasörü oluşturulamadı."));
    // Only the last ending is kept, with its dot: "a.tar.gz" gives ".gz", and a name without a dot
    // gives no extension.
    const int dot = picked->name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? picked->name.mid(dot) : QString();
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + extension;
    const QByteArray bytes = picked->readAll();
    // The copy and its name are on the disk before the record that names it
    // can be saved: a power cut must not leave a record without its file.
    QFile out(path);
    // The order matters: flush() empties QFile's buffer before the handle is synced, and the
    // folder is synced last for the new name. A failed write returns -1, which differs from the
    // size too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || out.write(bytes) != bytes.size()
        || !out.flush() || !durable::syncHandle(out.handle(), path) || !durable::syncFolder(folder)) {
        // Read the reason first, since close() and remove() reset it.
        const QString why = out.errorString();
        out.close();
        out.remove();
        throw StorageError(QStringLiteral("Dosya kaydedilemedi: %1").arg(why));
    }
    co_return StoredFile{path, picked->name};
}

QCoro::Task<std::optional<StoredFile>> pickAndStoreDocument(QString subFolder)
{
    co_return co_await pickAndStoreFile(kDocumentExtensions, std::move(subFolder));
}

QCoro::Task<std::optional<StoredFile>> pickAndStoreImage(QString subFolder)
{
    co_return co_await pickAndStoreFile(kImageExtensions, std::move(subFolder));
}

bool isImagePath(const QString& path)
{
    const QString lower = path.toLower();
    // Goes by the name alone and does not open the file. "A.JPG" matches after lower-casing; gif
    // and bmp count here although the picker lists leave them out.
    for (const char* ext : {".jpg", ".jpeg", ".png", ".heic", ".webp", ".gif", ".bmp"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

// An empty path does nothing, and a failed removal goes unreported because its result is not read.
void deleteStoredFileQuietly(const QString& path)
{
    if (path.isEmpty())
        return;
    try {
        if (QFile::exists(path))
            QFile::remove(path);
    } catch (...) {
    }
}

} // namespace rudo
