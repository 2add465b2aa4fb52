#pragma once
// The one entry to the platform's file-open dialog for a single file.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

struct PickedFile {
    QString name; // the file's own name
    QString path;
    // The file's bytes; StorageError when it cannot be read.
    QByteArray readAll() const;
};

struct PickFileRequest {
    // Extensions without dots; empty: any file.
    QStringList allowedExtensions;
    QString dialogTitle;
};

// The picked file, or nothing when the user picked nothing.
QCoro::Task<std::optional<PickedFile>> pickSingleFile(PickFileRequest request = {});

// Tests answer the dialog with a path (or nothing) instead of showing it.
using FilePickerOverride = std::function<std::optional<QString>(const PickFileRequest&)>;
void setFilePickerOverride(FilePickerOverride picker);

// The platform's folder dialog (suggesting no folder): the chosen folder, or
// nothing when the user cancelled.
QCoro::Task<std::optional<QString>> pickFolder(QString dialogTitle);

// Tests answer the folder dialog with a path (or nothing), given its title.
// Reset between tests.
using FolderPickerOverride = std::function<std::optional<QString>(const QString& title)>;
void setFolderPickerOverride(FolderPickerOverride picker);
// The picked files in the dialog's order (several may be chosen); empty when
// the user picked nothing.
QCoro::Task<std::vector<PickedFile>> pickFiles(PickFileRequest request = {});

// Tests answer the multiple-selection dialog with paths (none: cancelled)
// instead of showing it; an override that throws stands for a failing dialog.
// Reset between tests.
using FilesPickerOverride = std::function<QStringList(const PickFileRequest&)>;
void setFilesPickerOverride(FilesPickerOverride picker);

// The platform's save-file dialog, with the bytes to write where the user chooses.
struct SaveFileRequest {
    QString suggestedName; // file name with its extension
    QByteArray bytes;
    QString mimeType;
    QString dialogTitle;
    // When set, this file is copied to the chosen place instead of `bytes`
    // (large files never held in memory; a copy cut short is removed).
    QString sourceFile = {};
};

// The folder a save dialog starts in: the user's documents folder when it
// exists, else the home folder; a folder that is not there is never suggested.
QString saveDialogFolder();

// Writes the bytes to the chosen file and yields its path; nothing when the
// user cancelled. Throws StorageError when the file cannot be written.
QCoro::Task<std::optional<QString>> saveFileWithDialog(SaveFileRequest request);

// Tests answer the save dialog with a path (or nothing) instead of showing it;
// the bytes are still written there. Reset between tests.
using FileSaverOverride = std::function<std::optional<QString>(const SaveFileRequest&)>;
void setFileSaverOverride(FileSaverOverride saver);

} // namespace rudo
