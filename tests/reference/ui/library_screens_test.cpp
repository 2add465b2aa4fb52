/*
 * Drives the library resource form, the list of submissions and the reject dialog through their
 * own widgets, found by object name, and compares what they show with what the content repository
 * holds. A submission runs from the list's send button to the form, through the save into the
 * repository, back to the list, and on to the central service, which a local HTTP server plays
 * here. Refused or failed saves must leave the form open with its input intact. The file dialog is
 * replaced by an override that has to be set before pickFile() runs. Screenshots are saved along
 * the way for looking at; they are not compared with anything.
 */
#include "home/menu_test_support.h"

#include "central/central_services.h"
#include "common/local_http_server.h"
#include "core/central_site.h"
#include "reference/document_store.h"
#include "reference/library_service.h"
#include "reference/ui/library_resource_form_screen.h"
#include "reference/ui/library_submissions_screen.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace rudo;
using rudo::test::HttpAnswer;
using rudo::test::HttpRequestSeen;
using rudo::test::LocalHttpServer;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::saveScreenshot;

namespace {

// Adds a faked file dialog, files of a chosen size and lookup by object name to the menu fixture.
class LibraryScreensTest : public MenuScreenFixture {
protected:
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        open(kContentVersionsBox);
    }
    void TearDown() override
    {
        // The override is global and outlives the test that set it, so it is cleared here;
        // otherwise a later test would get this test's file.
        setFilePickerOverride({});
        MenuScreenFixture::TearDown();
    }

    // A file of that size in the test's temporary folder.
    static QString fileOf(const QString& name, qint64 size)
    {
        const QString path = QDir(rudo::test::tempDir()).filePath(name);
        QFile f(path);
        // An ASSERT needs a function that returns void, so a failed open is only reported here and
        // the path is returned all the same.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any content. These tests look at the name and the size
        // of a file, so a ".pdf" from here is not a real PDF.
        f.resize(size);
        return path;
    }
    // Makes every following pick return this path until the override is replaced. The path is
    // captured by value because the lambda outlives this call. Each request is also checked for
    // offering exactly these four extensions in this order.
    static void pickNext(const QString& path)
    {
        setFilePickerOverride([path](const PickFileRequest& request) -> std::optional<QString> {
            EXPECT_EQ(request.allowedExtensions, (QStringList{QStringLiteral("pdf"), QStringLiteral("doc"),
                                                              QStringLiteral("docx"), QStringLiteral("epub")}));
            return path;
        });
    }
    // Starts the home screen and pushes a form with "eczaci" as the submitter. The form is
    // returned without a login, since the name is passed in directly.
    LibraryResourceFormScreen* openForm()
    {
        startHome();
        auto* form = new LibraryResourceFormScreen(true, QStringLiteral("eczaci"));
        shell->push(form);
        processEventsFor(10);
        return form;
    }
    // Searches the whole subtree and gives null when either the name or the type does not match.
    // Names repeat from card to card in the submissions list, so pass the card itself there to get
    // the right label.
    template <typename T = QWidget>
    static T* child(QWidget* in, const char* key)
    {
        return in->findChild<T*>(QString::fromUtf8(key));
    }
    // Replaces the whole text at once instead of sending key presses. The key must exist in the
    // form, because the lookup result is used without a null check.
    static void type(QWidget* form, const char* key, const QString& text)
    {
        child<QLineEdit>(form, key)->setText(text);
    }
};

} // namespace

TEST_F(LibraryScreensTest, TheFileTakesUpTo25MBAndABiggerOneKeepsTheEarlierPick)
{
    LibraryResourceFormScreen* form = openForm();
    EXPECT_EQ(child<QPushButton>(form, "library-file")->text(), QStringLiteral("Eser dosyası ekle (isteğe bağlı)"));

    // 1572864 bytes are 1.5 × 1048576, so the expected "1,5 MB" counts in units of 1024 × 1024 and
    // uses a decimal comma.
    pickNext(fileOf(QStringLiteral("tez.pdf"), 1572864));
    runTask(form->pickFile());
    EXPECT_EQ(form->fileLine(), QStringLiteral("tez.pdf · 1,5 MB"));
    EXPECT_EQ(child<QLabel>(form, "library-file-info")->text(), QStringLiteral("tez.pdf · 1,5 MB"));
    EXPECT_EQ(child<QPushButton>(form, "library-file")->text(), QStringLiteral("Dosyayı değiştir"));

    // One byte over the limit: 25 × 1048576 = 26214400. The pick is refused and tez.pdf stays
    // chosen.
    pickNext(fileOf(QStringLiteral("buyuk.pdf"), 26214401));
    runTask(form->pickFile());
    EXPECT_EQ(form->errorText(), QStringLiteral("Dosya çok büyük; en fazla 25 MB."));
    EXPECT_EQ(form->pickedFileName(), QStringLiteral("tez.pdf"));

    // Exactly at the limit, which is still accepted. The good pick also clears the error left by
    // the one before.
    pickNext(fileOf(QStringLiteral("tam.epub"), 26214400));
    runTask(form->pickFile());
    EXPECT_FALSE(form->errorText());
    EXPECT_EQ(form->pickedFileName(), QStringLiteral("tam.epub"));

    // Cancelling the dialog changes nothing.
    setFilePickerOverride([](const PickFileRequest&) -> std::optional<QString> { return std::nullopt; });
    runTask(form->pickFile());
    EXPECT_EQ(form->pickedFileName(), QStringLiteral("tam.epub"));
}

TEST_F(LibraryScreensTest, TheFormChecksTheTitleAndShowsTheServiceRefusals)
{
    LibraryResourceFormScreen* form = openForm();
    // Serves only as a reference: the form's two drop-downs must carry the same style sheet as a
    // box styled by the shared helper.
    QComboBox filled; // the drop-down look of the other forms
    styleFilledComboBox(&filled);
    for (const char* key : {"library-type", "library-access"})
        EXPECT_EQ(child<QComboBox>(form, key)->styleSheet(), filled.styleSheet()) << key;
    // A title made of blanks counts as missing. The check marks the field and stops the save
    // before anything is stored.
    type(form, "library-title", QStringLiteral("   "));
    runTask(form->save());
    EXPECT_TRUE(child<QLabel>(form, "library-title-error")->isVisible());
    EXPECT_EQ(child<QLabel>(form, "library-title-error")->text(), QStringLiteral("Başlık gerekli."));
    EXPECT_TRUE(hasFieldError(child<QLineEdit>(form, "library-title")));
    EXPECT_EQ(ContentRepository::boxItemCount(), 0);

    // Without the rights box ticked: the service's refusal, everything kept.
    type(form, "library-title", QStringLiteral("Klinik Eczacılık Notları"));
    type(form, "library-year", QStringLiteral("2019-2021"));
    runTask(form->save());
    // A valid title takes away both the message and the mark on the field, and only then does the
    // missing rights declaration come up.
    EXPECT_FALSE(child<QLabel>(form, "library-title-error")->isVisible());
    EXPECT_FALSE(hasFieldError(child<QLineEdit>(form, "library-title")));
    EXPECT_EQ(form->errorText(), QStringLiteral("Hak beyanını onaylamadan eser gönderilemez."));
    EXPECT_EQ(child<QLineEdit>(form, "library-year")->text(), QStringLiteral("2019-2021"));
    // The button has to be usable again after a refusal, so that the user can tick the box and
    // retry.
    EXPECT_TRUE(child<QPushButton>(form, "library-save")->isEnabled());
    EXPECT_EQ(ContentRepository::boxItemCount(), 0);
    saveScreenshot(&window, QStringLiteral("library_form_error_1000x720"));

    // Without a user name: the submitter refusal first.
    auto* anonymous = new LibraryResourceFormScreen(true, std::nullopt);
    shell->push(anonymous);
    processEventsFor(5);
    type(anonymous, "library-title", QStringLiteral("Eser"));
    runTask(anonymous->save());
    // The rights box is unticked here too, yet the message is about the submitter, which shows
    // that this check comes before the one on the rights.
    EXPECT_EQ(anonymous->errorText(), QStringLiteral("Gönderen belli değil; eser göndermek için giriş yapın."));
}

TEST_F(LibraryScreensTest, AFailingWriteShowsKaydedilemediAndKeepsTheInput)
{
    LibraryResourceFormScreen* form = openForm();
    type(form, "library-title", QStringLiteral("Eser"));
    // With the title and the rights in place no refusal can stop the save, so it gets as far as
    // writing the document.
    child<QCheckBox>(form, "library-rights")->setChecked(true);
    // The documents folder lies under a plain file: the document cannot be written.
    const QString blocker = fileOf(QStringLiteral("engel"), 1);
    DocumentStore::setDocumentsFolder(blocker + QStringLiteral("/rudo_belgeler"));
    pickNext(fileOf(QStringLiteral("tez.pdf"), 100));
    runTask(form->pickFile());
    const QByteArray home = qgetenv("HOME");
    // The failing path lies in the temporary folder. Declaring that folder the home folder makes
    // the path one that the error text must mask.
    qputenv("HOME", rudo::test::tempDir().toUtf8());
    runTask(form->save());
    // Put back before the first ASSERT, which could leave the test early with the changed HOME
    // still set.
    qputenv("HOME", home);
    ASSERT_TRUE(form->errorText());
    EXPECT_TRUE(form->errorText()->startsWith(QStringLiteral("Kaydedilemedi: "))) << form->errorText()->toStdString();
    EXPECT_FALSE(form->errorText()->contains(rudo::test::tempDir())) << form->errorText()->toStdString();
    EXPECT_EQ(child<QLineEdit>(form, "library-title")->text(), QStringLiteral("Eser"));
    EXPECT_TRUE(child<QCheckBox>(form, "library-rights")->isChecked());
    // A failed save must end the saving state and keep the form on top; otherwise the kept input
    // could not be sent again.
    EXPECT_FALSE(form->isSaving());
    EXPECT_EQ(top(), form);
}

TEST_F(LibraryScreensTest, ASubmissionIsStoredHandedOverAndListedUnderGonderilerim)
{
    logIn(QStringLiteral("eczaci"));
    // The proposal goes to a local central service.
    LocalHttpServer central([](const HttpRequestSeen&) {
        HttpAnswer answer;
        // Every request gets an empty JSON object as its answer, whatever its path.
        answer.chunks = {"{}"};
        return answer;
    });
    // The address is set before the services start, so that they meet the local server and not the
    // usual one.
    CentralSite::setBase(central.url(QStringLiteral("/rudoApi")));
    runTask(CentralServices::start());
    startHome();
    auto* list = new LibrarySubmissionsScreen;
    shell->push(list);
    // The list builds its content after being pushed, so the button and the text are null at
    // first; the wait covers both before they are used.
    ASSERT_TRUE(test::waitFor([&] { return list->sendButton() && child<QLabel>(list, "submissionsEmptyText"); }));
    EXPECT_EQ(child<QLabel>(list, "submissionsEmptyText")->text(),
              QStringLiteral("Henüz gönderiniz yok. Kendi kitabınızı, tezinizi ya da çalışmanızı meslektaşlarınızla "
                             "paylaşabilirsiniz."));

    QTest::mouseClick(list->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return qobject_cast<LibraryResourceFormScreen*>(top()) != nullptr; }));
    auto* form = qobject_cast<LibraryResourceFormScreen*>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->asSubmission());
    // The blanks around the title are deliberate: the stored title is expected without them.
    type(form, "library-title", QStringLiteral("  Eczanede Hasta Danışmanlığı "));
    type(form, "library-authors", QStringLiteral("Ecz. Ayşe Kaya"));
    child<QCheckBox>(form, "library-rights")->setChecked(true);
    pickNext(fileOf(QStringLiteral("tez.pdf"), 1572864));
    runTask(form->pickFile());
    saveScreenshot(&window, QStringLiteral("library_form_1000x720"));
    QScrollArea* area = form->findChild<QScrollArea*>();
    // The form is taller than the window, so a second picture is taken from the bottom of the
    // scroll area.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    saveScreenshot(&window, QStringLiteral("library_form_bottom_1000x720"));
    QTest::mouseClick(child<QPushButton>(form, "library-save"), Qt::LeftButton);
    // Three things follow the click at their own pace: the form closes, the item is stored, and
    // the list reloads. Waiting for all of them together avoids reading a list that is not yet
    // filled.
    ASSERT_TRUE(test::waitFor(
        [&] { return top() == list && ContentRepository::boxItemCount() == 1 && list->entries().size() == 1u; }));
    ASSERT_EQ(top(), list);
    EXPECT_EQ(ContentRepository::boxItemCount(), 1);

    ASSERT_EQ(list->entries().size(), 1u);
    const LibraryEntry& entry = list->entries().front();
    EXPECT_EQ(entry.item.title, QStringLiteral("Eczanede Hasta Danışmanlığı"));
    EXPECT_EQ(entry.item.fileName, QStringLiteral("tez.pdf"));
    EXPECT_EQ(entry.resource.status, LibrarySubmissionStatus::pending);
    EXPECT_EQ(child<QLabel>(list, "status-label")->text(), QStringLiteral("Onay bekliyor"));
    EXPECT_EQ(child<QLabel>(list, "submission-file")->text(), QStringLiteral("Dosya: tez.pdf"));
    EXPECT_EQ(child<QLabel>(list, "submission-by")->text(), QStringLiteral("Gönderen: eczaci"));
    saveScreenshot(&window, QStringLiteral("library_submissions_1000x720"));
    // The hand-over to the central service is not part of what was waited for above, so it gets a
    // wait of its own of up to 30 seconds.
    ASSERT_TRUE(rudo::test::waitFor([&] { return !central.requests().isEmpty(); }, 30000));
    EXPECT_EQ(central.requests().front().target, "/rudoApi/library/submit");
    // The body must name the stored item by its id, which ties the request to the entry in the
    // list.
    EXPECT_TRUE(central.requests().front().body.contains(entry.item.id.toUtf8()));

    // Approving without the right: the save-error notice, the list kept.
    list->approveEntry(entry);
    // approveEntry() is not awaited, so the refusal is noticed through the message it shows.
    EXPECT_TRUE(test::waitFor([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Kaydedilemedi: Bu işlem için yayın yetkisi gerekir."));
    EXPECT_EQ(list->entries().size(), 1u);
    EXPECT_EQ(list->entries().front().resource.status, LibrarySubmissionStatus::pending);
}

TEST_F(LibraryScreensTest, StatusLooksOfRejectedAndLostStatusesAndTheLoggedOutText)
{
    startHome();
    auto* loggedOut = new LibrarySubmissionsScreen;
    shell->push(loggedOut);
    ASSERT_TRUE(test::waitFor([&] { return child<QLabel>(loggedOut, "submissionsEmptyText") != nullptr; }));
    // Without a login there is no send button at all, not merely a disabled one.
    EXPECT_EQ(loggedOut->sendButton(), nullptr);
    EXPECT_EQ(child<QLabel>(loggedOut, "submissionsEmptyText")->text(),
              QStringLiteral("Eser göndermek için giriş yapın."));
    shell->pop();
    processEventsFor(5);

    logIn(QStringLiteral("eczaci"));
    LibraryResource work;
    work.title = QStringLiteral("Reddedilen");
    work.type = QStringLiteral("Kitap");
    work.summary = QStringLiteral("Serbest eczanede hasta danışmanlığının adımları, sık sorulan sorular ve örnek "
                                  "konuşmalar; akılcı ilaç kullanımı, etkileşim taraması ve takip görüşmeleri "
                                  "üzerine uzun bir özet metni, üç satırdan fazlasını kaplar ve kesilir.");
    // Submitted through the service directly, without the form, because only the look of the
    // finished entries matters here.
    const ContentItem rejectedItem = runTask(
        LibraryService::submit(work, std::nullopt, std::nullopt, true, QStringLiteral("eczaci")));
    // Rejecting needs the publish right. It is granted for this one call and withdrawn again, so
    // the list below is seen by an ordinary submitter.
    AuthController::instance().setPublishRightForTests(true);
    // The service wants the item together with its parsed form, so the resource is read back from
    // the note text that the submission produced.
    runTask(LibraryService::reject(rejectedItem, *LibraryResource::tryParse(*rejectedItem.noteText, rejectedItem.title),
                                   QStringLiteral("Bağlantı çalışmıyor")));
    AuthController::instance().setPublishRightForTests(false);
    // A submission whose note lost its status line.
    work.title = QStringLiteral("Durumsuz");
    const ContentItem lost = runTask(
        LibraryService::submit(work, std::nullopt, std::nullopt, true, QStringLiteral("eczaci")));
    ContentItem edited = *ContentRepository::storedItem(lost.id);
    // The status is a single "Durum|…" line in the note text. Its leading line break is removed
    // with it, so no blank line is left behind.
    edited.noteText = edited.noteText->replace(QStringLiteral("\nDurum|Onay bekliyor"), QString());
    runTask(ContentRepository::update(edited));

    auto* list = new LibrarySubmissionsScreen;
    shell->push(list);
    ASSERT_TRUE(test::waitFor([&] { return list->entries().size() == 2u; }));
    // Each card is named "submission-" plus the item id. The temporary string lives until the end
    // of the full expression, long enough for the lookup that uses its c_str().
    QWidget* rejected = child(list, ("submission-" + rejectedItem.id.toStdString()).c_str());
    QWidget* noStatus = child(list, ("submission-" + lost.id.toStdString()).c_str());
    ASSERT_NE(rejected, nullptr);
    ASSERT_NE(noStatus, nullptr);
    // Looked up inside the card, since the other card uses the same label names.
    auto* review = child<QLabel>(rejected, "submission-review");
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text(), QStringLiteral("Değerlendirme: Bağlantı çalışmıyor"));
    EXPECT_TRUE(review->styleSheet().contains(AppTheme::current().scheme.error.name()));
    EXPECT_EQ(child<QLabel>(rejected, "status-label")->text(), QStringLiteral("Reddedildi"));
    EXPECT_TRUE(child<QLabel>(noStatus, "status-label")->text().isEmpty());
    // A lost status leaves the label empty, but the icon is still drawn with a glyph and a colour
    // of its own.
    EXPECT_EQ(child<QLabel>(noStatus, "status-icon")->property("statusColor").value<QColor>(),
              QColor(0xEF, 0x6C, 0x00));
    EXPECT_EQ(child<QLabel>(noStatus, "status-icon")->property("glyph").toString(), QStringLiteral("schedule"));

    // The text scale is shared by the whole application, so the old factor is kept and applied
    // again at the end.
    const double factor = TextScale::factor();
    TextScale::apply(1.3);
    // A narrow window with text at 1.3 times the size is the tight case for both screens; this
    // part only takes pictures.
    window.resize(420, 720);
    processEventsFor(20);
    saveScreenshot(&window, QStringLiteral("library_submissions_narrow_1_3x"));
    auto* form = new LibraryResourceFormScreen(true, QStringLiteral("eczaci"));
    shell->push(form);
    processEventsFor(20);
    saveScreenshot(&window, QStringLiteral("library_form_narrow_1_3x"));
    QScrollArea* area = form->findChild<QScrollArea*>();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    saveScreenshot(&window, QStringLiteral("library_form_narrow_1_3x_bottom"));
    TextScale::apply(factor);
}

TEST_F(LibraryScreensTest, TheReasonDialogWaitsForAReason)
{
    RejectReasonDialog dialog(QStringLiteral("Eser"));
    // Shown with show() and not exec(), which would block the test in its own event loop before it
    // could click.
    dialog.show();
    // Blanks are not a reason, so the click must leave the dialog open.
    dialog.field()->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(dialog.rejectButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    dialog.field()->setPlainText(QStringLiteral(" künye eksik "));
    QTest::mouseClick(dialog.rejectButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The reason comes back without the blanks typed around it.
    EXPECT_EQ(dialog.reason(), QStringLiteral("künye eksik"));
}

TEST_F(LibraryScreensTest, LibraryMenusOfferTheSubmissionsScreen)
{
    putMenu(menu("lib", "KÜTÜPHANE VE KAYNAKLAR"));
    // This menu's own title says nothing about the library; it gets the button through its parent
    // "KÜTÜPHANE VE KAYNAKLAR".
    putMenu(menu("kitap", "Kitap", QStringLiteral("lib")));
    putMenu(menu("k", "Kardiyoloji"));
    MenuScreen* other = startMenu(QStringLiteral("k"), QStringLiteral("Kardiyoloji"));
    // Other menus have the button too, only hidden, so the lookup finds it and the check is on
    // visibility.
    EXPECT_FALSE(child<QToolButton>(other, "kutuphane-gonderiler")->isVisible());
    auto* books = new MenuScreen(QStringLiteral("kitap"), QStringLiteral("Kitap"));
    shell->push(books);
    processEventsFor(10);
    auto* button = child<QToolButton>(books, "kutuphane-gonderiler");
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return qobject_cast<LibrarySubmissionsScreen*>(top()) != nullptr; }));
}
