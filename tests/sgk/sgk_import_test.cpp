// The SGK import: the preview's comparison, the stored records it makes, and the import screen.
#include "sgk_pdf_fixture.h"
#include "sgk_ui_support.h"

#include "common/failing_box.h"
#include "core/tr_date.h"
#include "sgk/sgk_import.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/sgk_import_screen.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// The tests here pin TrClock to this instant, so a time taken from the clock can be compared
// exactly, as createdAt is below.
const QDateTime kNow(QDate(2026, 2, 3), QTime(9, 15));

// Builds a row as rich as one read from a PDF page: amounts, period, group, ettn and date are all
// given. Its period 2025-01 is what later tests expect to find kept when a poorer row updates the
// record made from this one.
ParsedInvoice pdfInvoice(const QString& no, double total)
{
    ParsedInvoice p;
    p.invoiceNo = no;
    p.totalPayable = total;
    p.serviceFee = 100;
    p.prescriptionAmount = 900;
    p.prescriptionCount = 12;
    p.fileNo = QStringLiteral("77");
    p.period = QStringLiteral("2025-01");
    p.groupText = QStringLiteral("A Grubu");
    p.ettn = QStringLiteral("e1");
    p.invoiceDate = QDate(2025, 2, 5);
    p.hasAmountDetail = true;
    return p;
}

// Builds a row as poor as one from a list: just the number and the total are set, and the other
// fields stay at their defaults. Comparing it with a record made from pdfInvoice shows what a
// missing value does.
ParsedInvoice listInvoice(const QString& no, double total)
{
    ParsedInvoice p;
    p.invoiceNo = no;
    p.totalPayable = total;
    return p;
}

// Builds a bank movement with a fixed date, so that two rows differ just in amount, text or
// receipt number. A null receipt gives an empty optional, which is not the same as a receipt with
// empty text.
ParsedPayment movement(const char* receipt, double amount, const char* text = "SGK havale")
{
    // The members are filled by position. The fourth, the invoice number, stays empty here, and
    // the receipt number comes fifth.
    return ParsedPayment{QDate(2025, 4, 15), amount, QString::fromUtf8(text), std::nullopt,
                         receipt ? std::optional<QString>(QString::fromUtf8(receipt)) : std::nullopt};
}

// Writes the bytes into the test's temporary folder and returns the full path. Opening with
// WriteOnly truncates, so using a name again replaces the earlier content. The file is closed when
// f goes out of scope, before the caller hands the path to the screen.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(test::tempDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Drives the import screen against a test store. A test usually sets the answer of the file dialog
// with pick, runs pickAndParse to get a preview, then runs apply or clicks the button, and checks
// the result through repo.
class SgkImportScreenTest : public test::SgkScreenTest {
protected:
    void SetUp() override
    {
        SgkScreenTest::SetUp();
        // Set after the base class has finished, so the test body starts at kNow whatever the base
        // does with the clock.
        TrClock::setNow(kNow);
    }
    void TearDown() override
    {
        // The override is set through a free function and does not belong to this fixture object.
        // It is cleared here so that a later test does not get this test's file.
        setFilePickerOverride({});
        SgkScreenTest::TearDown();
    }
    // Replaces the file dialog by a fixed answer; std::nullopt stands for a cancelled dialog. The
    // path is captured by value, so the answer stays valid after pick returns and serves each
    // later pick until it is replaced.
    static void pick(const std::optional<QString>& path)
    {
        setFilePickerOverride([path](const PickFileRequest&) { return path; });
    }
    // Looks the button up afresh on each call, because a rebuilt preview can replace it and leave
    // a kept pointer dangling. Events run first so that pending changes take effect. If several
    // buttons match, the last one is taken; if none does, the result is null.
    static QPushButton* applyButton(QWidget* screen)
    {
        test::processEventsFor(10);
        const auto buttons = screen->findChildren<QPushButton*>(QStringLiteral("aktar"));
        return buttons.isEmpty() ? nullptr : buttons.last();
    }
    SgkRepository repo;
};

} // namespace

TEST(SgkImportPreviewTest, InvoicesAreAddedUpdatedOrSkipped)
{
    TrClock::setNow(kNow);
    // With std::nullopt as the existing record, toSgkInvoice makes a new one. The country and the
    // note are added by hand, since the parsed row does not supply them; they must survive an
    // update.
    SgkInvoice stored = toSgkInvoice(pdfInvoice(QStringLiteral("SGK1"), 1000), std::nullopt);
    stored.countryLabel = QStringLiteral("Almanya");
    stored.note = QStringLiteral("not");

    // The number is the same, but the ettn, the date and the total differ, the total by 0.004.
    // None of this makes an update: a difference below half a kuruş counts as equal, and the other
    // two fields do not decide the action.
    ParsedInvoice otherEttn = pdfInvoice(QStringLiteral("SGK1"), 1000.004);
    otherEttn.ettn = QStringLiteral("e2");
    otherEttn.invoiceDate = QDate(2025, 3, 1);
    const auto same = buildSgkImportPreview({stored}, {otherEttn, listInvoice(QStringLiteral("SGK1"), 1000)});
    EXPECT_EQ(same.invoices[0].action, SgkImportAction::skip);
    EXPECT_EQ(same.invoices[1].action, SgkImportAction::skip); // repeated in the file

    const auto list = buildSgkImportPreview({stored}, {listInvoice(QStringLiteral("SGK1"), 1000)});
    EXPECT_EQ(list.invoices[0].action, SgkImportAction::skip);
    // One kuruş, 1000.01 against 1000, is enough for an update. With the 0.004 case above, this
    // fixes the tolerance from both sides.
    const auto off = buildSgkImportPreview({stored}, {listInvoice(QStringLiteral("SGK1"), 1000.01)});
    ASSERT_EQ(off.invoices[0].action, SgkImportAction::update);
    EXPECT_EQ(off.invoicesToUpdate(), 1);

    // Applying the list row changes only the total.
    const SgkInvoice updated = toSgkInvoice(off.invoices[0].parsed, off.invoices[0].existing);
    // The expectation starts as a copy of the stored record, so a value that the list row does not
    // give must come through the merge unchanged instead of being emptied.
    SgkInvoice expected = stored;
    expected.totalPayable = 1000.01;
    EXPECT_EQ(updated, expected);

    // Nothing is stored, and the file names SGK9 twice with totals 5 and 6. The first row wins and
    // the second is skipped even though its total differs, so one import never writes the same
    // number twice.
    const auto fresh = buildSgkImportPreview(
        {}, {listInvoice(QStringLiteral("SGK9"), 5), listInvoice(QStringLiteral("SGK9"), 6)});
    EXPECT_EQ(fresh.invoices[0].action, SgkImportAction::add);
    EXPECT_EQ(fresh.invoices[1].action, SgkImportAction::skip);
    const SgkInvoice added = toSgkInvoice(fresh.invoices[0].parsed, std::nullopt);
    EXPECT_EQ(added.group, SgkInvoiceGroup::diger);
    EXPECT_FALSE(added.invoiceDate.has_value()); // the list gives no date: none until entered
    EXPECT_EQ(added.createdAt, kNow);
    EXPECT_FALSE(added.id.isEmpty());
}

// A movement is skipped when it matches a stored payment, with or without a receipt number. Unlike
// invoices, rows are not checked against each other, so two equal movements in one file are both
// imported.
TEST(SgkImportPreviewTest, PaymentsAlreadyStoredAreSkipped)
{
    TrClock::setNow(kNow);
    const SgkPayment withReceipt = toSgkPayment(movement("4711", 10));
    const SgkPayment without = toSgkPayment(movement(nullptr, 20, "SGK katılım payı"));
    // A missing receipt number is stored as an empty string, and a row without one must still
    // match this record.
    EXPECT_EQ(without.receiptNo, QString());
    EXPECT_EQ(without.kind, SgkPaymentKind::aySonuKatilimPayi);
    const auto preview = buildSgkImportPreview({}, {},
                                               {movement("4711", 10), movement(nullptr, 20, "SGK katılım payı"),
                                                movement(nullptr, 21, "SGK katılım payı"), movement("4712", 1),
                                                movement("4712", 1)},
                                               {withReceipt, without});
    std::vector<SgkImportAction> actions;
    for (const auto& r : preview.payments)
        actions.push_back(r.action);
    // In order: 4711 is stored, so skip; 20 without a receipt is stored with the same text, so
    // skip; 21 differs in amount, so add; both 4712 rows are not stored, so add twice. That makes
    // two skipped and three changes.
    EXPECT_EQ(actions, (std::vector<SgkImportAction>{SgkImportAction::skip, SgkImportAction::skip, SgkImportAction::add,
                                                     SgkImportAction::add, SgkImportAction::add}));
    EXPECT_EQ(preview.paymentsSkipped(), 2);
    EXPECT_EQ(preview.changeCount(), 3);

    // Date and amount are the same in all four cases and no receipt is given, so the kind can come
    // just from the text and the invoice number. The first two share the number SGK2025000000051
    // and differ in text, which turns one into iadeRecete and the other into receteBedeli. Without
    // a number, KATKI PAYI is treated like katılım payı, and a plain text falls to diger.
    const std::pair<ParsedPayment, SgkPaymentKind> kinds[] = {
        {{QDate(2025, 1, 1),
          1,
          QStringLiteral("ASB-ECZANE-ODEME SGK2025000000051"),
          QStringLiteral("SGK2025000000051"),
          {}},
         SgkPaymentKind::iadeRecete},
        {{QDate(2025, 1, 1), 1, QStringLiteral("SGK"), QStringLiteral("SGK2025000000051"), {}},
         SgkPaymentKind::receteBedeli},
        {{QDate(2025, 1, 1), 1, QStringLiteral("SGK KATKI PAYI"), {}, {}}, SgkPaymentKind::aySonuKatilimPayi},
        {{QDate(2025, 1, 1), 1, QStringLiteral("SGK"), {}, {}}, SgkPaymentKind::diger}};
    for (const auto& [parsed, kind] : kinds)
        EXPECT_EQ(toSgkPayment(parsed).kind, kind) << parsed.description.toStdString();
}

// Takes one list through the life of the screen: first import, the same file again, a cancelled
// dialog, a broken file, a file too large, and a good file once more. The later steps share one
// screen, because they check what it keeps from the step before.
TEST_F(SgkImportScreenTest, ACsvListIsPreviewedAndApplied)
{
    // Amounts are in Turkish notation, so 1.000,00 is one thousand. The third row repeats SGK1
    // with another total and is skipped, which is why three rows give two invoices to add and a
    // button for two records.
    const QString path = writeFile(
        QStringLiteral("liste.csv"),
        "Fatura No;Dönem;Toplam Ödenecek Tutar\nSGK1;2025-01;1.000,00\nSGK2;2025-01;500,00\nSGK1;2025-01;9,00\n");
    pick(path);
    std::optional<QVariant> result;
    auto* screen = open(new SgkImportScreen, &result);
    test::saveScreenshot(screen, QStringLiteral("sgk_import_empty"));
    QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("pdf-sec")), Qt::LeftButton);
    // The click starts work that ends later. Waiting for the preview and for the end of the busy
    // state together keeps the next steps from touching a screen that is still working.
    ASSERT_TRUE(waitFor([&] { return screen->preview().has_value() && !screen->isBusy(); }, 20000));
    EXPECT_EQ(screen->fileName(), QStringLiteral("liste.csv"));
    EXPECT_EQ(screen->preview()->invoicesToAdd(), 2);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_import_preview"));
    auto* apply = applyButton(screen);
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->text(), QStringLiteral("2 kaydı aktar"));
    QTest::mouseClick(apply, Qt::LeftButton);
    // The result gets its value when the screen closes, and a screen that is merely left gives one
    // too. So the value itself is checked: true says that records were imported.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result->toBool(), true);
    EXPECT_EQ(repo.invoices().size(), 2u);
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("2 fatura, 0 banka hareketi aktarıldı."));

    // The same file again: nothing left to import.
    auto* again = open(new SgkImportScreen);
    // The picker still answers with liste.csv. Both numbers are now stored with equal totals, and
    // the repeated SGK1 row with 9,00 is skipped as a repetition instead of updating the stored
    // 1000, so no change is left.
    test::runTask(again->pickAndParse());
    processEventsFor(20);
    EXPECT_EQ(again->preview()->changeCount(), 0);
    EXPECT_EQ(applyButton(again)->text(), QStringLiteral("Aktarılacak yeni kayıt yok"));
    EXPECT_FALSE(applyButton(again)->isEnabled());

    // A cancelled dialog and a broken PDF keep the preview; the name line
    // names the broken file, the preview is captioned with its own.
    const auto shownText = [&](const char* name) {
        // Events run first so that labels changed by the last step are up to date. The search then
        // wants a label that is not hidden inside the screen, and the text <yok> stands for none,
        // so a hidden caption and a missing one read alike.
        processEventsFor(20);
        const auto labels = again->findChildren<QLabel*>(QString::fromUtf8(name));
        for (QLabel* l : labels)
            if (l->isVisibleTo(again))
                return l->text();
        return QStringLiteral("<yok>");
    };
    // Cancelling must change nothing: the preview stays, the name line still shows liste.csv, and
    // no caption appears because the preview still belongs to the named file.
    pick(std::nullopt);
    test::runTask(again->pickAndParse());
    EXPECT_TRUE(again->preview().has_value());
    EXPECT_EQ(shownText("sgk-kaynak"), QStringLiteral("liste.csv"));
    EXPECT_EQ(shownText("sgk-onizleme-kaynak"), QStringLiteral("<yok>"));
    pick(writeFile(QStringLiteral("bozuk.pdf"), "not a pdf"));
    test::runTask(again->pickAndParse());
    EXPECT_TRUE(again->preview().has_value());
    EXPECT_EQ(again->fileName(), QStringLiteral("bozuk.pdf"));
    ASSERT_TRUE(again->errorText().has_value());
    // Just the start of the message is compared, since the rest is the reader's own description of
    // the failure.
    EXPECT_TRUE(again->errorText()->startsWith(QStringLiteral("PDF okunamadı: ")));
    EXPECT_EQ(shownText("sgk-kaynak"), QStringLiteral("bozuk.pdf"));
    EXPECT_EQ(shownText("sgk-onizleme-kaynak"), QStringLiteral("Önceki dosyanın önizlemesi: liste.csv"));
    test::saveScreenshot(again, QStringLiteral("sgk_import_error"));

    // A file too big to read is named too (a sparse file: no 50 MB written).
    const QString big = writeFile(QStringLiteral("buyuk.csv"), {});
    // One byte above the limit is the smallest size that must be refused. The 50 MB in the
    // expected message is written out, so a new limit means checking that text too.
    ASSERT_TRUE(QFile::resize(big, SgkImportScreen::kMaxFileBytes + 1));
    pick(big);
    test::runTask(again->pickAndParse());
    EXPECT_EQ(again->errorText(), QStringLiteral("Dosya çok büyük; en fazla 50 MB okunabilir."));
    EXPECT_EQ(shownText("sgk-kaynak"), QStringLiteral("buyuk.csv"));

    // The same list read well again: its name alone, no caption.
    pick(path);
    // A good read has to clear the error left by the large file and tie the name line and the
    // preview to the same file again, or the caption would stay.
    test::runTask(again->pickAndParse());
    EXPECT_FALSE(again->errorText().has_value());
    EXPECT_EQ(shownText("sgk-kaynak"), QStringLiteral("liste.csv"));
    EXPECT_EQ(shownText("sgk-onizleme-kaynak"), QStringLiteral("<yok>"));
}

TEST_F(SgkImportScreenTest, AListWithoutHeaderNamesTheColumns)
{
    QByteArray csv;
    for (int i = 0; i < 10; ++i)
        csv += "x\n";
    // The header comes in the eleventh line, after ten lines without columns, and calls its amount
    // column just Tutar. The outcome is an error that names the wanted columns, and no preview.
    csv += "Fatura No;Tutar\nSGK1;5,00\n";
    pick(writeFile(QStringLiteral("liste.csv"), csv));
    auto* screen = open(new SgkImportScreen);
    test::runTask(screen->pickAndParse());
    EXPECT_FALSE(screen->preview().has_value());
    EXPECT_EQ(screen->errorText(), QStringLiteral("CSV okunamadı. Başlık satırında en azından \"Fatura No\" ve "
                                                  "\"Toplam Ödenecek Tutar\" sütunları bulunmalı."));
}

// Built with ready invoices and a source text, the screen skips the file step: there is no button
// to choose a file, and the source label takes the prefix "Kaynak: ".
TEST_F(SgkImportScreenTest, ConfirmModeShowsTheSourceAndSavesNothingWhenLeft)
{
    std::optional<QVariant> result;
    auto* screen = open(new SgkImportScreen(std::vector<ParsedInvoice>{listInvoice(QStringLiteral("SGK1"), 5)},
                                            QStringLiteral("Medula sayfası (1 fatura)")),
                        &result);
    EXPECT_TRUE(screen->isConfirmMode());
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("pdf-sec")));
    auto* source = screen->findChild<QLabel*>(QStringLiteral("sgk-kaynak"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->text(), QStringLiteral("Kaynak: Medula sayfası (1 fatura)"));
    test::saveScreenshot(screen, QStringLiteral("sgk_import_confirm"));
    // Leaves without applying. The wait for the result makes sure the screen has really closed
    // before the store is found empty.
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(repo.invoices().empty());
}

// An invoice line names its period, its group and its prescriptions; a part
// the file does not give is left out, never shown as an empty one.
TEST_F(SgkImportScreenTest, AnInvoiceLineLeavesOutAGroupTheFileDoesNotGive)
{
    const auto invoice = [](const char* no, const char* period, const char* group, std::optional<int> count) {
        ParsedInvoice p = listInvoice(QString::fromLatin1(no), 5);
        // An empty period is left unset, while the group is always set, even to an empty or blank
        // text. The screen must treat both as not given.
        if (*period)
            p.period = QString::fromLatin1(period);
        p.groupText = QString::fromUtf8(group);
        p.prescriptionCount = count;
        return p;
    };
    // SGK1 gives all three parts. SGK2 has an empty group and SGK3 a blank one, and both lose the
    // group along with its separator. A missing period or count is different: it is replaced by
    // words saying that it is unknown, as for SGK4 and SGK3.
    const std::vector<ParsedInvoice> invoices{invoice("SGK1", "2026-11", "A Grubu", 12),
                                              invoice("SGK2", "2026-11", "", 3), invoice("SGK3", "2026-11", "  ", {}),
                                              invoice("SGK4", "", "", 7)};
    auto* screen = open(new SgkImportScreen(invoices, QStringLiteral("liste.csv")));
    processEventsFor(20);
    QStringList lines;
    // Labels come back in child order, so the lines can be compared as a list in row order. The
    // word reçete picks out the detail lines from the other labels.
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->isVisibleTo(screen) && l->text().contains(QStringLiteral("reçete")))
            lines << l->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2026-11 · A Grubu · 12 reçete"), QStringLiteral("2026-11 · 3 reçete"),
                                  QStringLiteral("2026-11 · reçete sayısı bilinmiyor"),
                                  QStringLiteral("Dönem bilinmiyor · 7 reçete")}));
}

// A file that gives no prescription count: the line says it is unknown and
// the invoice is stored without one (null), or keeps the stored one. A count
// the file gives, 0 included, is shown and stored.
TEST_F(SgkImportScreenTest, ACountTheFileDoesNotGiveIsShownAndStoredAsUnknown)
{
    // Each case pairs what the file gives with what is stored, then names the line shown and the
    // value written. A count in the file wins, as 12 over 7 for SGK6. Without one the stored count
    // stays, as 7 for SGK4, and with neither the value is null. SGK2 shows that 0 is a known count
    // and must not turn into null.
    const struct {
        const char* no;
        std::optional<int> parsed;
        bool stored;                    // an invoice of that number is stored
        std::optional<int> storedCount; // its count
        const char* line;
        Record written;
    } cases[] = {
        {"SGK1", std::nullopt, false, std::nullopt, "2026-11 · reçete sayısı bilinmiyor", nullptr},
        {"SGK2", 0, false, std::nullopt, "2026-11 · 0 reçete", 0},
        {"SGK3", 12, false, std::nullopt, "2026-11 · 12 reçete", 12},
        {"SGK4", std::nullopt, true, 7, "2026-11 · 7 reçete", 7},
        {"SGK5", std::nullopt, true, std::nullopt, "2026-11 · reçete sayısı bilinmiyor", nullptr},
        {"SGK6", 12, true, 7, "2026-11 · 12 reçete", 12},
    };
    std::vector<ParsedInvoice> parsed;
    for (const auto& c : cases) {
        ParsedInvoice p = listInvoice(QString::fromLatin1(c.no), 5);
        p.period = QStringLiteral("2026-11");
        p.prescriptionCount = c.parsed;
        parsed.push_back(p);
        if (c.stored) {
            // Stored with another total, so that the row updates it.
            SgkInvoice i = toSgkInvoice(listInvoice(p.invoiceNo, 9), std::nullopt);
            i.period = *p.period;
            i.prescriptionCount = c.storedCount;
            // Saved before the screen is created, so that its preview finds these invoices as
            // existing ones.
            repo.saveInvoice(i);
        }
    }
    auto* screen = open(new SgkImportScreen(parsed, QStringLiteral("liste.csv")));
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_import_counts"));
    QStringList lines;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->isVisibleTo(screen) && l->text().startsWith(QStringLiteral("2026-11 · ")))
            lines << l->text();
    // This has to stop the test on a mismatch, since the loop below uses the case index to read
    // from lines.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(cases)));
    test::runTask(screen->apply());
    // Reads the raw records instead of going through the repository, because the point is the
    // stored value itself: null for unknown against the number 0.
    const std::vector<Record> stored = box(kSgkInvoicesBox)->values();
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        EXPECT_EQ(lines[static_cast<qsizetype>(n)], QString::fromUtf8(c.line)) << c.no;
        // Records are found by invoice number, so the check does not depend on the order in which
        // the box returns them.
        const auto it = std::find_if(stored.begin(), stored.end(),
                                     [&](const Record& r) { return r["invoiceNo"] == c.no; });
        ASSERT_NE(it, stored.end()) << c.no;
        EXPECT_EQ((*it)["prescriptionCount"], c.written) << c.no;
    }
}

TEST_F(SgkImportScreenTest, AFailingSaveStopsTheApplyAndRebuildsThePreview)
{
    // A movement in the statement takes two text lines: the date with the description, then the
    // amounts with the receipt number. They have to stay together in this order to be read as one
    // payment.
    QStringList statement{QStringLiteral("01/03/2025 SGK2025000000051 SOSYAL GÜVENLİK KURUMU"),
                          QStringLiteral("  9.750,00 25.000,00 4711 Havale Gelen")};
    pick(writeFile(QStringLiteral("donem.pdf"),
                   test::pdf({test::invoicePage("SGK2025000000051", "10.000,00").split(QLatin1Char('\n')),
                              test::invoicePage("SGK2025000000052", "5.000,00").split(QLatin1Char('\n')), statement})));
    // Just the payments box fails. The invoices are saved first and go through, so the apply stops
    // halfway with two records written, and the message reports that number.
    test::FailingBox::install(kSgkPaymentsBox);
    auto* screen = open(new SgkImportScreen);
    test::runTask(screen->pickAndParse());
    ASSERT_TRUE(screen->preview().has_value());
    EXPECT_EQ(screen->preview()->invoicesToAdd(), 2);
    EXPECT_EQ(screen->preview()->paymentsToAdd(), 1);
    test::runTask(screen->apply());
    EXPECT_EQ(repo.invoices().size(), 2u);
    EXPECT_EQ(screen->errorText(), QStringLiteral("Kaydedilemedi: Disk dolu. (2 kayıt kaydedildi)"));
    ASSERT_TRUE(screen->preview().has_value());
    // The preview is compared with the store again after the failure. Both invoices now count as
    // stored, so applying once more does not write them again.
    EXPECT_EQ(screen->preview()->invoices[0].action, SgkImportAction::skip);
    EXPECT_EQ(screen->preview()->invoices[1].action, SgkImportAction::skip);
    EXPECT_FALSE(screen->isBusy());
}

// The screen limits how many movements it draws, not how many it imports: of 45 rows it shows 40
// and a line for the other 5, and apply still saves all 45.
TEST_F(SgkImportScreenTest, FortyFivePaymentRowsShowForty)
{
    QStringList lines;
    // The day is i % 28 + 1, which stays between 1 and 28 and so is valid in March; i = 28 starts
    // again at day 01. The amount 100 + i and the receipt number 1000 + i keep the rows distinct.
    for (int i = 0; i < 45; ++i)
        lines << QStringLiteral("%1/03/2025 SGK havale").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
              << QStringLiteral("  %1,00 25.000,00 %2 Havale Gelen").arg(100 + i).arg(1000 + i);
    std::vector<QStringList> pages;
    // The 90 lines go on three pages of 30. The page size has to be even, or a movement of two
    // lines would be split between two pages.
    for (int i = 0; i < lines.size(); i += 30)
        pages.push_back(lines.mid(i, 30));
    pick(writeFile(QStringLiteral("ekstre.pdf"), test::pdf(pages)));
    auto* screen = open(new SgkImportScreen);
    test::runTask(screen->pickAndParse());
    ASSERT_TRUE(screen->preview().has_value());
    ASSERT_EQ(screen->preview()->payments.size(), 45u);
    processEventsFor(20);
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("sgk-hareket")).size(), 40);
    bool more = false;
    for (auto* l : screen->findChildren<QLabel*>())
        more = more || l->text() == QStringLiteral("… ve 5 hareket daha");
    EXPECT_TRUE(more);
    test::runTask(screen->apply());
    EXPECT_EQ(repo.payments().size(), 45u);
}

// A PDF page without "Dönem Başlangıcı": the invoice is imported, and the
// preview says that its period is unknown and what that means.
TEST_F(SgkImportScreenTest, AnInvoicePageWithoutAPeriodIsImportedAsOfUnknownPeriod)
{
    // The stored SGK...52 keeps its period when read again without one.
    SgkInvoice known = toSgkInvoice(pdfInvoice(QStringLiteral("SGK2025000000052"), 4000), std::nullopt);
    // Stored with a total of 4000, while the page below gives 5.000,00, so the row becomes an
    // update and not a skip. Its period 2025-01 comes from pdfInvoice.
    repo.saveInvoice(known);
    const auto page = [](const char* no, const char* total, bool withPeriod) {
        return test::invoicePage(no, total, withPeriod).split(QLatin1Char('\n'));
    };
    pick(writeFile(QStringLiteral("donemsiz.pdf"),
                   test::pdf({page("SGK2025000000099", "10.000,00", false), page("SGK2025000000051", "2.000,00", true),
                              page("SGK2025000000052", "5.000,00", false)})));
    std::optional<QVariant> result;
    auto* screen = open(new SgkImportScreen, &result);
    test::runTask(screen->pickAndParse());
    ASSERT_TRUE(screen->preview().has_value());
    // A reference into the screen's own preview. It is used just before the apply, since the
    // screen and its preview go away afterwards.
    const SgkImportPreview& p = *screen->preview();
    ASSERT_EQ(p.invoices.size(), 3u);
    EXPECT_EQ(p.invoices[0].period(), QString());
    EXPECT_EQ(p.invoices[1].period(), QStringLiteral("2025-01"));
    EXPECT_EQ(p.invoices[2].action, SgkImportAction::update);
    EXPECT_EQ(p.invoices[2].period(), QStringLiteral("2025-01"));
    // Two of the three pages lack a period, but SGK2025000000052 takes 2025-01 from its stored
    // record. That leaves one invoice to warn about, and the note below must name the same number.
    EXPECT_EQ(p.invoicesWithoutPeriod(), 1);
    processEventsFor(20);
    test::saveScreenshot(screen, QStringLiteral("sgk_import_no_period"));
    QStringList lines;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->isVisibleTo(screen))
            lines << l->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Dönem bilinmiyor · A Grubu · 125 reçete")))
        << lines.join(u'|').toStdString();
    // One of the two lines is the page that gives its period, the other is the update that shows
    // the stored one.
    EXPECT_EQ(lines.count(QStringLiteral("2025-01 · A Grubu · 125 reçete")), 2);
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("? · "))) << line.toStdString();
    auto* note = screen->findChild<QWidget*>(QStringLiteral("sgk-donemsiz"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(test::showsText(note, QStringLiteral("1 faturada dönem okunamadı. Aktarılır, ama dönemi girilene kadar "
                                                     "ödeme tarihi hesaplanmaz; dönemi Faturalar'da faturayı açıp "
                                                     "girin.")));

    QTest::mouseClick(applyButton(screen), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    const auto stored = repo.invoiceByNo(QStringLiteral("SGK2025000000099"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->period, QString());
    // The page gives a day without a time, and it is stored as the start of that day.
    EXPECT_EQ(stored->invoiceDate, QDate(2025, 2, 5).startOfDay());
    EXPECT_DOUBLE_EQ(stored->totalPayable, 10000);
    EXPECT_EQ(repo.invoiceByNo(QStringLiteral("SGK2025000000052"))->period, QStringLiteral("2025-01"));

    // Nothing left without a period: no note.
    auto* again = open(new SgkImportScreen(std::vector<ParsedInvoice>{pdfInvoice(QStringLiteral("SGK7"), 5)},
                                           QStringLiteral("Medula sayfası (1 fatura)")));
    processEventsFor(20);
    // The note is not created at all when no invoice lacks a period; a hidden one would still be
    // found here.
    EXPECT_FALSE(again->findChild<QWidget*>(QStringLiteral("sgk-donemsiz")));
}
