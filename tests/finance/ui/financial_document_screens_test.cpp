// The cheque and note tracking screen (cards, tabs, search, archive, the paid
// button, delete, export) and its form (checks, supplier pick, saving).
#include "core/app_paths.h"
#include "finance/financial_document_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/financial_document_form_screen.h"
#include "finance/ui/financial_documents_screen.h"
#include "finance_screen_test.h"
#include "office/supplier_repository.h"
#include "office/ui/supplier_list_screen.h"
#include "pdf/pdf_text.h"
#include "personal/attachment_store.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/locked_box.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "widgets/app_bar.h"
#include "widgets/file_dialogs.h"
#include "widgets/segment_selector.h"

#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Checks the cheque and note list and its form through real widgets, then reads the repository to
// see what was really stored. Cases build records with doc(), put them in the open boxes with
// store() and push a screen on the fixture's shell. Offsets count calendar days from the fixture's
// fixed "now": day(0) is midnight of 10 March 2025, day(-1) is 9 March. Form cases end by running
// the task kept in "pushed", whose result tells whether the form saved. Text, order and dates are
// compared exactly, so a changed wording or sort order fails here.
QDateTime day(int offset) { return QDateTime(QDate(2025, 3, 10).addDays(offset), QTime(0, 0)); }

class FinancialDocumentScreensTest : public test::FinanceScreenTest {
protected:
    // The override outlives the test body, and the export test's lambdas hold references to its
    // locals. Clearing it here keeps a later save from calling into a frame that is gone.
    void TearDown() override
    {
        setFileSaverOverride({});
        FinanceScreenTest::TearDown();
    }
    // Builds a record without storing it. The issue date is derived as 20 days before the due
    // date, so a document due on 9 March was issued on 17 February. The paid flag and the paid
    // date are set on the finished record, independently of each other, which lets a case be paid
    // without a date.
    static FinancialDocument doc(const QString& supplier, FinancialDocType type, const QDateTime& due,
                                 std::optional<double> amount = std::nullopt, bool paid = false,
                                 std::optional<QDateTime> paidAt = std::nullopt)
    {
        FinancialDocumentDraft draft;
        draft.docType = type;
        draft.supplierName = supplier;
        draft.issueDate = due.addDays(-20);
        draft.dueDate = due;
        draft.amount = amount;
        FinancialDocument d = FinancialDocumentRepository::newDraft(draft);
        d.isPaid = paid;
        d.paidAt = paidAt;
        return d;
    }
    // Each call uses a fresh repository object, and the tests read back through others: the
    // records live in the boxes, not in the repository instance.
    static FinancialDocument store(const FinancialDocument& d) { return FinancialDocumentRepository().add(d); }
    // Keeps the order of the lines, so a missing, extra or swapped line fails the comparison.
    // Colours and weight are dropped.
    static QStringList lineTexts(const RecordRow& r)
    {
        QStringList out;
        for (const RecordRowLine& l : r.lines)
            out << l.text;
        return out;
    }
    static QStringList shownTitles(FinancialDocumentsScreen* s) { return titles(s->listView()); }
};

} // namespace

// Builds the rows directly from unsaved records and a given time, so no screen, box or sort order
// can influence the result.
TEST_F(FinancialDocumentScreensTest, CardsShowTheStatusTheBadgeAndTheLastPayableDay)
{
    const auto cek = FinancialDocType::cek;
    const auto senet = FinancialDocType::senet;
    // A cheque is badged the day after its due date. A note has three more days: due on 9 March it
    // can be paid until 12 March, so on 10 March it says the date has passed but has no badge. Due
    // on 6 March its last day was 9 March, so the badge appears. Paid documents lose the badge and
    // the countdown, and without a paid date the payment line is left out too.
    struct Case {
        const char* what;
        FinancialDocument d;
        QString badge;
        QStringList lines;
    } cases[] = {
        {"cheque due yesterday",
         doc("A", cek, day(-1), 1234.5),
         "GECİKTİ",
         {"Vade: 9 Mart 2025 · 1.234,50 TL", "Vadesi geçti"}},
        {"note due yesterday, in its grace",
         doc("A", senet, day(-1)),
         "",
         {"Vade: 9 Mart 2025", "Vadesi geçti", "3 gün esneklikle son ödeme: 12 Mart 2025"}},
        {"note four days late",
         doc("A", senet, day(-4)),
         "GECİKTİ",
         {"Vade: 6 Mart 2025", "Vadesi geçti", "3 gün esneklikle son ödeme: 9 Mart 2025"}},
        {"cheque due today", doc("A", cek, day(0)), "", {"Vade: 10 Mart 2025", "Ödeme günü bugün"}},
        {"cheque in five days", doc("A", cek, day(5)), "", {"Vade: 15 Mart 2025", "Ödemeye 5 gün kaldı"}},
        {"paid late",
         doc("A", senet, day(-20), 10, true, day(-2)),
         "",
         {"Vade: 18 Şubat 2025 · 10,00 TL", "Ödendi: 8 Mart 2025"}},
        {"paid without date", doc("A", cek, day(-20), std::nullopt, true), "", {"Vade: 18 Şubat 2025"}},
    };
    for (const Case& c : cases) {
        // kNow is 15:30 while due dates are at midnight, so the row has to compare days, not
        // instants. Otherwise a cheque due today would count as late, and one due on 15 March
        // would be four full days away instead of five.
        const RecordRow r = FinancialDocumentsScreen::documentRow(c.d, kNow);
        EXPECT_EQ(r.titleBadge, c.badge) << c.what;
        EXPECT_EQ(lineTexts(r), c.lines) << c.what;
        EXPECT_EQ(r.titleLead, c.d.docType == cek ? QStringLiteral("Çek") : QStringLiteral("Senet")) << c.what;
        // The stripe follows the paid flag alone; a late document has the same colour as one that
        // is not due yet.
        EXPECT_EQ(r.stripe, c.d.isPaid ? QColor(0x43, 0xA0, 0x47) : QColor(0xFB, 0xC0, 0x2D)) << c.what;
        // The tooltip names what a click will do, not the present state, so a paid document offers
        // to become unpaid.
        EXPECT_EQ(r.toggleTooltip, c.d.isPaid ? QStringLiteral("Ödenmedi olarak işaretle") : QStringLiteral("Ödedim"));
    }
}

// One long pass over the same five records: each step starts from the tab, query and archive state
// the previous one left, so the order of the blocks matters.
TEST_F(FinancialDocumentScreensTest, TabsSearchTheArchiveAndThePaidButton)
{
    auto* screen = push(new FinancialDocumentsScreen);
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Çek/Senet Takibi"));
    // Each tab has its own empty text, which can be seen only before the first record is stored.
    EXPECT_EQ(screen->shownEmptyText(), QStringLiteral("Ödenecek çek/senet yok."));
    screen->setTab(1);
    EXPECT_EQ(screen->shownEmptyText(), QStringLiteral("Ödenmiş çek/senet yok."));
    screen->setTab(0);

    // Two pending documents and three paid ones. The paid dates lie 2, 40 and 60 days back, which
    // puts Hedef in the recent part and the other two in the archive.
    store(doc(QStringLiteral("İSTANBUL ECZA"), FinancialDocType::cek, day(3), 500));
    store(doc(QStringLiteral("Selçuk"), FinancialDocType::senet, day(-1), 250));
    store(doc(QStringLiteral("Hedef"), FinancialDocType::cek, day(-30), 100, true, day(-2)));
    store(doc(QStringLiteral("Alliance"), FinancialDocType::cek, day(-90), 100, true, day(-40)));
    store(doc(QStringLiteral("Nevzat"), FinancialDocType::cek, day(-90), 100, true, day(-60)));
    // The records went into the repository behind the open screen, so it has to read them again
    // before the tabs are checked.
    screen->reload();
    EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("Ödenecekler (2)"));
    EXPECT_EQ(screen->tabBar()->tabText(1), QStringLiteral("Ödenmişler (3)"));
    // A bare tab bar styled by the shared helper serves as the expected value, so the check holds
    // when the theme's colours change.
    QTabBar themed;
    styleUnderlinedTabs(&themed);
    EXPECT_EQ(screen->tabBar()->styleSheet(), themed.styleSheet()); // the application's tabs, not the plain ones
    // Soonest due first: 9 March comes before 13 March, although it was stored second.
    EXPECT_EQ(shownTitles(screen), QStringList({"Selçuk", "İSTANBUL ECZA"}));

    // The search lowers both sides the Turkish way and keeps the counts.
    screen->setQuery(QStringLiteral("ist"));
    // The dotted capital "İ" has to become a plain "i", or "ist" would not be found in the name.
    EXPECT_EQ(shownTitles(screen), QStringList({"İSTANBUL ECZA"}));
    screen->setQuery(QStringLiteral("xyz"));
    // A search without a match has its own text, so the user is not told that the tab itself is
    // empty.
    EXPECT_EQ(screen->shownEmptyText(), QStringLiteral("Sonuç bulunamadı."));
    EXPECT_EQ(screen->tabBar()->tabText(0), QStringLiteral("Ödenecekler (2)"));

    // The paid tab: recent, then the archive card, which opens on a tap.
    screen->setQuery({});
    // Clicks the real tab this time, where setTab() was used above, so the path from the tab bar
    // to the list is covered as well.
    QTest::mouseClick(screen->tabBar(), Qt::LeftButton, {}, screen->tabBar()->tabRect(1).center());
    ASSERT_EQ(screen->tab(), 1);
    // The closed archive is a single row of the model. Its count of 2 stands for documents that
    // are not listed yet.
    EXPECT_EQ(shownTitles(screen), QStringList({"Hedef", "Arşiv (2)"}));
    EXPECT_EQ(screen->listModel()->row(1).lines.at(0).text, QStringLiteral("30 günden eski ödenmiş evraklar"));
    // Row 1 is the archive card, not a document, so there is nothing to edit or delete behind it.
    EXPECT_FALSE(screen->listModel()->hasMenu(1));
    test::FinanceScreenTest::clickRow(screen->listView(), 1, &RecordRowDelegate::Parts::text);
    // Four rows are Hedef, the card and the two archived documents. An assertion that fails inside
    // clickRow leaves just that helper, so this one is needed to stop the test.
    ASSERT_TRUE(waitFor([&] { return screen->listModel()->rowCount() == 4; }));
    EXPECT_EQ(shownTitles(screen), QStringList({"Hedef", "Arşiv (2)", "Alliance", "Nevzat"}));
    EXPECT_EQ(screen->listModel()->row(1).trailingGlyph, QStringLiteral("keyboard_arrow_up"));
    screenshots(QStringLiteral("financial_documents_paid"));
    screen->setQuery(QStringLiteral("nevzat"));
    // The query filters the recent part and the archive separately. Hedef drops out, and the card
    // counts the one archived match instead of both documents.
    EXPECT_EQ(shownTitles(screen), QStringList({"Arşiv (1)", "Nevzat"}));
    screen->setQuery(QStringLiteral("hedef"));
    EXPECT_EQ(shownTitles(screen), QStringList({"Hedef"})); // the archive matches nothing: no card
    screen->setQuery({});

    // The paid button of a paid document makes it pending again.
    test::FinanceScreenTest::clickRow(screen->listView(), 0, &RecordRowDelegate::Parts::toggle);
    // The click is handled asynchronously, so the tab's count is awaited: 2 pending become 3.
    ASSERT_TRUE(waitFor([&] { return screen->tabBar()->tabText(0) == QStringLiteral("Ödenecekler (3)"); }));
    // With no recent document left, the archive card moves up to row 0 and stays open.
    EXPECT_EQ(shownTitles(screen), QStringList({"Arşiv (2)", "Alliance", "Nevzat"}));
    screen->setTab(0);
    // Hedef was due on 8 February, before the other two, so it leads the pending tab and row 0
    // below is certain to be this document.
    EXPECT_EQ(shownTitles(screen).first(), QStringLiteral("Hedef"));
    screenshots(QStringLiteral("financial_documents_pending"));
    test::FinanceScreenTest::clickRow(screen->listView(), 0, &RecordRowDelegate::Parts::toggle);
    ASSERT_TRUE(waitFor([&] { return screen->tabBar()->tabText(0) == QStringLiteral("Ödenecekler (2)"); }));
    // Paying again records the present time; the earlier paid date of 8 March must not come back.
    EXPECT_EQ(FinancialDocumentRepository().paidRecent().at(0).paidAt, kNow);
}

TEST_F(FinancialDocumentScreensTest, DeleteAsksForTheRecordAndReleasesItsPhoto)
{
    // The file goes into the store first and yields the id by which the record refers to it. The
    // same id later shows whether the bytes are still held.
    const QString photo = AttachmentStore::put(QByteArrayLiteral("\x89PNG foto"), QStringLiteral("cek.png"));
    FinancialDocument d = doc(QStringLiteral("Selçuk"), FinancialDocType::cek, day(3));
    d.attachment.pick(photo, QStringLiteral("cek.png"));
    store(d);
    auto* screen = push(new FinancialDocumentsScreen);
    // Takes the row's actions straight from the screen, without opening the menu. The size is
    // asserted because the two indexes below would otherwise run past the end.
    const EntityRowActions actions = screen->rowActions(0);
    ASSERT_EQ(actions.extra.size(), 2u);
    EXPECT_EQ(actions.extra[0].label, QStringLiteral("Düzenle"));
    EXPECT_EQ(actions.extra[1].label, QStringLiteral("Sil"));
    actions.extra[1].onTap();
    // The question appears some time after the tap. dialog() waits for a visible one and gives
    // null if none comes, hence the assertion before it is used.
    QDialog* confirm = dialog(QStringLiteral("silme-onayi"));
    ASSERT_NE(confirm, nullptr);
    // The menu entry and the confirming button share the label "Sil"; press() searches within the
    // dialog, so it cannot hit the wrong one.
    press(confirm, QStringLiteral("Sil"));
    ASSERT_TRUE(waitFor([&] { return screen->listModel()->rowCount() == 0; }));
    EXPECT_TRUE(FinancialDocumentRepository().all().empty());
    // No other record uses this photo, so deleting the document has to remove the file too, or it
    // would stay behind unreachable.
    EXPECT_FALSE(AttachmentStore::bytes(photo));
}

// Stores the documents out of due order, then checks the table's cells exactly before the PDF,
// where extracted text can tell just that a word is present.
TEST_F(FinancialDocumentScreensTest, TheExportListsEveryDocumentLatestDueFirst)
{
    store(doc(QStringLiteral("Çağrı Ecza"), FinancialDocType::senet, day(-40), 1500, true, day(-35)));
    store(doc(QStringLiteral("Öz Güneş"), FinancialDocType::cek, day(10)));
    store(doc(QStringLiteral("Hedef"), FinancialDocType::cek, day(1), 99.999));
    const std::vector<QStringList> rows = FinancialDocumentsScreen::tableRows(FinancialDocumentRepository().all());
    ASSERT_EQ(rows.size(), 3u);
    // A document without an amount shows a dash, which keeps it distinct from an amount of zero.
    EXPECT_EQ(rows[0], QStringList({"Çek", "Öz Güneş", "20.03.2025", "-", "Bekliyor"}));
    // Amounts are rounded to two decimals: 99.999 becomes 100,00.
    EXPECT_EQ(rows[1], QStringList({"Çek", "Hedef", "11.03.2025", "100,00 TL", "Bekliyor"}));
    EXPECT_EQ(rows[2], QStringList({"Senet", "Çağrı Ecza", "29.01.2025", "1.500,00 TL", "Ödendi"}));

    auto* screen = push(new FinancialDocumentsScreen);
    screen->setQuery(QStringLiteral("hedef")); // the export ignores the search
    // An empty result from the saver stands for a cancelled dialog. Counting the calls proves that
    // the export got that far; without it, an export that never started would pass as well.
    int asked = 0;
    setFileSaverOverride([&](const SaveFileRequest&) {
        ++asked;
        return std::optional<QString>();
    });
    test::runTask(screen->exportPdf());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(notice(), QString()); // cancelled: nothing written, nothing said

    // The second saver returns a real path, so this run writes the file that is read back below.
    const QString target = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("cek.pdf"));
    QString suggested;
    setFileSaverOverride([&](const SaveFileRequest& r) {
        suggested = r.suggestedName;
        return std::optional<QString>(target);
    });
    test::runTask(screen->exportPdf());
    EXPECT_EQ(suggested, QStringLiteral("cek_senet_takibi.pdf"));
    EXPECT_EQ(notice(), QStringLiteral("Kaydedildi: ") + target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Joins the pages, so it does not matter on which page a word was placed.
    const QString text = extractPdfPages(file.readAll()).join(QLatin1Char('\n'));
    // Çağrı Ecza and Öz Güneş do not match the query "hedef", so finding them shows that the
    // search did not narrow the export.
    for (const char* part : {"Çek/Senet Takibi", "Oluşturulma: 10 Mart 2025", "Tür", "Depo/Firma", "Vade", "Tutar",
                             "Durum", "Çağrı Ecza", "Öz Güneş", "Ödendi", "Bekliyor"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
}

// Follows one document from an empty form through failed saves to a stored record, then edits it.
// The second half depends on the record and the suppliers made in the first.
TEST_F(FinancialDocumentScreensTest, TheFormChecksPicksASupplierAndSaves)
{
    auto* form = push(new FinancialDocumentFormScreen);
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Yeni Çek/Senet"));
    // No supplier yet: the empty field says where one comes from.
    EXPECT_EQ(form->supplierBox()->placeholderText(),
              QStringLiteral("Henüz depo/firma eklenmedi; aşağıdaki \"Yeni Depo/Firma Ekle\" ile ekleyin"));
    // Uses a combo box styled by the same helper as the expected value, instead of a fixed style
    // sheet.
    QComboBox filled;
    styleFilledComboBox(&filled);
    EXPECT_EQ(form->supplierBox()->styleSheet(), filled.styleSheet()); // as the text fields beside it
    EXPECT_EQ(form->typeNote()->text(), QStringLiteral("Çek, vade tarihinde kesin olarak ödenmek zorundadır."));
    // Each required field marks itself, which stops the save before the pre-check.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return form->fieldMessage(form->supplierBox()) == QStringLiteral("Depo/Firma seçin"); }));
    // One click marks the missing fields together, so once the supplier's message is there the
    // other two need no waiting.
    EXPECT_EQ(form->fieldMessage(form->issueDateField()), QStringLiteral("Evrak verilme tarihini seçin"));
    EXPECT_EQ(form->fieldMessage(form->dueDateField()), QStringLiteral("Vade tarihini seçin"));
    // Each is framed in the error colour as well, the date fields as the drop-down.
    for (QWidget* field : {static_cast<QWidget*>(form->supplierBox()), static_cast<QWidget*>(form->issueDateField()),
                           static_cast<QWidget*>(form->dueDateField())})
        EXPECT_TRUE(hasFieldError(field)) << field->objectName().toStdString();
    // The amount is optional and must not be marked.
    EXPECT_FALSE(hasFieldError(form->amountField()));
    screenshots(QStringLiteral("financial_document_form_errors"));
    // The messages stand at the fields; no snack bar repeats them, and nothing has been stored.
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_TRUE(FinancialDocumentRepository().all().empty());

    // "Yeni Depo/Firma Ekle" opens the picker; a supplier added there comes back selected.
    SupplierRepository().add(QStringLiteral("Alliance"));
    // Passing no supplier means that none is to be selected after the list is read again.
    form->reloadSuppliers(std::nullopt);
    // Reading the list again chooses nothing: the message stays, and the field asks for a choice.
    EXPECT_EQ(form->fieldMessage(form->supplierBox()), QStringLiteral("Depo/Firma seçin"));
    EXPECT_EQ(form->supplierBox()->placeholderText(), QStringLiteral("Depo/Firma seçin"));
    QTest::mouseClick(form->addSupplierButton(), Qt::LeftButton);
    auto* picker = topPage<SupplierListScreen>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isPickMode());
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    QDialog* d = dialog(QStringLiteral("depo-dialogu"));
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("depo-adi"))->setText(QStringLiteral("Selçuk Ecza"));
    press(d, QStringLiteral("Kaydet"));
    // Saving the new supplier closes the picker too. Comparing pointers shows that the same form
    // is back on top, with its entries, not a new one.
    ASSERT_EQ(topPage<FinancialDocumentFormScreen>(), form);
    // The selection is awaited on its own, as it may arrive after the form is visible again.
    ASSERT_TRUE(waitFor([&] { return form->supplierBox()->currentText() == QStringLiteral("Selçuk Ecza"); }));
    // Alliance, stored directly, and the supplier just added.
    EXPECT_EQ(form->supplierBox()->count(), 2);
    // The field holds a value, though the picker put it there: its message has gone.
    EXPECT_TRUE(form->fieldMessage(form->supplierBox()).isEmpty());

    QTest::mouseClick(form->typeSelector()->button(1), Qt::LeftButton);
    EXPECT_EQ(form->docType(), FinancialDocType::senet);
    EXPECT_TRUE(form->typeNote()->text().startsWith(QStringLiteral("Senet, resmi protesto süresi")));
    pickDay(form->dueDateField(), QDate(2025, 4, 20));
    EXPECT_TRUE(form->fieldMessage(form->dueDateField()).isEmpty());
    EXPECT_FALSE(hasFieldError(form->dueDateField()));
    // The supplier and the due date are now filled in, but one missing field is enough to stop the
    // save.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->fieldMessage(form->issueDateField()), QStringLiteral("Evrak verilme tarihini seçin"));
    EXPECT_TRUE(FinancialDocumentRepository().all().empty());
    EXPECT_TRUE(hasFieldError(form->issueDateField()));
    pickDay(form->issueDateField(), QDate(2025, 3, 1));
    EXPECT_TRUE(form->fieldMessage(form->issueDateField()).isEmpty());
    EXPECT_FALSE(hasFieldError(form->issueDateField()));
    form->dashboardToggle()->setShowOnDashboard(false);
    screenshots(QStringLiteral("financial_document_form"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // "pushed" holds the task of the latest push and yields the value the form closed with; true
    // means saved. The task can't be copied, so it is moved out, and the next push() puts a new
    // one in its place.
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));

    FinancialDocument saved = FinancialDocumentRepository().all().at(0);
    EXPECT_EQ(saved.docType, FinancialDocType::senet);
    EXPECT_EQ(saved.supplierNameFallback, QStringLiteral("Selçuk Ecza"));
    EXPECT_EQ(saved.dueDate, QDateTime(QDate(2025, 4, 20), QTime(0, 0)));
    EXPECT_FALSE(saved.amount); // an empty amount stores none
    // The switch was turned off before the record existed, so the form has to store the choice
    // under the reminder id of the saved document.
    EXPECT_TRUE(DashboardVisibilityRepository().isHidden(saved.reminderId()));

    // Editing: the supplier's new name is stored, the paid state and older documents stay.
    FinancialDocument older = store(doc(QStringLiteral("Selçuk Ecza"), FinancialDocType::cek, day(2)));
    // Index 1 relies on Alliance being listed first.
    Supplier selcuk = SupplierRepository().all().at(1);
    selcuk.name = QStringLiteral("Selçuk Ecza Deposu");
    SupplierRepository().update(selcuk);
    // Marks the document as paid before it is edited, so the save below can be seen to keep both
    // the flag and the date.
    FinancialDocumentRepository().markPaid(saved);
    form = push(new FinancialDocumentFormScreen(saved));
    EXPECT_EQ(form->appBar()->title(), QStringLiteral("Çek/Senet Düzenle"));
    // "saved" was read before the renaming and still carries the old name, so the form must find
    // the supplier by something other than that name.
    EXPECT_EQ(form->supplierBox()->currentText(), QStringLiteral("Selçuk Ecza Deposu"));
    EXPECT_FALSE(form->dashboardToggle()->showOnDashboard());
    // Digits fill the amount from the right: the last two of 56000056 are the decimals, which
    // gives 560.000,56.
    QTest::keyClicks(form->amountField(), QStringLiteral("56000056"));
    EXPECT_EQ(form->amountField()->text(), QStringLiteral("560.000,56"));
    form->dashboardToggle()->setShowOnDashboard(true);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    // Tells the two documents apart by id, so their order does not matter. The older one must keep
    // the supplier name it was stored with, even after the renaming.
    for (const FinancialDocument& now : FinancialDocumentRepository().all()) {
        if (now.id == saved.id) {
            EXPECT_EQ(now.supplierNameFallback, QStringLiteral("Selçuk Ecza Deposu"));
            EXPECT_TRUE(now.isPaid);
            EXPECT_EQ(now.paidAt, kNow);
            EXPECT_EQ(now.amount, 560000.56);
        } else {
            EXPECT_EQ(now.supplierNameFallback, older.supplierNameFallback);
        }
    }
    EXPECT_FALSE(DashboardVisibilityRepository().isHidden(saved.reminderId()));
}

// Opens the same record twice with the same new photo, once left and once saved, so the save is
// the one difference between the two outcomes.
TEST_F(FinancialDocumentScreensTest, AReplacedPhotoIsReleasedOnlyWhenTheFormSaves)
{
    const Supplier s = SupplierRepository().add(QStringLiteral("Hedef"));
    const QString oldId = AttachmentStore::put(QByteArrayLiteral("\x89PNG eski"), QStringLiteral("eski.png"));
    const QString newId = AttachmentStore::put(QByteArrayLiteral("\x89PNG yeni"), QStringLiteral("yeni.png"));
    FinancialDocument d = doc(s.name, FinancialDocType::cek, day(4), 10);
    d.supplierId = s.id;
    d.attachment.pick(oldId, QStringLiteral("eski.png"));
    store(d);
    RecordAttachment replaced;
    replaced.pick(newId, QStringLiteral("yeni.png"));

    auto* form = push(new FinancialDocumentFormScreen(d));
    form->attachmentField()->setValue(replaced);
    // Closing the page this way yields no saved result, so the task is dropped instead of being
    // run to its end.
    shell->pop(); // left without saving
    pushed.reset();
    // The stored record still points to the old photo; releasing it when the new one was picked
    // would have left the record without its file.
    EXPECT_TRUE(AttachmentStore::bytes(oldId));

    form = push(new FinancialDocumentFormScreen(d));
    form->attachmentField()->setValue(replaced);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(*pushed)), QVariant(true));
    // After the save nothing refers to the old photo any more, so it is released and the record
    // holds the new id.
    EXPECT_FALSE(AttachmentStore::bytes(oldId));
    EXPECT_EQ(FinancialDocumentRepository().all().at(0).attachment.fileId, newId);
}

TEST_F(FinancialDocumentScreensTest, WhileTheSuppliersBoxIsLockedTheFormSaysWhyItListsNoSupplier)
{
    // Stored while the box is still open: the supplier exists, but can't be read once the box is
    // locked.
    SupplierRepository().add(QStringLiteral("Selçuk Ecza Deposu"), {});
    test::openWithLockedBox(kSuppliersBox);
    BoxStore::openBox(kSettingsBox);
    auto* form = push(new FinancialDocumentFormScreen);
    // The list is empty although one supplier is stored, which is the state the note below has to
    // explain.
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("depo-firma"))->count(), 0);
    // Its suppliers exist: nothing says to add the first.
    EXPECT_EQ(form->supplierBox()->placeholderText(), QStringLiteral("Depo/Firma seçin"));
    auto* note = form->findChild<QLabel*>(QStringLiteral("depo-firma-kilitli"));
    ASSERT_TRUE(note);
    // Asks for visibility relative to the form, so the result does not depend on whether the
    // surrounding window is shown.
    EXPECT_TRUE(note->isVisibleTo(form));
    EXPECT_EQ(note->text(), QStringLiteral("Depo/Firma Listesi kayıtları açılamadığı için bu listede yok. Kayıtlar "
                                           "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor."));
    // While the box is locked, the form offers no way to add a supplier.
    EXPECT_FALSE(form->addSupplierButton()->isVisibleTo(form));
}
