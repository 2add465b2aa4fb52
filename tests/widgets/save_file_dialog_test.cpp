/*
 * Drives the real save dialog from the outside: a coroutine asks for a file to be saved, the test
 * waits until the dialog is visible, accepts or rejects it, and then runs the task to its end. The
 * order matters, since the task cannot finish while its dialog is open. One test replaces the
 * dialog with a fixed answer, and the last one points the environment at an empty home folder to
 * check where the dialog starts.
 */
#include "widgets/file_dialogs.h"

#include "common/test_support.h"
#include "core/service_registry.h"
#include "core/storage_error.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The save call does not hand out its dialog, so it is searched for among the top-level widgets.
// Hidden dialogs are passed over, as one already closed may still exist.
QFileDialog* openSaveDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// The request is taken by value, because a reference to the caller's temporary would dangle once
// the coroutine is suspended. The target of out must outlive the task.
QCoro::Task<> save(SaveFileRequest request, std::optional<QString>* out)
{
    *out = co_await saveFileWithDialog(std::move(request));
}

} // namespace

TEST(SaveFileDialogTest, TheDialogSuggestsTheNameAndTheBytesGoWhereTheUserChose)
{
    const QString path = test::tempDir() + QStringLiteral("/seçilen.rtf");
    std::optional<QString> saved;
    auto task = save({QStringLiteral("Kardiyoloji.rtf"), QByteArray("{\\rtf1}"), QStringLiteral("application/rtf"),
                      QStringLiteral("Kaydet")},
                     &saved);
    ASSERT_TRUE(test::waitFor([] { return openSaveDialog() != nullptr; }));
    QFileDialog* dialog = openSaveDialog();
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/Kardiyoloji.rtf")));
    dialog->selectFile(path);
    // QFileDialog::accept is protected, so it is called through QDialog, where it is public; being
    // virtual, the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    test::runTask(std::move(task));
    EXPECT_EQ(saved, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\\rtf1}"));

    // Cancelled: nothing, and nothing written.
    auto cancelled = save({QStringLiteral("b.rtf"), QByteArray("x"), {}, {}}, &saved);
    ASSERT_TRUE(test::waitFor([] { return openSaveDialog() != nullptr; }));
    openSaveDialog()->reject();
    test::runTask(std::move(cancelled));
    // saved still held the first path, so an empty value proves that the cancelled task wrote its
    // result.
    EXPECT_EQ(saved, std::nullopt);
}

TEST(SaveFileDialogTest, TheTestAnswerIsWrittenAndAFailedWriteThrows)
{
    // The folder "yok" is not created, so opening the file for writing fails.
    setFileSaverOverride([](const SaveFileRequest&) { return std::optional<QString>(test::tempDir() + "/yok/a.pdf"); });
    EXPECT_THROW(test::runTask(saveFileWithDialog({QStringLiteral("a.pdf"), QByteArray("%PDF"), {}, {}})),
                 StorageError);
    // The answer is forgotten between tests.
    ServiceRegistry::reset(QStringLiteral("FileSaverOverride"));
    std::optional<QString> saved;
    auto task = save({QStringLiteral("a.pdf"), QByteArray("%PDF"), {}, {}}, &saved);
    ASSERT_TRUE(test::waitFor([] { return openSaveDialog() != nullptr; }));
    openSaveDialog()->reject();
    test::runTask(std::move(task));
}

// A new account may have no documents folder: the dialog then starts in the
// home folder, never in a folder that is not there.
TEST(SaveFileDialogTest, TheDialogStartsInTheDocumentsFolderOrElseInHome)
{
    struct Env {
        const char* name;
        QByteArray value;
        bool set;
    };
    // qgetenv returns an empty value both for an unset and for an empty variable, so whether it
    // was set is kept separately.
    std::vector<Env> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
        saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    // A destructor restores the environment even when an ASSERT leaves the test early. It refers
    // to the list, which is declared first and so destroyed later.
    struct Restore {
        std::vector<Env>& env;
        ~Restore()
        {
            for (const Env& e : env)
                e.set ? qputenv(e.name, e.value) : qunsetenv(e.name);
        }
    } restore{saved};

    const QString home = QDir(test::tempDir()).filePath(QStringLiteral("yeni-hesap"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    const QString name = QStringLiteral("Hasta Kartı H-0001.pdf");

    // The case without the folder has to come first, since the folder stays once it is made.
    for (const bool withDocuments : {false, true}) {
        if (withDocuments) {
            ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
        }
        const QString folder = withDocuments ? home + QStringLiteral("/Documents") : home;
        EXPECT_EQ(saveDialogFolder(), folder);
        std::optional<QString> saved;
        auto task = save({name, QByteArray("%PDF"), QStringLiteral("application/pdf"), QStringLiteral("PDF paylaş")},
                         &saved);
        ASSERT_TRUE(test::waitFor([] { return openSaveDialog() != nullptr; }));
        QFileDialog* dialog = openSaveDialog();
        EXPECT_EQ(dialog->directory().absolutePath(), folder) << withDocuments;
        EXPECT_EQ(dialog->selectedFiles().value(0), folder + QLatin1Char('/') + name) << withDocuments;
        static_cast<QDialog*>(dialog)->accept();
        test::runTask(std::move(task));
        EXPECT_EQ(saved, folder + QLatin1Char('/') + name);
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name));
    }
}
