/*
 * Builds the form for one credit card and writes the result. With no card it ends in
 * CreditCardRepository::add, with a card in update on an edited copy. The constructor creates the
 * inputs, fills them from m_card and registers saveCard as the save handler, so nothing is written
 * before that handler runs. The amount field drives the include tile: its text decides whether the
 * tile shows, and its parsed value decides whether the tick counts. The dashboard switch is
 * applied last, because a new card has no id until the repository returns it.
 */
#include "finance/ui/credit_card_form_screen.h"

#include "core/money_format.h"
#include "finance/credit_card_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/hub_names.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "widgets/screen_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace rudo {
namespace {

// A new card has no id yet, so the switch starts with an empty list. The "kkart_" prefix must
// match the one saveCard writes with, or the switch would read one entry and store another.
QStringList reminderIds(const std::optional<CreditCard>& card)
{
    return card ? QStringList{QStringLiteral("kkart_") + card->id} : QStringList{};
}

} // namespace

// Trimming comes first, so " 1234 " passes, while "123", "12a4" and an empty field get the
// message. saveCard trims in the same way, so what was checked is what is stored.
std::optional<QString> CreditCardFormScreen::validateLast4(const QString& text)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(text.trimmed()).hasMatch())
        return QStringLiteral("4 haneli bir sayı girin");
    return std::nullopt;
}

// The title is chosen from card before the member initialiser moves it away; the body must
// therefore read m_card and not the parameter.
CreditCardFormScreen::CreditCardFormScreen(std::optional<CreditCard> card, QWidget* parent)
    : EntityFormScaffold(card ? QStringLiteral("Kredi Kartını Düzenle") : QStringLiteral("Yeni Kredi Kartı"), parent),
      m_card(std::move(card))
{
    setObjectName(QStringLiteral("creditCardForm"));
    m_bank = new BankChoiceField(m_card ? std::optional<QString>(m_card->bankId) : std::nullopt, this);
    m_bank->addTo(this);

    m_last4 = addTextField(QStringLiteral("Kartın Son 4 Hanesi"), QStringLiteral("son-4-hane"), validateLast4);
    m_last4->setPlaceholderText(QStringLiteral("Örn. 1234"));
    m_last4->setMaxLength(4);
    m_last4->setInputMethodHints(Qt::ImhDigitsOnly);
    if (m_card)
        m_last4->setText(m_card->last4Digits);

    auto* days = new QWidget(this);
    auto* daysRow = new QHBoxLayout(days);
    daysRow->setContentsMargins(0, 0, 0, 0);
    daysRow->setSpacing(12);
    // The helper receives the address of the member and hands the combo box back through it, so
    // both day boxes must be created before fillNumberChoices uses them.
    daysRow->addWidget(captionedComboBox(QStringLiteral("Hesap Kesim Günü"), QStringLiteral("hesap-kesim-gunu"),
                                         &m_statementDay, days),
                       1);
    daysRow->addWidget(
        captionedComboBox(QStringLiteral("Son Ödeme Günü"), QStringLiteral("son-odeme-gunu"), &m_dueDay, days), 1);
    // Both boxes offer 1 to 31 whatever the month; a new card starts on day 1 in each.
    fillNumberChoices(m_statementDay, 1, 31, m_card ? m_card->statementDay : 1);
    fillNumberChoices(m_dueDay, 1, 31, m_card ? m_card->dueDay : 1);
    addField(days);
    auto* dayNote = textLabel(
        QStringLiteral("Ayın 31'i gibi bazı aylarda olmayan bir gün seçerseniz, o ay için son güne "
                       "sabitlenir (örn. Şubat'ta 28/29'a)."),
        12, this, QStringLiteral("muted"));
    dayNote->setObjectName(QStringLiteral("gun-notu"));
    addField(dayNote);

    m_amount = addTextField(QStringLiteral("Tahmini Ekstre Tutarı (TL) — opsiyonel"), QStringLiteral("ekstre-tutari"));
    makeMoneyField(m_amount, QString());
    if (m_card)
        m_amount->setText(moneyFieldText(m_card->statementAmount));

    m_include = new CheckTile(QStringLiteral("Genel hesaba dahil et"), includeInTotalNote(),
                              QStringLiteral("genel-hesaba-dahil"), this);
    m_include->setChecked(m_card && m_card->includeInTotal);
    addField(m_include);
    m_business = new CheckTile(
        QStringLiteral("Eczane (işletme) için"),
        QStringLiteral("İşaretlenirse Eczane Durumu tablosuna, aksi halde Hayat Durumu'na girer"),
        QStringLiteral("isletme"), this);
    m_business->setChecked(m_card && m_card->isBusiness);
    addField(m_business);
    m_dashboard = new DashboardVisibilityToggle(reminderIds(m_card), this);
    addField(m_dashboard);

    connect(m_amount, &QLineEdit::textChanged, this, &CreditCardFormScreen::updateIncludeVisibility);
    // The amount was filled in before the signal was connected, so this call sets the tile's first
    // state: visible for a card with an amount, hidden for an empty form.
    updateIncludeVisibility();
    setOnSave([this] { return saveCard(); });
}

// Looks only at whether there is text, not whether it parses. Hiding the tile leaves its tick in
// place, so it comes back unchanged when an amount is typed again.
void CreditCardFormScreen::updateIncludeVisibility() { m_include->setVisible(!m_amount->text().isEmpty()); }

QCoro::Task<> CreditCardFormScreen::saveCard()
{
    const std::optional<double> amount = parseTurkishMoney(m_amount->text());
    // A tick left on the hidden tile must not be stored: without a parsed amount the flag is
    // always false.
    const bool include = amount ? m_include->isChecked() : false;
    const std::optional<Bank> bank = m_bank->selected();
    const CreditCardRepository repository;
    QString id;
    if (!m_card) {
        NewCreditCard input;
        input.bankId = bank ? bank->id : QString();
        input.bankName = bank ? bank->name : QString();
        input.dueDay = chosenNumber(m_dueDay);
        input.includeInTotal = include;
        input.isBusiness = m_business->isChecked();
        input.last4Digits = m_last4->text().trimmed();
        input.statementAmount = amount;
        input.statementDay = chosenNumber(m_statementDay);
        id = repository.add(input).id;
    } else {
        // Starting from a copy of the loaded card keeps its id and the fields this form does not
        // show.
        CreditCard card = *m_card;
        card.bankId = bank ? bank->id : QString();
        card.bankNameFallback = bank ? bank->name : QString();
        card.last4Digits = m_last4->text().trimmed();
        card.statementDay = chosenNumber(m_statementDay);
        card.dueDay = chosenNumber(m_dueDay);
        card.statementAmount = amount;
        card.includeInTotal = include;
        card.isBusiness = m_business->isChecked();
        repository.update(card);
        id = card.id;
    }
    applyDashboardVisibility({QStringLiteral("kkart_") + id}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
