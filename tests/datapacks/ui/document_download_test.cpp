// The dialog in front of a document's first download.
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "common/utf8_text.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/document_download.h"
#include "reference/document_store.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = nlohmann::ordered_json;

// Finds the dialog among the application's top-level windows, because ensureDocumentForOpen hands
// the tests a task and not the dialog. A hidden dialog is skipped, so the result is null both
// before it is shown and after it has closed.
DocumentDownloadDialog* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == qs("document-download-dialog") && w->isVisible())
            return qobject_cast<DocumentDownloadDialog*>(w);
    return nullptr;
}

class DocumentDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        openDataPackBoxes();
        openUsageBoxes();
        DocumentStore::setDocumentsFolder(AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"));
        // The tests store the bare address "belge.pdf" and serve it at "/belge.pdf", so they count
        // on relative addresses being resolved beside "/manifest.json" on this server.
        DataPackService::instance().setRemoteManifestUrl(server.url(qs("/manifest.json")));
        window.resize(1000, 720);
        snackBars = new SnackBarHost(&window);
        window.show();
    }
    void TearDown() override
    {
        // NarrowWindowAtLargeTextKeepsTheWholeText raises the scale to 1.3, which would otherwise
        // carry over into the next test. TearDown also runs after a failed ASSERT, so the reset
        // belongs here and not at the end of that test.
        TextScale::apply(1.0);
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }
    // Records a document by its address alone. Hash and size are computed from the bytes the test
    // means to serve, so a complete download agrees with the record. The address may be relative
    // or absolute.
    static void remote(const char* id, const std::string& url, const QByteArray& bytes)
    {
        DocumentStore::blobs().box()->put(qs(id), Json{{"name", "belge.pdf"},
                                                       {"sha256", dataPackSha256(bytes).toStdString()},
                                                       {"url", url},
                                                       {"size", bytes.size()}});
    }

    // Declared before the server, whose handler reads it: members are destroyed in reverse order,
    // so the table outlives the handler. The lookup happens per request, which lets a test add
    // answers after the server is up; an unknown target gets a default HttpAnswer.
    QHash<QByteArray, HttpAnswer> answers;
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return answers.value(r.target); }};
    QWidget window;
    SnackBarHost* snackBars = nullptr;
};

// Counts the download dialogs shown while it is installed.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on qApp, the filter sees events of all kinds of objects, so the cast keeps
        // labels and other windows out of the count.
        if (event->type() == QEvent::Show && qobject_cast<DocumentDownloadDialog*>(watched))
            ++count;
        return false;
    }
};

// Every label shows its whole text at the dialog's width.
void expectNothingClipped(DocumentDownloadDialog* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // A wrapped label's height depends on the width it was given, so its size hint would not
        // tell whether the last line is cut off.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_LE(needed, label->height()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), dialog->width()) << label->text().toStdString();
    }
    EXPECT_LE(dialog->progressBar()->geometry().bottom(), dialog->height());
}

// Counting Show events also catches a dialog that opens and closes again while the task runs;
// calling openDialog() afterwards would miss it.
TEST_F(DocumentDialogTest, DocumentOnTheDeviceOpensWithoutADialog)
{
    DocumentStore::blobs().write(qs("yerel"), documentRecord("belge", qs("yerel.pdf")));
    ShowCounter shows;
    qApp->installEventFilter(&shows);
    EXPECT_TRUE(runTask(ensureDocumentForOpen(&window, qs("yerel"))));
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.count, 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // A record without any address goes on to the opening, which reports it.
    EXPECT_TRUE(runTask(ensureDocumentForOpen(&window, qs("hic-yok"))));
}

// The task is started but not yet waited for, so the dialog can be examined while the download is
// still under way.
TEST_F(DocumentDialogTest, DialogCannotBeDismissedAndClosesWhenTheDownloadEnds)
{
    const QByteArray body(4000, 'b');
    HttpAnswer slow;
    // Four chunks of 1000 bytes make up the 4000-byte body; the pause set below stretches the
    // download so that it is still running during the checks.
    for (int i = 0; i < 4; ++i)
        slow.chunks << body.mid(i * 1000, 1000);
    slow.pauseMs = 150;
    answers.insert("/belge.pdf", slow);
    remote("uzak", "belge.pdf", body);

    auto task = ensureDocumentForOpen(&window, qs("uzak"));
    ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
    DocumentDownloadDialog* dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), qs("Belge indiriliyor"));
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(qs("Bu belge ilk kez açılıyor; indirildikten sonra cihazınızda kalır.")));
    EXPECT_TRUE(dialog->isModal());

    // Escape and close() are separate ways out of a QDialog, the first through reject() and the
    // second through a close event, so both are tried.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    expectNothingClipped(dialog);
    EXPECT_TRUE(saveScreenshot(dialog, qs("document_download_dialog")));

    // Nothing in the test closes the dialog, so its absence after this wait shows that the end of
    // the download closed it.
    EXPECT_TRUE(runTask(std::move(task)));
    EXPECT_FALSE(openDialog());
    EXPECT_EQ(DocumentStore::bytes(qs("uzak")), body);
    EXPECT_FALSE(snackBars->isShowingMessage());
}

TEST_F(DocumentDialogTest, NarrowWindowAtLargeTextKeepsTheWholeText)
{
    TextScale::apply(1.3);
    window.resize(340, 640);
    HttpAnswer stall;
    // One byte of the announced five arrives ("belge" has five), so the download stays unfinished
    // and the dialog stays open for the measurements.
    stall.chunks = {"b"};
    stall.contentLength = 5;
    stall.stall = true;
    answers.insert("/belge.pdf", stall);
    remote("uzak", "belge.pdf", "belge");
    // Set before the task starts, so that the silent server ends the download within the test's
    // patience.
    DataPackService::instance().setDocumentTimeouts(std::chrono::milliseconds(3000), std::chrono::milliseconds(600));

    auto task = ensureDocumentForOpen(&window, qs("uzak"));
    ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
    DocumentDownloadDialog* dialog = openDialog();
    EXPECT_LE(dialog->width(), 340);
    expectNothingClipped(dialog);
    EXPECT_TRUE(saveScreenshot(dialog, qs("document_download_dialog_narrow_large_text")));

    // The server falls silent: the offline message in the snack bar.
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_FALSE(openDialog());
    EXPECT_EQ(snackBars->currentText(),
              qs("Bu belge henüz cihaza indirilmemiş. İndirmek için internet bağlantısı gerekiyor; bağlantı "
                 "kurulunca yeniden açın."));
}

TEST_F(DocumentDialogTest, StoppedServerShowsTheOfflineMessage)
{
    {
        // The server lives only inside this block. It supplies a well-formed absolute address and
        // is gone before the download begins, so the request finds nobody listening.
        LocalHttpServer stopped([](const HttpRequestSeen&) { return HttpAnswer{}; });
        remote("uzak", stopped.url(qs("/a.pdf")).toStdString(), "belge");
    }
    EXPECT_FALSE(runTask(ensureDocumentForOpen(&window, qs("uzak"))));
    EXPECT_EQ(snackBars->currentText(),
              qs("Bu belge henüz cihaza indirilmemiş. İndirmek için internet bağlantısı gerekiyor; bağlantı "
                 "kurulunca yeniden açın."));
}

} // namespace
