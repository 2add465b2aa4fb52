// The court-case form: what it opens with, its checks, the decision document
// and saving.
#include "case_ui_support.h"
#include "central/legal_case_service.h"
#include "central/ui/case_candidates_screen.h"
#include "central/ui/legal_case_form_screen.h"
#include "common/failing_box.h"
#include "common/themed_look.h"
#include "common/utf8_text.h"
#include "widgets/app_bar.h"
#include "widgets/file_dialogs.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

// Drives the form through its widgets, whose object names are "lc-" plus a field name. Each test
// pushes a form, fills it, saves, and then compares the returned result with what the repository
// and the document store really hold.
class LegalCaseFormTest : public CaseUiTest {
protected:
    void TearDown() override
    {
        // The override set by pickNext() stays active until replaced, so it is cleared here to
        // keep it out of other tests.
        setFilePickerOverride({});
        CaseUiTest::TearDown();
    }

    // Tries a single-line input first, then a text area. A missing field returns "(yok)", so it
    // cannot be mistaken for an empty one.
    QString field(LegalCaseFormScreen* form, const char* name) const
    {
        const QString key = QStringLiteral("lc-") + u8(name);
        if (auto* line = child<QLineEdit>(form, key))
            return line->text();
        if (auto* area = child<QPlainTextEdit>(form, key))
            return area->toPlainText();
        return QStringLiteral("(yok)");
    }
    // The name must belong to a line edit or a plain text area, since the second lookup is used
    // without a check. The text replaces the whole content.
    void type(LegalCaseFormScreen* form, const char* name, const QString& text)
    {
        const QString key = QStringLiteral("lc-") + u8(name);
        if (auto* line = child<QLineEdit>(form, key))
            line->setText(text);
        else
            child<QPlainTextEdit>(form, key)->setPlainText(text);
    }
    // A file of that many bytes, answered by the next file dialog.
    void pickNext(const QString& name, qint64 size)
    {
        const QString path = QDir(tempDir()).filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any data, so a 25 MB file costs almost nothing. The
        // tests depend on its size and name, not on its content.
        f.resize(size);
        f.close();
        // The path is captured by value because the override outlives this call.
        setFilePickerOverride([path](const PickFileRequest&) { return std::optional<QString>(path); });
    }
    void clickSave(LegalCaseFormScreen* form)
    {
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("lc-save")), Qt::LeftButton);
        // Two outcomes end the wait: a result arrives because the save went through, or the form
        // stops saving because it failed. Callers check result to tell them apart. It is tested
        // first so that the form is not read once it has closed.
        ASSERT_TRUE(waitFor([&] { return result.has_value() || !form->isSaving(); }, 30000));
    }
    // Reads the item back from the repository. The item must exist, as the optional is
    // dereferenced directly.
    static ContentItem stored(const QString& id) { return *ContentRepository::storedItem(id); }
};

// A search hit with every part the prefilled form shows: court, both numbers and date. The keyword
// has no counterpart among the checked fields.
CaseCandidate candidate()
{
    CaseCandidate c;
    c.id = u8("987");
    c.court = u8("Danıştay 10. Daire");
    c.caseNo = u8("2023/145");
    c.decisionNo = u8("2024/88");
    c.date = QDate(2024, 3, 5);
    c.keyword = u8("eczacı");
    return c;
}

} // namespace

TEST_F(LegalCaseFormTest, APrefilledRecordAndAnEmptyOne)
{
    // The first argument is the stored item being edited. With none given the form is titled as a
    // new record, even though a draft fills its fields.
    auto* form = push(new LegalCaseFormScreen(std::nullopt, CaseCandidatesScreen::recordOf(candidate())));
    EXPECT_EQ(child<AppBar>(form, QString())->title(), u8("Yeni Dava Kaydı"));
    // The candidate carries no case type; for this Danıştay hit the administrative type arrives
    // preselected.
    EXPECT_EQ(child<QComboBox>(form, QStringLiteral("lc-type"))->currentText(),
              u8("İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)"));
    EXPECT_EQ(field(form, "title"), u8("Danıştay 10. Daire, E. 2023/145, K. 2024/88"));
    EXPECT_EQ(field(form, "court"), u8("Danıştay 10. Daire"));
    EXPECT_EQ(field(form, "caseNo"), u8("2023/145"));
    EXPECT_EQ(field(form, "decisionNo"), u8("2024/88"));
    EXPECT_EQ(child<QPushButton>(form, QStringLiteral("lc-date"))->text(), u8("5 Mart 2024"));
    EXPECT_TRUE(field(form, "source").startsWith(u8("Danıştay Karar Arama: ")));
    EXPECT_EQ(field(form, "subject"), QString());
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("legal_case_form_1000x720"));
        // The form is taller than the window, so a second picture is taken from the bottom.
        QScrollArea* area = form->findChild<QScrollArea*>();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        saveScreenshot(&window, QStringLiteral("legal_case_form_bottom_1000x720"));
    }
    {
        ThemedLook look(1.3);
        processEventsFor(20);
        saveScreenshot(&window, QStringLiteral("legal_case_form_1.3x"));
    }
    shell->pop();

    auto* empty = push(new LegalCaseFormScreen);
    EXPECT_EQ(child<AppBar>(empty, QString())->title(), u8("Yeni Dava Kaydı"));
    EXPECT_EQ(child<QComboBox>(empty, QStringLiteral("lc-type"))->currentText(), u8("Ceza Davaları"));
    EXPECT_EQ(child<QComboBox>(empty, QStringLiteral("lc-type"))->count(), 6);
    EXPECT_EQ(child<QPushButton>(empty, QStringLiteral("lc-date"))->text(), u8("Seçiniz"));
    // No result is preselected, unlike the case type, which starts on its first entry.
    EXPECT_EQ(child<QComboBox>(empty, QStringLiteral("lc-result"))->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(empty, QStringLiteral("lc-result"))->count(), 11);
    // A reference box styled by the shared helper. Comparing style sheets with it ties the form to
    // the helper and not to a copied literal.
    QComboBox filled; // the drop-down look of the other forms
    styleFilledComboBox(&filled);
    for (const char* key : {"lc-type", "lc-result"})
        EXPECT_EQ(child<QComboBox>(empty, QLatin1String(key))->styleSheet(), filled.styleSheet()) << key;
    EXPECT_FALSE(child<QWidget>(empty, QStringLiteral("lc-doc"))->isVisible());
    EXPECT_EQ(child<QPushButton>(empty, QStringLiteral("lc-pick"))->text(), u8("Karar belgesi yükle"));
}

TEST_F(LegalCaseFormTest, AnEditedNoteOffersItsOwnTypeAndResultAndKeepsWhatTheFormHasNoFieldFor)
{
    releaseAll();
    LegalCase c;
    // Neither this type nor the result below is in the built-in lists. The form has to append
    // them, or opening and saving the note would lose them.
    c.caseType = u8("Vergi Davaları");
    c.court = u8("Vergi Mahkemesi");
    c.result = u8("Görülmedi");
    c.judgement = u8("Davanın reddine");
    c.relevance = u8("İlgisi şüpheli — kontrol edilmeli");
    // Stored through the service, without a document and without an earlier item, to have a note
    // the form can edit.
    const ContentItem item = runTask(LegalCaseService::save(c, std::nullopt, std::nullopt, std::nullopt, false));

    auto* form = push(new LegalCaseFormScreen(item));
    EXPECT_EQ(child<AppBar>(form, QString())->title(), u8("Dava Kaydını Düzenle"));
    auto* types = child<QComboBox>(form, QStringLiteral("lc-type"));
    // The six built-in types take indexes 0 to 5, so the note's own type lands last at 6. The
    // result list grows from 11 to 12 in the same way.
    EXPECT_EQ(types->count(), 7);
    EXPECT_EQ(types->currentIndex(), 6);
    EXPECT_EQ(types->currentText(), u8("Vergi Davaları"));
    auto* results = child<QComboBox>(form, QStringLiteral("lc-result"));
    EXPECT_EQ(results->count(), 12);
    EXPECT_EQ(results->currentText(), u8("Görülmedi"));

    // The one field changed in this test; the spaces around it are trimmed on saving.
    type(form, "subject", u8("  Konu  "));
    clickSave(form);
    ASSERT_TRUE(result);
    const std::optional<ContentItem> saved = LegalCaseFormScreen::resultItem(*result);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, item.id);
    // Parsed from the stored note and not from the returned item, so this checks what was written.
    // Judgement and relevance have no input in the form and would vanish if the case were rebuilt
    // from the inputs alone.
    const LegalCase back = *LegalCase::tryParse(*stored(item.id).noteText);
    EXPECT_EQ(back.judgement, c.judgement);
    EXPECT_EQ(back.relevance, c.relevance);
    EXPECT_EQ(back.subject, u8("Konu"));
    EXPECT_EQ(back.caseType, u8("Vergi Davaları"));
}

TEST_F(LegalCaseFormTest, TheCourtIsRequiredAndAnEmptyTitleIsBuilt)
{
    releaseAll();
    auto* form = push(new LegalCaseFormScreen);
    // Spaces alone do not count as a court.
    type(form, "court", u8("   "));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("lc-save")), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_TRUE(child<QLabel>(form, QStringLiteral("lc-court-error"))->isVisible());
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-court-error"))->text(), u8("Mahkeme zorunlu"));
    EXPECT_TRUE(hasFieldError(child<QLineEdit>(form, QStringLiteral("lc-court"))));
    EXPECT_EQ(ContentRepository::boxItemCount(), 0);
    EXPECT_EQ(top(), form);

    type(form, "court", u8("Asliye Ceza Mahkemesi"));
    type(form, "caseNo", u8("2022/10"));
    type(form, "decisionNo", u8("2023/4"));
    auto* types = child<QComboBox>(form, QStringLiteral("lc-type"));
    types->setCurrentIndex(3);
    // setCurrentIndex() does not emit activated, which Qt reserves for a choice by the user. It is
    // emitted by hand so that slots listening for it run.
    emit types->activated(3);
    clickSave(form);
    ASSERT_TRUE(result);
    const ContentItem item = *LegalCaseFormScreen::resultItem(*result);
    // No title was typed, so it is joined from court, case number and decision number with middle
    // dots; the prefilled title of a candidate uses commas.
    EXPECT_EQ(item.title, u8("Asliye Ceza Mahkemesi · E. 2022/10 · K. 2023/4"));
    // The case type chosen above, index 3, decides the menu under which the item is filed.
    EXPECT_EQ(MenuRepository::findById(item.menuNodeId)->title, u8("Disiplin ve Meslek Etiği"));
    EXPECT_NE(top(), form);
}

TEST_F(LegalCaseFormTest, TheDocumentSizeLimitAndAnEmptyDocumentRefusedAtSave)
{
    releaseAll();
    auto* form = push(new LegalCaseFormScreen);
    type(form, "court", u8("Danıştay"));
    // Exactly 25 × 1024 × 1024 bytes: the limit itself is accepted, and the next file, one byte
    // larger, is refused.
    pickNext(u8("karar.pdf"), 26214400);
    runTask(form->pickDocument());
    EXPECT_TRUE(child<QWidget>(form, QStringLiteral("lc-doc"))->isVisible());
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-doc-title"))->text(), u8("karar.pdf"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-doc-subtitle"))->text(), u8("25 MB · kaydedilince yüklenecek"));
    EXPECT_EQ(child<QPushButton>(form, QStringLiteral("lc-pick"))->text(), u8("Belgeyi değiştir"));

    pickNext(u8("buyuk.pdf"), 26214401);
    runTask(form->pickDocument());
    EXPECT_EQ(snack(), u8("Dosya çok büyük; en fazla 25 MB."));
    // A refused file leaves the earlier choice in place.
    EXPECT_EQ(form->pickedName(), u8("karar.pdf"));

    // An empty file passes the picker and is refused when saving, before anything is stored.
    pickNext(u8("bos.pdf"), 0);
    runTask(form->pickDocument());
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-doc-subtitle"))->text(), u8("0 KB · kaydedilince yüklenecek"));
    clickSave(form);
    EXPECT_FALSE(result);
    EXPECT_EQ(snack(), u8("Dosya boş."));
    EXPECT_TRUE(child<QPushButton>(form, QStringLiteral("lc-save"))->isEnabled());
    EXPECT_EQ(ContentRepository::boxItemCount(), 0);
}

TEST_F(LegalCaseFormTest, RemovingTheStoredDocumentAndReplacingIt)
{
    releaseAll();
    LegalCase c;
    c.court = u8("Danıştay");
    const ContentItem item = runTask(
        LegalCaseService::save(c, QByteArray("%PDF eski"), u8("eski.pdf"), std::nullopt, false));
    // Kept aside because the item loses this id on saving, and the store is asked for it
    // afterwards.
    const QString old = *item.fileId;

    auto* form = push(new LegalCaseFormScreen(item));
    EXPECT_TRUE(child<QWidget>(form, QStringLiteral("lc-doc"))->isVisible());
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-doc-title"))->text(), u8("eski.pdf"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("lc-doc-subtitle"))->text(), u8("Kayıtlı belge"));
    auto* remove = child<QToolButton>(form, QStringLiteral("lc-doc-remove"));
    EXPECT_EQ(remove->toolTip(), u8("Belgeyi kaldır"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(child<QWidget>(form, QStringLiteral("lc-doc"))->isVisible());
    // Clicking remove only marks the document. The file id and the stored bytes go when the form
    // is saved.
    EXPECT_TRUE(form->removesDocument());
    clickSave(form);
    ASSERT_TRUE(result);
    EXPECT_FALSE(stored(item.id).fileId);
    EXPECT_FALSE(DocumentStore::bytes(old));

    // Removing and then picking replaces the document.
    const ContentItem withDoc = runTask(
        LegalCaseService::save(c, QByteArray("%PDF ikinci"), u8("ikinci.pdf"), stored(item.id), false));
    const QString second = *withDoc.fileId;
    auto* again = push(new LegalCaseFormScreen(withDoc));
    QTest::mouseClick(child<QToolButton>(again, QStringLiteral("lc-doc-remove")), Qt::LeftButton);
    pickNext(u8("yeni.pdf"), 2048);
    runTask(again->pickDocument());
    // Picking a file cancels the removal mark; otherwise the save would drop the document instead
    // of replacing it.
    EXPECT_FALSE(again->removesDocument());
    EXPECT_EQ(child<QLabel>(again, QStringLiteral("lc-doc-subtitle"))->text(), u8("2 KB · kaydedilince yüklenecek"));
    clickSave(again);
    ASSERT_TRUE(result);
    const ContentItem replaced = stored(item.id);
    ASSERT_TRUE(replaced.fileId);
    // Replacing creates a new file id, and the bytes under the previous one are gone, so no orphan
    // stays in the store.
    EXPECT_NE(*replaced.fileId, second);
    EXPECT_EQ(replaced.fileName, u8("yeni.pdf"));
    EXPECT_FALSE(DocumentStore::bytes(second));
}

TEST_F(LegalCaseFormTest, AFailingWriteLeavesTheFormUsableWithAMaskedMessage)
{
    // Not released: the content store writes straight into its box.
    FailingBox::install(kContentBox);
    auto* form = push(new LegalCaseFormScreen);
    type(form, "court", u8("Danıştay"));
    clickSave(form);
    // A failed write returns no result, and the form stays on top with its button enabled, so the
    // user can try again.
    EXPECT_FALSE(result);
    EXPECT_EQ(snack(), u8("Kaydedilemedi: Disk dolu."));
    EXPECT_TRUE(child<QPushButton>(form, QStringLiteral("lc-save"))->isEnabled());
    EXPECT_EQ(top(), form);
}
