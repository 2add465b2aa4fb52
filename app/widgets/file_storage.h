#pragma once
// Copies picked documents and images into the application's files folder
// ("<documents>/rudo_files/<sub-folder>") under new names, tells image paths
// from others, and deletes stored files without complaint.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

struct StoredFile {
    QString path; // the stored copy
    QString name; // the picked file's own name
};

extern const QStringList kDocumentExtensions;   // pdf, jpg, jpeg, png, heic, webp
extern const QStringList kImageExtensions;      // jpg, jpeg, png, heic, webp
extern const QStringList kAttachmentExtensions; // pdf, xlsx, xls, csv, images, doc, docx

// The files folder: the documents directory followed by "/rudo_files".
QString filesFolder();

// Nothing when the user picked nothing (no folder is touched then).
QCoro::Task<std::optional<StoredFile>> pickAndStoreFile(QStringList extensions, QString subFolder);
QCoro::Task<std::optional<StoredFile>> pickAndStoreDocument(QString subFolder);
QCoro::Task<std::optional<StoredFile>> pickAndStoreImage(QString subFolder);

// Whether the lower-cased path ends with "." and jpg, jpeg, png, heic, webp, gif or bmp.
bool isImagePath(const QString& path);
void deleteStoredFileQuietly(const QString& path);

} // namespace rudo
