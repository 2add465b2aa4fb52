/*
 * Collects the data of a new bank loan, shows its repayment plan while the user types, and stores
 * the loan. The constructor builds the fields in display order, connects their change signals to
 * updatePreview, and gives the scaffold a precheck and a save coroutine. preview turns the current
 * inputs into a schedule or nothing, and updatePreview fills or hides the box from that result.
 * saveLoan parses the fields afresh instead of reusing the previewed schedule, so the parsers must
 * stay the same in both places.
 */
#include "finance/ui/loan_form_screen.h"

#include "core/money_format.h"
#include "finance/loan_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rudo {
namespace {

const QString kPrincipalError = QStringLiteral("Geçerli bir tutar girin");

// Follows the validator convention of the form: a text is the error to show, nullopt means the
// input is accepted.
std::optional<QString> loanPositiveAmount(const QString& text)
{
    const std::optional<double> amount = parseTurkishMoney(text);
    // Zero is refused along with negative amounts. Written as a negated > test, it also refuses
    // NaN, which a plain <= 0 would let through.
    if (!amount || !(*amount > 0))
        return kPrincipalError;
    return std::nullopt;
}

} // namespace

LoanFormScreen::LoanFormScreen(QWidget* parent) : EntityFormScaffold(QStringLiteral("Yeni Banka Kredisi"), parent)
{
    setObjectName(QStringLiteral("loanForm"));
    m_bank = new BankChoiceField(std::nullopt, this);
    m_bank->addTo(this);

    m_principal = addTextField(QStringLiteral("Ana Para Tutarı (TL)"), QStringLiteral("ana-para"), loanPositiveAmount);
    makeMoneyField(m_principal, QStringLiteral("Örn. 560.000,56"));

    addField(
        captionedComboBox(QStringLiteral("Taksit Sayısı (Vade, ay)"), QStringLiteral("taksit-sayisi"), &m_count, this));
    fillNumberChoices(m_count, 1, 120, 12, QStringLiteral(" ay"));
    // The open list at most about 400 pixels high.
    m_count->setMaxVisibleItems(std::max(5, 400 / std::max(1, m_count->fontMetrics().height() + 8)));

    // parseLoanRate checks the text here and reads it again in preview and saveLoan, so a rate
    // accepted by the field means the same number in all three.
    m_rate = addTextField(QStringLiteral("Aylık Faiz Oranı (%)"), QStringLiteral("faiz-orani"),
                          [](const QString& text) -> std::optional<QString> {
                              if (!parseLoanRate(text))
                                  return QStringLiteral("Geçerli bir oran girin");
                              return std::nullopt;
                          });
    m_rate->setPlaceholderText(QStringLiteral("Örn. 1.89"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    m_disbursement = new DateField(QStringLiteral("Krediyi Kullandırma Tarihi"), std::nullopt, this);
    m_disbursement->setObjectName(QStringLiteral("kullandirma-tarihi"));
    addField(m_disbursement);
    m_firstDate = new DateField(QStringLiteral("İlk Taksit Ödeme Tarihi"), std::nullopt, this);
    m_firstDate->setObjectName(QStringLiteral("ilk-taksit-tarihi"));
    addField(m_firstDate);

    // Added without a validator because the amount is optional; text that does not parse counts as
    // 0 in saveLoan.
    m_downPayment = addTextField(QStringLiteral("Peşin Ödeme (TL) — opsiyonel"), QStringLiteral("pesin-odeme"));
    makeMoneyField(m_downPayment, QStringLiteral("Kredi çekilirken yapılan peşin ödeme varsa girin"));

    const ColorScheme& s = AppTheme::current().scheme;
    m_previewBox = new QFrame(this);
    m_previewBox->setObjectName(QStringLiteral("onizleme"));
    // The selector names this one frame because QLabel derives from QFrame: a bare QFrame rule
    // would also give the two labels inside their own background and rounded corners.
    m_previewBox->setStyleSheet(
        QStringLiteral("QFrame#onizleme { background: %1; border-radius: 12px; }").arg(rgb(s.primaryContainer)));
    auto* previewLayout = new QVBoxLayout(m_previewBox);
    previewLayout->setContentsMargins(16, 12, 16, 12);
    previewLayout->setSpacing(4);
    m_payment = textLabel({}, 15, m_previewBox);
    m_payment->setObjectName(QStringLiteral("aylik-taksit"));
    TextScale::setFont(m_payment, 15, QFont::Bold);
    setTextColor(m_payment, s.onPrimaryContainer);
    m_total = textLabel({}, 14, m_previewBox);
    m_total->setObjectName(QStringLiteral("toplam-geri-odeme"));
    setTextColor(m_total, s.onPrimaryContainer);
    previewLayout->addWidget(m_payment);
    previewLayout->addWidget(m_total);
    addField(m_previewBox);

    // The loan has no id until it is stored, so the choice made here is read only in saveLoan,
    // where the key can be formed.
    m_dashboard = new DashboardVisibilityToggle({}, this);
    addField(m_dashboard);
    m_business = new CheckTile(
        QStringLiteral("Eczane (işletme) için"),
        QStringLiteral("İşaretlenirse Eczane Durumu tablosuna, aksi halde Hayat Durumu'na girer"),
        QStringLiteral("isletme"), this);
    addField(m_business);

    // Connected only now that the fields exist: updatePreview reads several of them, and a signal
    // sent while they were still being created would reach uninitialised pointers.
    for (QLineEdit* field : {m_principal, m_rate, m_downPayment})
        connect(field, &QLineEdit::textChanged, this, &LoanFormScreen::updatePreview);
    connect(m_count, &QComboBox::currentIndexChanged, this, &LoanFormScreen::updatePreview);
    connect(m_firstDate, &DateField::changed, this, &LoanFormScreen::updatePreview);
    connect(m_disbursement, &DateField::changed, this, &LoanFormScreen::updatePreview);
    connect(m_bank, &BankChoiceField::changed, this, &LoanFormScreen::updatePreview);
    // Sets the starting state. No first installment date is picked yet, so preview gives nothing
    // and the box starts hidden.
    updatePreview();

    // The date field is given no validator of its own, so a missing first installment date has to
    // be caught here.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_firstDate->value())
            return QStringLiteral("Lütfen ilk taksit ödeme tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveLoan(); });
}

// Computes from the live field contents on each call and caches nothing. The installment count
// needs no check, as it comes from a list of fixed choices.
std::optional<LoanSchedule> LoanFormScreen::preview() const
{
    const std::optional<double> principal = parseTurkishMoney(m_principal->text());
    const std::optional<double> rate = parseLoanRate(m_rate->text());
    // This guard has to stay ahead of the call below, which dereferences all three optionals.
    if (!principal || !(*principal > 0) || !rate || !m_firstDate->value())
        return std::nullopt;
    return buildLoanSchedule(*m_firstDate->value(), chosenNumber(m_count), *rate, *principal);
}

void LoanFormScreen::updatePreview()
{
    const std::optional<LoanSchedule> schedule = preview();
    // With incomplete input the whole box disappears; the labels keep their old texts, which are
    // replaced before the box matters again.
    m_previewBox->setVisible(schedule.has_value());
    if (!schedule)
        return;
    // The total is summed row by row instead of multiplying the payment by the count, so a row
    // with a different amount is counted correctly: rows of 100, 100 and 99.98 give 299.98, not
    // 300.
    double total = 0;
    for (const LoanInstallmentPreview& row : schedule->installments)
        total += row.amount;
    m_payment->setText(QStringLiteral("Aylık taksit tutarı: ") + formatMoneyDisplay(schedule->payment));
    m_total->setText(QStringLiteral("Toplam geri ödeme: ") + formatMoneyDisplay(total));
}

QCoro::Task<> LoanFormScreen::saveLoan()
{
    const std::optional<Bank> bank = m_bank->selected();
    NewLoan input;
    // Without a selected bank both the id and the name are stored as empty strings.
    input.bankId = bank ? bank->id : QString();
    input.bankName = bank ? bank->name : QString();
    if (const std::optional<QDate> d = m_disbursement->value())
        input.disbursementDate = d->startOfDay();
    input.downPaymentAmount = parseTurkishMoney(m_downPayment->text()).value_or(0.0);
    // A missing date would turn into an invalid QDateTime here; the precheck for the first
    // installment date guards against that.
    input.firstInstallmentDate = m_firstDate->value().value_or(QDate()).startOfDay();
    input.installmentCount = chosenNumber(m_count);
    input.isBusiness = m_business->isChecked();
    input.monthlyInterestRatePercent = parseLoanRate(m_rate->text()).value_or(0.0);
    input.principalAmount = parseTurkishMoney(m_principal->text()).value_or(0.0);
    // Adding comes first because the dashboard key is built from the id of the returned loan. If
    // add throws, the visibility is left untouched, so no setting is written for a loan that was
    // not stored.
    const Loan loan = LoanRepository().add(input);
    applyDashboardVisibility({QStringLiteral("bkredi_") + loan.id}, m_dashboard->showOnDashboard());
    // Nothing is awaited here, so this statement is what makes the function a coroutine; without
    // it no task would be returned.
    co_return;
}

} // namespace rudo
