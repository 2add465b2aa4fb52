/*
 * Leads from a hub with one card per insurance type to that type's list, and from there to the
 * form for a record. The list hands its base class a set of callbacks, and its load reads the
 * unpaid and the paid records, updates the tab counts and returns those of the open tab. The form
 * copies its fields into a new or existing record, stores it and then applies the dashboard choice
 * under the stored record's reminder id. Screens are opened through the app shell, and without one
 * nothing opens.
 */
#include "finance/ui/insurance_screens.h"

#include "core/background_tasks.h"
#include "core/money_format.h"
#include "core/tr_date.h"
#include "finance/finance_boxes.h"
#include "finance/insurance_repository.h"
#include "finance/ui/finance_form_parts.h"
#include "finance/ui/payable_tabs.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/required_field.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace rudo {
namespace {

const QColor kInsurancePaidGreen(0x43, 0xA0, 0x47);

// Turns blank input into no value, so an optional field left empty is stored as absent and not as
// empty text: " 12 " gives "12", and spaces alone give none.
std::optional<QString> insuranceTrimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

EntityListTexts listTexts(InsuranceType type)
{
    EntityListTexts t{insuranceTypeLabel(type), QStringLiteral("Ödenecek kayıt yok."),
                      QStringLiteral("Yeni ") + insuranceTypeLabel(type), QString()};
    t.searchMinimum = INT_MAX; // the list has no search
    return t;
}

} // namespace

InsuranceHubScreen::InsuranceHubScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("insuranceHub"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Sigorta İşlemleri"), this);
    root->addWidget(m_appBar);
    QVBoxLayout* column = scrollColumn(this, 720, {QMargins(16, 16, 16, 24), Qt::AlignTop, true, 8, 1});
    const ColorScheme& s = AppTheme::current().scheme;
    // The helper captures by reference since it is used just inside this constructor. The tap
    // handler outlives it, so it holds the type by value.
    const auto makeCard = [&](InsuranceType type, const QString& glyph, const QString& key) {
        auto* card = new ListCard(glyph, s.primary, insuranceTypeLabel(type));
        card->setObjectName(key);
        card->setTrailing(MaterialIcons::label(QStringLiteral("chevron_right"), 24, s.onSurfaceVariant));
        connect(card, &ListCard::tapped, this,
                [this, type] { startDetached(openList(type), QStringLiteral("InsuranceHubScreen.openList")); });
        column->addWidget(card);
        return card;
    };
    m_eczane = makeCard(InsuranceType::eczane, QStringLiteral("local_pharmacy"), QStringLiteral("sigorta-eczane"));
    m_recete = makeCard(InsuranceType::receteKesinti, QStringLiteral("receipt"), QStringLiteral("sigorta-recete"));
}

// Each tap builds a new list screen. Nothing is refreshed after the wait, because the hub shows no
// record data.
QCoro::Task<> InsuranceHubScreen::openList(InsuranceType type)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* list = new InsuranceListScreen(type);
        co_await shell->push(list);
    }
}

RecordRow InsuranceListScreen::recordRow(const InsuranceRecord& r, const QDateTime& now)
{
    const ColorScheme& s = AppTheme::current().scheme;
    RecordRow row;
    row.key = QStringLiteral("kayit-") + r.id;
    if (r.isPaid) {
        row.glyph = QStringLiteral("check");
        row.avatarFill = kInsurancePaidGreen;
    } else {
        row.glyph = QStringLiteral("shield");
    }
    row.title = r.companyName;
    QString due = QStringLiteral("Vade: ") + formatDateLong(r.dueDate);
    if (r.amount)
        due += QStringLiteral(" · ") + formatMoneyDisplay(*r.amount);
    // Stays empty for a paid record without a payment date, and the line is then left out.
    QString state;
    bool overdue = false;
    if (r.isPaid) {
        state = r.paidAt ? QStringLiteral("Ödendi: ") + formatDateLong(*r.paidAt) : QString();
    } else {
        // Whole days from now to the due date choose the text: -1 gives "Vadesi geçti", 0 "Ödeme
        // günü bugün" and 5 "Ödemeye 5 gün kaldı". Paid records skip this, so they are not marked
        // overdue.
        const qint64 d = daysBetween(now, r.dueDate);
        overdue = d < 0;
        state = d < 0    ? QStringLiteral("Vadesi geçti")
                : d == 0 ? QStringLiteral("Ödeme günü bugün")
                         : QStringLiteral("Ödemeye %1 gün kaldı").arg(d);
    }
    // An overdue record has its whole subtitle in red, semi-bold.
    const QColor color = overdue ? s.error : QColor();
    row.lines.push_back({due, color, overdue});
    if (!state.isEmpty())
        row.lines.push_back({state, color, overdue});
    if (r.note && !r.note->isEmpty())
        row.lines.push_back({*r.note, color, overdue});
    row.toggleGlyph = r.isPaid ? QStringLiteral("check_circle") : QStringLiteral("check_circle_outline");
    if (r.isPaid)
        row.toggleColor = kInsurancePaidGreen;
    row.toggleTooltip = r.isPaid ? QStringLiteral("Ödenmedi olarak işaretle") : QStringLiteral("Ödedim");
    row.stackedButtons = true;
    return row;
}

// Called while the screen is still under construction, so it may just store the pointer in the
// callbacks. They can run once the constructor is done, as load needs m_type and m_tabs.
EntityListSpec<InsuranceRecord> InsuranceListScreen::listSpec(InsuranceListScreen* self)
{
    EntityListSpec<InsuranceRecord> spec;
    spec.boxes = {kInsuranceRecordsBox};
    spec.load = [self] { return self->load(); };
    spec.row = [](const InsuranceRecord& r) { return recordRow(r, TrClock::now()); };
    spec.searchText = [](const InsuranceRecord& r) { return r.companyName; };
    spec.label = [](const InsuranceRecord&) { return QStringLiteral("Bu sigorta kaydı"); };
    spec.onAdd = [self] { return self->openForm(std::nullopt); };
    spec.onEdit = [self](InsuranceRecord r) { return self->openForm(std::move(r)); };
    // Copies the callback as it stands, so onEdit must be set first. A tap and the edit action
    // then open the same form.
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const InsuranceRecord& r) { InsuranceRepository().remove(r.id); };
    // The record arrives as const, so the repository is given a copy; the change shows after the
    // next load.
    spec.onToggle = [](const InsuranceRecord& r) {
        InsuranceRecord record = r;
        if (record.isPaid)
            InsuranceRepository().markUnpaid(record);
        else
            InsuranceRepository().markPaid(record);
    };
    return spec;
}

InsuranceListScreen::InsuranceListScreen(InsuranceType type, QWidget* parent)
    : EntityListScaffold(listTexts(type), listSpec(this), parent), m_type(type)
{
    setObjectName(QStringLiteral("insuranceList"));
    m_tabs = payableTabs(QStringLiteral("sigorta-sekmeleri"), this);
    setHeader(m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setTab(index); });
}

// Reads both groups whichever tab is open, since each tab shows its count. With 3 unpaid and 5
// paid records the counts are 3 and 5, and tab 0 returns the 3.
std::vector<InsuranceRecord> InsuranceListScreen::load()
{
    const InsuranceRepository repository;
    std::vector<InsuranceRecord> pending = repository.pendingByType(m_type);
    std::vector<InsuranceRecord> paid = repository.paidByType(m_type);
    setPayableCounts(m_tabs, qsizetype(pending.size()), qsizetype(paid.size()));
    return m_tab == 0 ? pending : paid;
}

// The empty text and the reload depend on m_tab, so they come after selectPayableTab, which is
// given it; when that returns false, both are skipped.
void InsuranceListScreen::setTab(int tab)
{
    if (!selectPayableTab(m_tabs, m_tab, tab))
        return;
    setEmptyText(m_tab == 0 ? QStringLiteral("Ödenecek kayıt yok.") : QStringLiteral("Ödenmiş kayıt yok."));
    reload();
}

// No record means a new one of this list's type. The task lasts as long as the push it awaits, so
// a caller waiting on it resumes after the form.
QCoro::Task<> InsuranceListScreen::openForm(std::optional<InsuranceRecord> record)
{
    if (AppShell* shell = AppShell::of(this)) {
        auto* form = new InsuranceFormScreen(m_type, std::move(record));
        co_await shell->push(form);
    }
}

// The title is chosen from the parameter, which works because the base class is initialised before
// the record is moved into m_record.
InsuranceFormScreen::InsuranceFormScreen(InsuranceType type, std::optional<InsuranceRecord> record, QWidget* parent)
    : EntityFormScaffold(record ? insuranceTypeLabel(type) + QStringLiteral(" Düzenle")
                                : QStringLiteral("Yeni ") + insuranceTypeLabel(type),
                         parent),
      m_type(type), m_record(std::move(record))
{
    setObjectName(QStringLiteral("insuranceForm"));
    // Must come before the date field is built, which takes its first date from here. A new record
    // starts with no date, so the user has to pick one.
    if (m_record)
        m_dueDate = m_record->dueDate;

    m_company = addTextField(QStringLiteral("Sigorta Şirketi"), QStringLiteral("sigorta-sirketi"),
                             [](const QString& t) { return requiredField(t); });
    m_amount = addTextField(QStringLiteral("Fiyat (TL) — opsiyonel"), QStringLiteral("fiyat"));
    makeMoneyField(m_amount, QStringLiteral("Örn. 5.000,00"));
    m_policy = addTextField(QStringLiteral("Poliçe Numarası (opsiyonel)"), QStringLiteral("police-no"));
    m_dueField = new DateField(QStringLiteral("Vade (Yenileme) Tarihi"),
                               m_dueDate ? std::optional<QDate>(m_dueDate->date()) : std::nullopt, this);
    m_dueField->setObjectName(QStringLiteral("vade-tarihi"));
    // A new day keeps the time already held: a record due at 09:30 stays at 09:30 on the chosen
    // day. With no earlier date the time is midnight.
    connect(m_dueField, &DateField::changed, this,
            [this](const QDate& day) { m_dueDate = QDateTime(day, m_dueDate ? m_dueDate->time() : QTime(0, 0)); });
    addField(m_dueField);
    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    // Room for two lines of text plus 24 pixels: a line spacing of 17 gives 58.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 24);
    if (m_record) {
        m_company->setText(m_record->companyName);
        m_amount->setText(moneyFieldText(m_record->amount));
        m_policy->setText(m_record->policyNumber.value_or(QString()));
        m_note->setPlainText(m_record->note.value_or(QString()));
    }

    auto* heading = textLabel(QStringLiteral("Poliçe Belgesi (opsiyonel)"), 14, this);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    addField(heading);
    m_attachment = new AttachmentPickerField(QStringLiteral("PDF/Görsel Yükle"),
                                             m_record ? m_record->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("police-belgesi"));
    addField(m_attachment);
    // A new record has no reminder id yet, so the toggle starts with an empty list; saveRecord
    // applies the choice once the record has been stored.
    m_dashboard = new DashboardVisibilityToggle(m_record ? QStringList{m_record->reminderId()} : QStringList{}, this);
    addField(m_dashboard);

    // saveRecord reads m_dueDate without testing it, so a save must not go ahead while this
    // returns a message.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_dueDate)
            return QStringLiteral("Lütfen vade tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

// Stores first and sets the dashboard visibility second, because a new record's reminder id comes
// from what the repository returns. An edit starts from a copy of the old record, so whatever the
// form does not show is carried over.
QCoro::Task<> InsuranceFormScreen::saveRecord()
{
    const std::optional<double> amount = parseTurkishMoney(m_amount->text());
    const RecordAttachment attachment = m_attachment->value();
    const InsuranceRepository repository;
    InsuranceRecord saved;
    if (!m_record) {
        NewInsuranceRecord input;
        input.type = m_type;
        input.companyName = m_company->text();
        input.policyNumber = insuranceTrimmedOrNone(m_policy->text());
        input.amount = amount;
        input.dueDate = *m_dueDate;
        input.note = insuranceTrimmedOrNone(m_note->toPlainText());
        input.attachment = attachment;
        saved = repository.add(input);
    } else {
        saved = *m_record; // the paid state stays as it is
        saved.companyName = m_company->text().trimmed();
        saved.policyNumber = insuranceTrimmedOrNone(m_policy->text());
        saved.amount = amount;
        saved.dueDate = *m_dueDate;
        saved.note = insuranceTrimmedOrNone(m_note->toPlainText());
        saved.attachment = attachment;
        repository.update(saved);
    }
    // From here on the record is stored: a retry edits it rather than adding another.
    m_record = saved;
    applyDashboardVisibility({saved.reminderId()}, m_dashboard->showOnDashboard());
    // The one coroutine keyword in this method: it makes the body a coroutine, so an exception
    // from the repository is kept in the returned task for whoever awaits it.
    co_return;
}

} // namespace rudo
