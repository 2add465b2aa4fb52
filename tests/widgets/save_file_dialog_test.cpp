#include "widgets/file_dialogs.h"

#include "common/test_support.h"
#include "core/service_registry.h"
#include "core/storage_error.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

QFileDialog* openSaveDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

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
    EXPECT_EQ(saved, std::nullopt);
}

TEST(SaveFileDialogTest, TheTestAnswerIsWrittenAndAFailedWriteThrows)
{
    setFileSaverOverride([](const SaveFileRequest&) { return std::optional<QString>(test::tempDir() + "/yok/a.pdf"); });
    EXPECT_THROW(test::runTask(saveFileWithDialog({QStringLiteral("a.pdf"), QByteArray("%PDF"), {}, {}})), StorageError);
    // The answer is forgotten between tests.
    ServiceRegistry::reset(QStringLiteral("FileSaverOverride"));
    std::optional<QString> saved;
    auto task = save({QStringLiteral("a.pdf"), QByteArray("%PDF"), {}, {}}, &saved);
    ASSERT_TRUE(test::waitFor([] { return openSaveDialog() != nullptr; }));
    openSaveDialog()->reject();
    test::runTask(std::move(task));
}
