// The SGK screens in the application's look, at larger text in a narrow window
// (screenshots to look at; each screen must also build and draw there).
#include "sgk_ui_support.h"

#include "common/themed_look.h"
#include "core/tr_date.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/medula_import_screen.h"
#include "sgk/ui/sgk_import_screen.h"
#include "sgk/ui/sgk_invoice_form_screen.h"
#include "sgk/ui/sgk_medula_form_screen.h"
#include "sgk/ui/sgk_period_screen.h"
#include "sgk/ui/sgk_receivables_screen.h"

using namespace rudo;

namespace {

// Gives these tests their own suite name; the window, the shell and open() come from the base
// fixture.
class SgkLookTest : public test::SgkScreenTest {};

} // namespace

TEST_F(SgkLookTest, NarrowWindowWithLargerText)
{
    // Set first, because the invoice and the payment below take their dates from this clock.
    TrClock::setNow(QDateTime(QDate(2025, 6, 10), QTime(9, 0)));
    SgkRepository repo;
    SgkInvoice i;
    i.id = QStringLiteral("a");
    i.invoiceNo = QStringLiteral("SGK2025000000051");
    i.period = QStringLiteral("2025-03");
    i.totalPayable = 123456.78;
    i.fileNo = QStringLiteral("4711");
    i.group = SgkInvoiceGroup::yurtdisi;
    i.countryLabel = QStringLiteral("Almanya");
    i.invoiceDate = TrClock::now();
    i.createdAt = TrClock::now();
    repo.saveInvoice(i);
    SgkPayment p;
    p.id = QStringLiteral("p");
    // The invoice number ties the payment to the invoice; 120000 of 123456.78 leaves 3456.78
    // unpaid.
    p.invoiceNo = i.invoiceNo;
    p.amount = 120000;
    p.date = TrClock::now();
    p.createdAt = TrClock::now();
    repo.savePayment(p);

    // Declared before any page is built, so the look is in force for all of them until the test
    // ends.
    test::ThemedLook look(1.3);
    window.resize(420, 720);
    // Each page is popped after its picture and the event loop runs briefly, so the next one opens
    // on the same starting shell.
    const auto shot = [this](QWidget* page, const QString& name) {
        open(page);
        EXPECT_TRUE(test::saveScreenshot(page, name));
        shell->pop();
        test::processEventsFor(10);
    };
    auto* receivables = new SgkReceivablesScreen;
    shot(receivables, QStringLiteral("narrow_sgk_receivables"));
    auto* invoices = new SgkReceivablesScreen;
    // The tab is chosen before the page is opened, so the picture already shows it.
    invoices->setTab(1);
    shot(invoices, QStringLiteral("narrow_sgk_invoices"));
    auto* bank = new SgkReceivablesScreen;
    bank->setTab(2);
    shot(bank, QStringLiteral("narrow_sgk_bank"));
    shot(new SgkPeriodScreen(QStringLiteral("2025-03")), QStringLiteral("narrow_sgk_period"));
    shot(new SgkInvoiceFormScreen(i), QStringLiteral("narrow_sgk_invoice_form"));
    shot(new SgkMedulaFormScreen(i, std::nullopt), QStringLiteral("narrow_sgk_medula_form"));
    shot(new SgkImportScreen, QStringLiteral("narrow_sgk_import"));
    MedulaImportScreen::Options options;
    options.portalWindow = false;
    shot(new MedulaImportScreen(options), QStringLiteral("narrow_sgk_medula_import"));
    // The clock is static and would otherwise carry this date into later tests.
    TrClock::setNow({});
}
