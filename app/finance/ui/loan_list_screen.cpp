/*
 * Shows the stored loans as a searchable list and opens the form and detail screens from it. The
 * constructor hands the scaffold a set of callbacks: one loads the loans, loanRow turns a loan
 * into its row with statusLine as the last text, and others serve search, labels and deletion.
 * openForm and openDetail push a screen on the surrounding shell and await it; outside a shell
 * they do nothing.
 */
#include "finance/ui/loan_list_screen.h"

#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/loan_repository.h"
#include "finance/ui/loan_detail_screen.h"
#include "finance/ui/loan_form_screen.h"
#include "widgets/app_shell.h"

namespace rudo {
namespace {

const QColor kLoanPaidGreen(0x43, 0xA0, 0x47);

EntityListTexts loanListTexts()
{
    return {QStringLiteral("Banka Kredi Takibim"), QStringLiteral("Henüz kredi eklenmedi."),
            QStringLiteral("Yeni Kredi"), QStringLiteral("Bankaya göre ara")};
}

} // namespace

QString LoanListScreen::statusLine(const Loan& loan)
{
    // Tested first because a fully paid loan has no unpaid installment either and would otherwise
    // be reported as having no plan.
    if (loan.isFullyPaid())
        return QStringLiteral("Kredi tamamen ödendi");
    const LoanInstallment* next = loan.nextUnpaidInstallment();
    if (!next)
        return QStringLiteral("Taksit planı bulunamadı.");
    const QString due = formatDateLong(next->dueDate);
    // Counts from today to the due date, so the sign picks the text: -1 is overdue, 0 is due
    // today, and 3 ends in "3 gün kaldı".
    const qint64 d = daysBetween(TrClock::now(), next->dueDate);
    if (d < 0)
        return QStringLiteral("Sıradaki taksit gecikti: ") + due;
    if (d == 0)
        return QStringLiteral("Sıradaki taksidin ödeme günü bugün (") + due + QLatin1Char(')');
    return QStringLiteral("Sıradaki taksit: ") + due + QStringLiteral(" · ") + QString::number(d)
           + QStringLiteral(" gün kaldı");
}

RecordRow LoanListScreen::loanRow(const Loan& loan)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + loan.id;
    const bool paid = loan.isFullyPaid();
    row.glyph = paid ? QStringLiteral("check_circle") : QStringLiteral("account_balance");
    // An unpaid loan leaves avatarFill at the default of RecordRow.
    if (paid) {
        row.avatarFill = kLoanPaidGreen;
    }
    row.title = loan.bankNameFallback;
    row.lines.push_back({QStringLiteral("Aylık taksit: ") + formatMoneyDisplay(loan.monthlyPayment()), QColor()});
    // With 3 of 12 installments paid, the line ends in "(3/12 ödendi)".
    row.lines.push_back({QStringLiteral("Kalan borç: ") + formatMoneyDisplay(loan.remainingBalance())
                             + QStringLiteral(" (") + QString::number(loan.paidCount()) + QLatin1Char('/')
                             + QString::number(loan.installmentCount) + QStringLiteral(" ödendi)"),
                         QColor()});
    row.lines.push_back({statusLine(loan), QColor()});
    return row;
}

LoanListScreen::LoanListScreen(QWidget* parent)
    : EntityListScaffold(
        loanListTexts(),
        [this] {
            // This lambda runs while the base class argument is being evaluated, before the
            // scaffold part of the object exists. It may store this in callbacks, but must not
            // call members of the screen here.
            EntityListSpec<Loan> spec;
            spec.boxes = {kLoansBox};
            spec.load = [] { return LoanRepository().all(); };
            spec.row = &LoanListScreen::loanRow;
            spec.searchText = [](const Loan& l) { return l.bankNameFallback; };
            spec.label = [](const Loan& l) { return l.bankNameFallback + QStringLiteral(" kredisi"); };
            spec.onAdd = [this] { return openForm(); };
            spec.onTap = [this](Loan l) { return openDetail(std::move(l)); };
            spec.onDelete = [](const Loan& l) { LoanRepository().remove(l.id); };
            return spec;
        }(),
        parent)
{
    setObjectName(QStringLiteral("loanList"));
}

QCoro::Task<> LoanListScreen::openForm()
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* form = new LoanFormScreen;
        co_await shell->push(form);
    }
}

// The loan is taken by value so that the coroutine owns its copy. Only the id is passed on; the
// detail screen reads the loan from the box itself.
QCoro::Task<> LoanListScreen::openDetail(Loan loan)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* detail = new LoanDetailScreen(loan.id);
        co_await shell->push(detail);
    }
}

} // namespace rudo
