/*
 * Lists the credit cards and connects each row to the card form, the repository and the paid
 * toggle. The constructor hands the scaffold a spec of callbacks: load reads the cards, cardRow
 * turns each into a row, and the others handle adding, editing, deleting and toggling.
 * Repositories are created for each call, so the screen keeps no card data of its own. Forms and
 * reminder settings are pushed on the AppShell that holds the screen.
 */
#include "finance/ui/credit_card_list_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "finance/credit_card_repository.h"
#include "finance/finance_boxes.h"
#include "finance/ui/credit_card_form_screen.h"
#include "personal/ui/payment_reminder_settings_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"

#include <QToolButton>

namespace rudo {
namespace {

const QColor kPaidGreen(0x43, 0xA0, 0x47);

EntityListTexts listTexts()
{
    return {QStringLiteral("Kredi Kartı Takibim"), QStringLiteral("Henüz kredi kartı eklenmedi."),
            QStringLiteral("Yeni Kredi Kartı"), QStringLiteral("Bankaya veya kart numarasına göre ara")};
}

QString maskedNumber(const CreditCard& c) { return QStringLiteral("xxxx xxxx xxxx ") + c.last4Digits; }

} // namespace

// The paid state is read once and drives the avatar, the due line, the toggle glyph, its colour
// and its tooltip, so they cannot disagree within a row. A card ending in 1234 is titled with the
// bank name, then " · xxxx xxxx xxxx 1234".
RecordRow CreditCardListScreen::cardRow(const CreditCard& card)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + card.id;
    const bool paid = card.isPaidForCurrentCycle();
    row.glyph = QStringLiteral("credit_card");
    if (paid) {
        row.avatarFill = kPaidGreen;
    }
    row.title = card.bankNameFallback + QStringLiteral(" · ") + maskedNumber(card);
    row.lines.push_back({QStringLiteral("Hesap kesimi: ") + formatDateLong(card.nextStatementDate()), QColor()});
    row.lines.push_back({QStringLiteral("Son ödeme: ") + formatDateLong(card.nextDueDate())
                             + (paid ? QStringLiteral(" · Bu ay ödendi") : QString()),
                         QColor()});
    row.toggleGlyph = paid ? QStringLiteral("check_circle") : QStringLiteral("check_circle_outline");
    if (paid)
        row.toggleColor = kPaidGreen;
    row.toggleTooltip = paid ? QStringLiteral("Ödenmedi olarak işaretle") : QStringLiteral("Bu ayki ekstreyi kapattım");
    row.stackedButtons = true;
    return row;
}

// The spec lambda runs while the base is being constructed, before m_settings is set. It may store
// this in callbacks but must not read this class's members itself.
CreditCardListScreen::CreditCardListScreen(QWidget* parent)
    : EntityListScaffold(
        listTexts(),
        [this] {
            EntityListSpec<CreditCard> spec;
            spec.boxes = {kCreditCardsBox};
            spec.load = [] { return CreditCardRepository().all(); };
            spec.row = &CreditCardListScreen::cardRow;
            // Search covers the bank name and the masked number, so either "1234" or part of the
            // bank name can find a card.
            spec.searchText = [](const CreditCard& c) {
                return c.bankNameFallback + QLatin1Char(' ') + maskedNumber(c);
            };
            spec.label = [](const CreditCard& c) { return maskedNumber(c) + QStringLiteral(" kaydı"); };
            spec.onAdd = [this] { return openForm(std::nullopt); };
            spec.onEdit = [this](CreditCard c) { return openForm(std::move(c)); };
            // This copies the callback as it is now, so onEdit has to be assigned first.
            spec.onTap = spec.onEdit;
            spec.onDelete = [](const CreditCard& c) { CreditCardRepository().remove(c.id); };
            // Flips the state of the card it is given: a card paid for the current cycle becomes
            // unpaid, any other becomes paid.
            spec.onToggle = [](const CreditCard& c) {
                CreditCard card = c;
                if (card.isPaidForCurrentCycle())
                    CreditCardRepository().markUnpaidCurrentCycle(card);
                else
                    CreditCardRepository().markPaidCurrentCycle(card);
            };
            return spec;
        }(),
        parent)
{
    setObjectName(QStringLiteral("creditCardList"));
    m_settings = appBarGlyphButton(QStringLiteral("settings"), QStringLiteral("Hatırlatma Ayarları"),
                                   QStringLiteral("hatirlatma-ayarlari"), this);
    addAppBarAction(m_settings);
    connect(m_settings, &QToolButton::clicked, this,
            [this] { startDetached(openReminderSettings(), QStringLiteral("CreditCardListScreen.reminderSettings")); });
}

// No card opens an empty form, a card opens it for editing. Outside a shell nothing happens, and
// the result of the push is ignored.
QCoro::Task<> CreditCardListScreen::openForm(std::optional<CreditCard> card)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* form = new CreditCardFormScreen(std::move(card));
        co_await shell->push(form);
    }
}

QCoro::Task<> CreditCardListScreen::openReminderSettings()
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* settings = new PaymentReminderSettingsScreen;
        co_await shell->push(settings);
    }
}

} // namespace rudo
