/*
 * Asks the user for files or folders to open, or for a place to save, and reads or writes the
 * content. Each coroutine first looks at its own override; when that is empty it opens a
 * QFileDialog and suspends until the dialog finishes. Both ways end in the same path handling, so
 * an override still goes through the check for empty paths and, when saving, through the real
 * write. Failed reads and writes surface as StorageError, while a cancelled dialog is an ordinary
 * empty result.
 */
#include "widgets/file_dialogs.h"

#include "core/service_registry.h"
#include "core/storage_error.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace rudo {

namespace {
// The setter and the picker share this one object, created on first use. An empty std::function
// tests false, which selects the real dialog.
FilePickerOverride& pickerOverride()
{
    static FilePickerOverride picker;
    return picker;
}

FilesPickerOverride& filesOverride()
{
    static FilesPickerOverride picker;
    return picker;
}

FileSaverOverride& saverOverride()
{
    static FileSaverOverride saver;
    return saver;
}

FolderPickerOverride& folderOverride()
{
    static FolderPickerOverride picker;
    return picker;
}

// Lists each extension in lower and upper case, since name matching can be case-sensitive: "pdf"
// gives "Dosyalar (*.pdf *.PDF)". An extension without letters, such as "7", is the same in both
// cases and is listed once.
QString nameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& ext : extensions) {
        patterns << QStringLiteral("*.") + ext.toLower();
        if (ext.toUpper() != ext.toLower())
            patterns << QStringLiteral("*.") + ext.toUpper();
    }
    return QStringLiteral("Dosyalar (%1)").arg(patterns.join(QLatin1Char(' ')));
}
} // namespace

// The file is opened now, not when it was picked, so one moved or deleted in between fails here.
// The whole content is held in memory.
QByteArray PickedFile::readAll() const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("Dosya okunamadı (%1): %2").arg(name, f.errorString()));
    return f.readAll();
}

// Stays in force until replaced; setting an empty function brings the real dialog back.
void setFilePickerOverride(FilePickerOverride picker) { pickerOverride() = std::move(picker); }

// The request is taken by value because the coroutine outlives the call: a reference to a caller's
// temporary could dangle after the first suspension.
QCoro::Task<std::optional<PickedFile>> pickSingleFile(PickFileRequest request)
{
    std::optional<QString> path;
    if (pickerOverride()) {
        path = pickerOverride()(request);
    } else {
        QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), request.dialogTitle);
        // The selection is read after the dialog has closed, so closing must not delete it;
        // deleteLater below does that instead.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (!request.allowedExtensions.isEmpty())
            dialog->setNameFilter(nameFilter(request.allowedExtensions));
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (dialog) {
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                path = dialog->selectedFiles().constFirst();
            dialog->deleteLater();
        }
    }
    // An empty path from an override counts as nothing picked, just like a missing one.
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return PickedFile{QFileInfo(*path).fileName(), *path};
}

void setFolderPickerOverride(FolderPickerOverride picker)
{
    folderOverride() = std::move(picker);
    // Hands the registry a callback that empties the override again, so that a reset returns to
    // the real dialog.
    ServiceRegistry::add(QStringLiteral("FolderPickerOverride"), [] { folderOverride() = {}; });
}

QCoro::Task<std::optional<QString>> pickFolder(QString dialogTitle)
{
    std::optional<QString> path;
    if (folderOverride()) {
        path = folderOverride()(dialogTitle);
    } else {
        QWidget* parent = QApplication::activeWindow();
        if (parent && !parent->isVisible())
            parent = nullptr;
        QPointer<QFileDialog> dialog = new QFileDialog(parent, dialogTitle);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        const int result = co_await showDialog(dialog.data());
        // If the dialog was destroyed while waiting, showDialog yields Rejected and this pointer
        // is null; path stays unset and the result is nothing.
        if (dialog) {
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                path = dialog->selectedFiles().constFirst();
            dialog->deleteLater();
        }
    }
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return path;
}

void setFilesPickerOverride(FilesPickerOverride picker)
{
    filesOverride() = std::move(picker);
    ServiceRegistry::add(QStringLiteral("FilesPickerOverride"), [] { filesOverride() = {}; });
}

QCoro::Task<std::vector<PickedFile>> pickFiles(PickFileRequest request)
{
    QStringList paths;
    if (filesOverride()) {
        paths = filesOverride()(request);
    } else {
        QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), request.dialogTitle);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (!request.allowedExtensions.isEmpty())
            dialog->setNameFilter(nameFilter(request.allowedExtensions));
        // Completes also when the dialog is destroyed unanswered.
        const int result = co_await showDialog(dialog.data());
        if (dialog) {
            if (result == QDialog::Accepted)
                paths = dialog->selectedFiles();
            dialog->deleteLater();
        }
    }
    // Empty paths are dropped and the order of the rest is kept, so a cancelled dialog and an
    // override giving only empty strings both end in an empty vector.
    std::vector<PickedFile> files;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            files.push_back(PickedFile{QFileInfo(path).fileName(), path});
    }
    co_return files;
}

void setFileSaverOverride(FileSaverOverride saver)
{
    saverOverride() = std::move(saver);
    ServiceRegistry::add(QStringLiteral("FileSaverOverride"), [] { saverOverride() = {}; });
}

QString saveDialogFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// Nothing is opened for writing until a path is chosen. From then on, any throw destroys the
// QSaveFile uncommitted, and a file already at that path keeps its old content.
QCoro::Task<std::optional<QString>> saveFileWithDialog(SaveFileRequest request)
{
    std::optional<QString> path;
    if (saverOverride()) {
        path = saverOverride()(request);
    } else {
        const QString folder = saveDialogFolder();
        // Over the window in front; a window on its way out (a dialog that has
        // just closed) would take this one with it.
        QWidget* parent = QApplication::activeWindow();
        if (parent && !parent->isVisible())
            parent = nullptr;
        QPointer<QFileDialog> dialog = new QFileDialog(parent, request.dialogTitle);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        if (!request.mimeType.isEmpty())
            dialog->setMimeTypeFilters({request.mimeType});
        // Completes a name typed without an extension: with "yedek.zip" suggested, typing "eski"
        // yields "eski.zip". Only the part after the last dot counts, so "a.tar.gz" gives "gz".
        const QString suffix = QFileInfo(request.suggestedName).suffix();
        if (!suffix.isEmpty())
            dialog->setDefaultSuffix(suffix);
        dialog->setDirectory(folder);
        dialog->selectFile(folder + QLatin1Char('/') + request.suggestedName);
        // Completes also when the dialog is destroyed unanswered.
        const int result = co_await showDialog(dialog.data());
        if (dialog) {
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                path = dialog->selectedFiles().constFirst();
            dialog->deleteLater();
        }
    }
    if (!path || path->isEmpty())
        co_return std::nullopt;
    // QSaveFile writes beside the target and renames on commit: a write cut
    // short leaves no partial file under the chosen name.
    QSaveFile file(*path);
    // Builds the error at the moment of the call, because errorString() must describe the
    // operation that has just failed. It captures by reference and is only used while file and
    // path are alive.
    const auto failed = [&file, &path] {
        return StorageError(
            QStringLiteral("Dosya yazılamadı (%1): %2").arg(QFileInfo(*path).fileName(), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    if (request.sourceFile.isEmpty()) {
        // A short write counts as a failure too, not only the -1 of an error.
        if (file.write(request.bytes) != request.bytes.size())
            throw failed();
    } else {
        QFile source(request.sourceFile);
        // The target is already open here but not committed, so an unreadable source leaves the
        // chosen file as it was.
        if (!source.open(QIODevice::ReadOnly))
            throw StorageError(QStringLiteral("Dosya okunamadı (%1): %2")
                                   .arg(QFileInfo(request.sourceFile).fileName(), source.errorString()));
        // One buffer of 1,048,576 bytes serves the whole copy, which keeps memory use constant. It
        // needs no initialising since only the bytes just read are written: a source of 2,500,000
        // bytes goes in pieces of up to that size until a read returns 0.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        while (true) {
            const qint64 got = source.read(chunk.data(), chunk.size());
            if (got < 0)
                throw failed();
            if (got == 0)
                break;
            if (file.write(chunk.constData(), got) != got)
                throw failed();
        }
    }
    // The chosen name gets the new content only at this step. Errors held back by buffering, such
    // as a full disk, may show up only now, so the result has to be checked before the path is
    // returned.
    if (!file.commit())
        throw failed();
    co_return path;
}

} // namespace rudo
