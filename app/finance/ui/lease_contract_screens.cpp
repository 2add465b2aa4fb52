/*
 * Shows lease contracts as a searchable list, exports them as a PDF table and edits them in a
 * form. The list is driven by callbacks handed to EntityListScaffold; those that load or delete go
 * straight to a LeaseContractRepository. Adding, editing and tapping all lead to openForm, which
 * pushes a LeaseContractFormScreen on the shell. The form keeps the picked dates beside its
 * fields, and saveContract gathers everything into one add or update before it applies the
 * dashboard choice to the stored contract's reminder ids.
 */
#include "finance/ui/lease_contract_screens.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/lease_contract_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/finance_pdf_export.h"
#include "pdf/pdf_export.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/hub_names.h"
#include "personal/required_field.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

// The strings are matched to the fields of EntityListTexts by position, so their order matters.
// The search hint promises owner and contact, which is what spec.searchText joins below.
EntityListTexts leaseListTexts()
{
    return {QStringLiteral("Kira Sözleşmeleri Takibi"), QStringLiteral("Henüz kira sözleşmesi eklenmedi."),
            QStringLiteral("Yeni Kira Sözleşmesi"), QStringLiteral("Mülk sahibine veya iletişim bilgisine göre ara")};
}

// Drops the time of day for the date fields, which work in whole days. No time stays no day,
// rather than turning into an invalid date.
std::optional<QDate> leaseDayOf(const std::optional<QDateTime>& time)
{
    return time ? std::optional<QDate>(time->date()) : std::nullopt;
}

// A month outside 1..12 is taken as the nearer of January and December.
int clampedMonth(int month) { return std::clamp(month, 1, 12); }

} // namespace

// The moment is an argument, not read from the clock here, so the chip can be worked out for
// whatever month the caller passes.
RecordRow LeaseContractListScreen::contractRow(const LeaseContract& c, const QDateTime& now)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + c.id;
    row.glyph = QStringLiteral("house");
    row.title = c.landlordName;
    // The card rounds to whole lira and does not group the digits: 24999.5 is shown as "Kira:
    // 25000 TL". The export formats the unrounded amount instead.
    row.lines.push_back(
        {QStringLiteral("Kira: ") + QString::number(std::llround(c.currentRentAmount)) + QStringLiteral(" TL"),
         QColor()});
    row.lines.push_back({QStringLiteral("Artış ayı: ") + trMonthName(c.rentIncreaseMonth), QColor()});
    if (c.contractEndDate)
        row.lines.push_back({QStringLiteral("Sözleşme bitiş: ") + formatDateShort(*c.contractEndDate), QColor()});
    // Only the month is compared, never the year, so the chip returns every year: with increase
    // month 3 it shows on any day in March.
    if (c.rentIncreaseMonth == now.date().month())
        row.chip = RecordRowChip(QStringLiteral("ARTIŞ DÖNEMİ"), AppTheme::current().scheme.error);
    return row;
}

// The cells stand in the order of the headings in buildPdf; a column added or moved here has to
// change there too.
std::vector<QStringList> LeaseContractListScreen::tableRows(const std::vector<LeaseContract>& contracts)
{
    std::vector<QStringList> rows;
    rows.reserve(contracts.size());
    for (const LeaseContract& c : contracts)
        rows.push_back({c.landlordName, formatMoneyDisplay(c.currentRentAmount),
                        trMonthName(clampedMonth(c.rentIncreaseMonth)),
                        c.contractEndDate ? c.contractEndDate->toString(u"dd.MM.yyyy") : QStringLiteral("-")});
    return rows;
}

// Works only on the contracts and the moment it is given; `now` ends up in the "Oluşturulma" line
// and does not filter the rows.
QByteArray LeaseContractListScreen::buildPdf(const std::vector<LeaseContract>& contracts, const QDateTime& now)
{
    const QStringList heads{QStringLiteral("Mülk Sahibi"), QStringLiteral("Kira Tutarı"), QStringLiteral("Artış Ayı"),
                            QStringLiteral("Sözleşme Bitiş")};
    return buildTablePdf(heads, tableRows(contracts), QStringLiteral("Oluşturulma: ") + formatDateLong(now),
                         QStringLiteral("Kira Sözleşmeleri Takibi"));
}

// The lambda building the spec runs while the base is being constructed. It may store `this` in
// the callbacks, but must not use m_export or other members yet.
LeaseContractListScreen::LeaseContractListScreen(QWidget* parent)
    : EntityListScaffold(
        leaseListTexts(),
        [this] {
            EntityListSpec<LeaseContract> spec;
            spec.boxes = {kLeaseContractsBox};
            spec.load = [] { return LeaseContractRepository().all(); };
            spec.row = [](const LeaseContract& c) { return contractRow(c, TrClock::now()); };
            // The contact is searched although contractRow does not show it, so a hit may have no
            // visible match on its card.
            spec.searchText = [](const LeaseContract& c) {
                return c.landlordName + QLatin1Char(' ') + c.landlordContact;
            };
            spec.label = [](const LeaseContract& c) {
                return c.landlordName + QStringLiteral(" ile olan kira sözleşmesi kaydı");
            };
            spec.onAdd = [this] { return openForm(std::nullopt); };
            spec.onEdit = [this](LeaseContract c) { return openForm(std::move(c)); };
            // Copies the callback, so it has to follow the assignment of onEdit; placed before it,
            // onTap would be empty.
            spec.onTap = spec.onEdit;
            spec.onDelete = [](const LeaseContract& c) { LeaseContractRepository().remove(c.id); };
            return spec;
        }(),
        parent)
{
    setObjectName(QStringLiteral("leaseContractList"));
    m_export = appBarGlyphButton(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF Dışa Aktar"),
                                 QStringLiteral("kira-pdf"), this);
    addAppBarAction(m_export);
    connect(m_export, &QToolButton::clicked, this,
            [this] { startDetached(exportPdf(), QStringLiteral("LeaseContractListScreen.exportPdf")); });
}

// The contract is taken by value because a coroutine's reference parameters could dangle once it
// suspends. Without a shell around the list nothing opens and the task simply ends.
QCoro::Task<> LeaseContractListScreen::openForm(std::optional<LeaseContract> contract)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* form = new LeaseContractFormScreen(std::move(contract));
        co_await shell->push(form);
    }
}

// Not a coroutine itself: it passes on the task of exportFinancePdf. The contracts are read when
// the builder lambda runs, and the lambda captures nothing, so it does not depend on the screen.
QCoro::Task<> LeaseContractListScreen::exportPdf()
{
    return exportFinancePdf(
        this, [] { return buildPdf(LeaseContractRepository().all(), TrClock::now()); },
        QStringLiteral("kira_sozlesmeleri.pdf"));
}

std::optional<QString> LeaseContractFormScreen::validateRent(const QString& text)
{
    const std::optional<double> rent = parseTurkishMoney(text);
    // Written as a negated >= so that NaN is refused as well; `*rent < 0` would let it through.
    // Zero is accepted.
    if (!rent || !(*rent >= 0))
        return QStringLiteral("Geçerli bir tutar girin");
    return std::nullopt;
}

// The title can still look at `contract` because the base is initialised before m_contract, which
// moves the value away.
LeaseContractFormScreen::LeaseContractFormScreen(std::optional<LeaseContract> contract, QWidget* parent)
    : EntityFormScaffold(
        contract ? QStringLiteral("Kira Sözleşmesini Düzenle") : QStringLiteral("Yeni Kira Sözleşmesi"), parent),
      m_contract(std::move(contract))
{
    setObjectName(QStringLiteral("leaseContractForm"));
    // The dates have to be taken over before the date fields are built below, since those start
    // from m_startDate and m_endDate.
    if (m_contract) {
        m_startDate = m_contract->startDate;
        m_endDate = m_contract->contractEndDate;
    }
    m_name = addTextField(QStringLiteral("Mülk Sahibi Adı"), QStringLiteral("mulk-sahibi"),
                          [](const QString& t) { return requiredField(t); });
    // Has no validator, so the contact may be left blank, unlike the name and the rent.
    m_contact = addTextField(QStringLiteral("İletişim Bilgisi"), QStringLiteral("iletisim"));
    m_rent = addTextField(QStringLiteral("Mevcut Kira Tutarı (TL)"), QStringLiteral("kira-tutari"), validateRent);
    makeMoneyField(m_rent, QStringLiteral("Örn. 25.000,00"));
    if (m_contract) {
        m_name->setText(m_contract->landlordName);
        m_contact->setText(m_contract->landlordContact);
        m_rent->setText(moneyFieldText(m_contract->currentRentAmount));
    }

    m_startField = new DateField(QStringLiteral("Sözleşme Başlangıç Tarihi"), leaseDayOf(m_startDate), this);
    m_startField->setObjectName(QStringLiteral("baslangic-tarihi"));
    // A picked day replaces only the date and keeps the stored time of day: 1 March 14:30 changed
    // to the 5th becomes 5 March 14:30. Without an earlier date the time is 00:00.
    connect(m_startField, &DateField::changed, this, [this](const QDate& day) {
        m_startDate = QDateTime(day, m_startDate ? m_startDate->time() : QTime(0, 0));
    });
    addField(m_startField);
    // A new contract starts with no month, which the precheck below refuses until one is picked. A
    // stored month is clamped first, so 13 opens as December.
    m_month = new MonthField(
        QStringLiteral("Kira Artış (TEFE/TÜFE Yenileme) Ayı"),
        m_contract ? std::optional<int>(clampedMonth(m_contract->rentIncreaseMonth)) : std::nullopt, this);
    m_month->setObjectName(QStringLiteral("artis-ayi"));
    addField(m_month);
    m_endField = new DateField(QStringLiteral("Sözleşme Bitiş/Yenileme Tarihi (opsiyonel)"), leaseDayOf(m_endDate),
                               this);
    m_endField->setObjectName(QStringLiteral("bitis-tarihi"));
    connect(m_endField, &DateField::changed, this,
            [this](const QDate& day) { m_endDate = QDateTime(day, m_endDate ? m_endDate->time() : QTime(0, 0)); });
    addField(m_endField);

    m_include = new CheckTile(QStringLiteral("Kira tutarını genel hesaba dahil et"), includeInTotalNote(),
                              QStringLiteral("genel-hesaba-dahil"), this);
    // Off for a new contract; the check of m_contract also guards the access behind it.
    m_include->setChecked(m_contract && m_contract->includeInTotal);
    addField(m_include);

    auto* heading = textLabel(QStringLiteral("Kira Sözleşmesi (Taranmış Hali)"), 14, this);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    addField(heading);
    m_attachment = new AttachmentPickerField(QStringLiteral("PDF/Görsel Yükle"),
                                             m_contract ? m_contract->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("kira-belgesi"));
    addField(m_attachment);
    // A new contract has no reminder ids yet, so the toggle starts from an empty list.
    // saveContract takes the ids from the stored contract.
    m_dashboard = new DashboardVisibilityToggle(m_contract ? m_contract->reminderIds() : QStringList{}, this);
    addField(m_dashboard);

    // saveContract dereferences the start date and the month without a test, so both must be
    // refused here while empty. The end date may stay empty.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_startDate || !m_month->value())
            return QStringLiteral("Lütfen başlangıç tarihini ve artış ayını seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveContract(); });
}

// Adds or updates depending on whether m_contract is set, so the same form can be saved again
// after its first save.
QCoro::Task<> LeaseContractFormScreen::saveContract()
{
    // validateRent refuses text that does not parse; the 0.0 is only the fallback value_or needs.
    const double rent = parseTurkishMoney(m_rent->text()).value_or(0.0);
    const RecordAttachment attachment = m_attachment->value();
    const LeaseContractRepository repository;
    LeaseContract saved;
    if (!m_contract) {
        NewLeaseContract input;
        input.landlordName = m_name->text();
        input.landlordContact = m_contact->text();
        input.currentRentAmount = rent;
        input.startDate = *m_startDate;
        input.rentIncreaseMonth = *m_month->value();
        input.contractEndDate = m_endDate;
        input.includeInTotal = m_include->isChecked();
        input.attachment = attachment;
        saved = repository.add(input);
    } else {
        // Starts from a copy of the stored contract, so the id and whatever the form does not show
        // are carried over unchanged.
        saved = *m_contract;
        saved.landlordName = m_name->text().trimmed();
        saved.landlordContact = m_contact->text().trimmed();
        saved.currentRentAmount = rent;
        saved.startDate = *m_startDate;
        saved.rentIncreaseMonth = *m_month->value();
        saved.contractEndDate = m_endDate;
        saved.includeInTotal = m_include->isChecked();
        saved.attachment = attachment;
        repository.update(saved);
    }
    // From here on the contract is stored: a retry edits it rather than adding another.
    m_contract = saved;
    // Needs the stored contract, because the reminder ids of a new one are not available before
    // add has returned.
    applyDashboardVisibility(saved.reminderIds(), m_dashboard->showOnDashboard());
    // Nothing is awaited above; this statement is what makes the function a coroutine and gives it
    // its task.
    co_return;
}

} // namespace rudo
