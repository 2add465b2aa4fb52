// The invoice and bank-transfer list views of the receivables screen.
#include "../personal/locked_box.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "sgk/sgk_boxes.h"
#include "sgk/ui/sgk_invoice_list_view.h"
#include "sgk/ui/sgk_payment_list_view.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;

namespace {

// The fixture installs this moment in TrClock, and row() counts its expected date back from it, so
// day counts come out the same whenever the test runs.
const QDateTime kListNow(QDate(2025, 6, 10), QTime(9, 0));

// The status is set directly and not worked out from the payment, so callers must pass a status
// that fits total and received, as the settled row with 70 of 70 does.
SgkInvoiceRow row(const QString& no, SgkInvoiceStatus status, double total, double received = 0)
{
    SgkInvoiceRow r;
    r.reconciliation.invoice.invoiceNo = no;
    r.reconciliation.invoice.period = QStringLiteral("2025-02");
    r.reconciliation.invoice.totalPayable = total;
    // With the default of 0 the payment list stays empty instead of holding a zero payment.
    if (received > 0) {
        SgkPayment p;
        p.amount = received;
        r.reconciliation.payments.push_back(p);
    }
    r.status = status;
    // Twelve days before 10 June is 29 May 2025; every row gets this date, whatever its status.
    r.expectedDate = kListNow.date().addDays(-12);
    return r;
}

// The date falls in May 2025, so day must be 1 to 31. A number or receipt that is left out stays
// nullopt.
SgkPayment payment(SgkPaymentKind kind, int day, double amount, std::optional<QString> no = {},
                   std::optional<QString> receipt = {})
{
    SgkPayment p;
    p.kind = kind;
    p.date = QDate(2025, 5, day).startOfDay();
    p.amount = amount;
    p.invoiceNo = no;
    p.receiptNo = receipt;
    return p;
}

// The clock is static state shared by the whole test process, so TearDown clears it again after
// each test.
class SgkListViewsTest : public ::testing::Test {
protected:
    void SetUp() override { TrClock::setNow(kListNow); }
    void TearDown() override { TrClock::setNow({}); }
};

} // namespace

TEST_F(SgkListViewsTest, InvoiceFilterEmptyTextsAndActions)
{
    std::vector<SgkInvoiceRow> rows{row(QStringLiteral("SGK1"), SgkInvoiceStatus::overdue, 100),
                                    row(QStringLiteral("SGK2"), SgkInvoiceStatus::awaiting, 50)};
    // Setting the attachment after the list is built gives a document to SGK2 only.
    rows[1].reconciliation.invoice.attachmentFileId = QStringLiteral("x");
    // Each callback records the invoice number in its own list, so the clicks at the end can be
    // told apart. The lists are declared before the view because the lambdas hold references to
    // them.
    std::vector<QString> edited, documents;
    SgkInvoiceListView view(
        rows, [&](const SgkInvoiceRow& r) { edited.push_back(r.invoice().invoiceNo); },
        [&](const SgkInvoiceRow& r) { documents.push_back(r.invoice().invoiceNo); });
    view.resize(1000, 720);
    view.show();
    processEventsFor(20);
    test::saveScreenshot(&view, QStringLiteral("sgk_invoice_list"));
    EXPECT_TRUE(test::waitFor([&] { return view.findChild<QWidget*>(QStringLiteral("sgk-alinacak")) != nullptr; }));
    // Reads the labels afresh on each call, so the totals can be compared before and after a
    // filter change. The totals widget must already exist.
    const auto boxTexts = [&view] {
        QStringList out;
        for (auto* l : view.findChild<QWidget*>(QStringLiteral("sgk-toplamlar"))->findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    const QStringList before = boxTexts();
    // 100 + 50 gives 150,00 over two invoices, and only SGK1 has the overdue status.
    EXPECT_TRUE(before.contains(QStringLiteral("150,00 TL")));
    EXPECT_TRUE(before.contains(QStringLiteral("2 fatura")));
    EXPECT_TRUE(before.contains(QStringLiteral("1 fatura gecikti")));

    // Neither row is settled, so this filter leaves nothing to list. The totals must stay as they
    // were, because they cover all the rows and not just the filtered ones.
    view.setFilter(SgkInvoiceFilter::received);
    EXPECT_EQ(view.emptyText(), QStringLiteral("Bu görünümde fatura yok."));
    EXPECT_EQ(boxTexts(), before);

    // New data keeps the filter.
    rows.push_back(row(QStringLiteral("SGK3"), SgkInvoiceStatus::settled, 70, 70));
    view.setRows(rows);
    EXPECT_EQ(view.filter(), SgkInvoiceFilter::received);
    EXPECT_EQ(view.model()->rowCount(), 1);
    // With only a settled invoice left, the receivable filter is empty too, but has its own
    // wording.
    view.setRows({row(QStringLiteral("SGK3"), SgkInvoiceStatus::settled, 70, 70)});
    view.setFilter(SgkInvoiceFilter::receivable);
    EXPECT_EQ(view.emptyText(), QStringLiteral("Bekleyen fatura yok — hepsi tahsil edilmiş."));

    view.setRows(rows);
    view.setFilter(SgkInvoiceFilter::all);
    processEventsFor(20);
    // Stops the test here if rows are missing, since the lines below read rows by index.
    ASSERT_EQ(view.model()->rowCount(), 3);
    EXPECT_DOUBLE_EQ(view.model()->rowAt(2).amount(), 70);
    // From 29 May to 10 June is 12 days.
    EXPECT_EQ(view.model()->rowAt(0).overdueDays(TrClock::now()), 12);
    EXPECT_EQ(view.model()->data(view.model()->index(1), Qt::ToolTipRole).toString(),
              QStringLiteral("Belge ekle (PDF, Excel, ekran görüntüsü)"));
    EXPECT_EQ(view.model()->data(view.model()->index(1), SgkInvoiceRowModel::KeyRole).toString(),
              QStringLiteral("fatura-ek-SGK2"));

    // The row rectangles exist only once the list has been shown and laid out. This click lands in
    // the document area of SGK2 and must not open the invoice for editing.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, view.documentRect(1).center());
    // Aims 200 pixels left of the row's centre, away from the document area, so SGK1 is opened for
    // editing. Comparing the whole lists afterwards also shows that neither click reached both
    // callbacks.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                      view.list()->visualRect(view.model()->index(0)).center() - QPoint(200, 0));
    EXPECT_EQ(documents, (std::vector<QString>{QStringLiteral("SGK2")}));
    EXPECT_EQ(edited, (std::vector<QString>{QStringLiteral("SGK1")}));
    EXPECT_EQ(sgkStatusText(SgkInvoiceStatus::paidNoMedula), QStringLiteral("Ödendi · Medula girilmedi"));
}

TEST_F(SgkListViewsTest, PaymentChipsTotalsAndRows)
{
    std::vector<SgkPayment> payments{
        payment(SgkPaymentKind::receteBedeli, 1, 100, QStringLiteral("SGK1"), QStringLiteral("4711")),
        payment(SgkPaymentKind::hizmetBedeli, 20, 50),
        payment(SgkPaymentKind::receteBedeli, 5, 30, QStringLiteral("SGK2"))};
    SgkPaymentListView view(payments);
    view.resize(1000, 720);
    view.show();
    processEventsFor(20);
    test::saveScreenshot(&view, QStringLiteral("sgk_payment_list"));
    QStringList chips;
    for (auto* c : view.chips())
        chips << c->text();
    // The chip for everything comes first and its count is the sum of the others, 1 + 2 = 3.
    EXPECT_EQ(chips, (QStringList{QStringLiteral("Tümü (3)"), QStringLiteral("Hizmet bedeli (1)"),
                                  QStringLiteral("Reçete bedeli (2)")}));
    // 100 + 50 + 30, with no kind selected.
    EXPECT_EQ(view.summaryAmount(), QStringLiteral("180,00 TL"));
    // The payments were given as days 1, 20 and 5 but are listed newest first, so index 0 is the
    // 20th and index 2 the 1st.
    EXPECT_EQ(SgkPaymentModel::title(view.model()->paymentAt(0)), QStringLiteral("Hizmet bedeli"));
    EXPECT_EQ(SgkPaymentModel::subtitle(view.model()->paymentAt(0)), QStringLiteral("20.05.2025 · Hizmet bedeli"));
    EXPECT_EQ(SgkPaymentModel::subtitle(view.model()->paymentAt(2)),
              QStringLiteral("01.05.2025 · Reçete bedeli · dekont 4711"));

    // Index 2 is the "Reçete bedeli" chip, by the order checked above.
    view.chips().at(2)->click();
    processEventsFor(10);
    EXPECT_EQ(view.selectedKind(), SgkPaymentKind::receteBedeli);
    EXPECT_EQ(view.summaryLabel(), QStringLiteral("Seçili türde gelen"));
    EXPECT_EQ(view.summaryCount(), QStringLiteral("2 hareket"));
    view.chips().at(2)->click(); // again: stays selected
    processEventsFor(10);
    EXPECT_EQ(view.selectedKind(), SgkPaymentKind::receteBedeli);
    EXPECT_TRUE(view.chips().at(2)->isChecked());

    // The host removes that kind's payments: an empty list, no chip selected.
    view.setPayments({payment(SgkPaymentKind::hizmetBedeli, 20, 50)});
    // The selected kind stays in force, so the one remaining payment, of the other kind, is
    // filtered out and the totals drop to zero.
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.summaryAmount(), QStringLiteral("0,00 TL"));
    EXPECT_EQ(view.summaryCount(), QStringLiteral("0 hareket"));
    for (auto* c : view.chips())
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    // The first chip clears the kind, which brings the remaining payment back.
    view.chips().at(0)->click();
    processEventsFor(10);
    EXPECT_FALSE(view.selectedKind().has_value());
    EXPECT_EQ(view.model()->rowCount(), 1);

    SgkPaymentListView empty({});
    // A child widget counts as visible only once its window is shown, so this must come before the
    // checks.
    empty.show();
    EXPECT_TRUE(empty.findChild<QLabel*>(QStringLiteral("sgk-banka-bos"))->isVisible());
    EXPECT_FALSE(empty.list()->isVisible());
}

TEST(SgkPaymentListLockedTest, ALockedPaymentsBoxIsSaidInPlaceOfTheEmptyText)
{
    // The store has to be set up before the box is opened as locked, and the view is built after
    // both so that it meets the locked state.
    BoxStore::init(AppPaths::documentsDir());
    test::openWithLockedBox(kSgkPaymentsBox);
    SgkPaymentListView view({});
    view.show();
    auto* empty = view.findChild<QLabel*>(QStringLiteral("sgk-banka-bos"));
    // The null test comes first, and a failure ends the test before the text is read through the
    // pointer.
    ASSERT_TRUE(empty && empty->isVisible());
    // The same label serves the plain empty list, so only its text tells the user that records
    // exist but could not be opened.
    EXPECT_EQ(empty->text(), QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar "
                                            "silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri "
                                            "gelene kadar buraya yeni kayıt eklenemez."));
    BoxStore::closeAll();
}
