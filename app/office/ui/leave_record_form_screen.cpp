/*
 * Builds the form for one leave record and keeps its day count in step while the user edits. The
 * kind and the two dates live in members, whereas the chosen member and the Sunday and holiday
 * switch are read from their widgets. Each change of a date or of the switch ends in
 * updateDayCount. The precheck guards what saveRecord dereferences: a selected member and both
 * dates. addStaff suspends while the staff list is open, then refills the staff box with the
 * picked member selected.
 */
#include "office/ui/leave_record_form_screen.h"

#include "core/background_tasks.h"
#include "office/leave_calculator.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"
#include "office/staff_repository.h"
#include "office/ui/office_form_parts.h"
#include "office/ui/staff_list_screen.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/ui/choice_placeholder.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

std::optional<QDate> leaveDayOf(const std::optional<QDateTime>& time)
{
    return time ? std::optional<QDate>(time->date()) : std::nullopt;
}

} // namespace

// The title tests `existing` in the base initialiser, before the move into m_existing empties it.
LeaveRecordFormScreen::LeaveRecordFormScreen(std::optional<LeaveRecord> existing, std::optional<QString> initialStaffId,
                                             QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("İzin Kaydını Düzenle") : QStringLiteral("Yeni İzin Kaydı"), parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("leaveRecordForm"));
    // A new record starts with Sundays and holidays left out; an existing one brings its own
    // setting.
    bool exclude = true;
    if (m_existing) {
        m_type = m_existing->leaveType;
        m_start = m_existing->startDate;
        m_end = m_existing->endDate;
        exclude = m_existing->excludeSundaysAndHolidays;
    }

    QWidget* staffField = officeCaptionedCombo(QStringLiteral("Personel"), QStringLiteral("izin-personel"), &m_staffBox,
                                               this);
    // Long names are cut with an ellipsis instead of widening the form.
    m_staffBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_staffBox->setMinimumContentsLength(12);
    // Uses selectedStaffId like the precheck does, so both agree on what counts as a choice.
    addField(staffField, [this]() -> std::optional<QString> {
        if (!selectedStaffId())
            return QStringLiteral("Personel seçin");
        return std::nullopt;
    });

    m_addStaff = makeTextButton(QStringLiteral("Yeni Personel Ekle"), this);
    m_addStaff->setObjectName(QStringLiteral("yeni-personel-ekle"));
    m_addStaff->setIcon(MaterialIcons::icon(QStringLiteral("add"), AppTheme::current().scheme.primary, 18));
    m_addStaff->setCursor(Qt::PointingHandCursor);
    auto* addRow = new QWidget(this);
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addStaff);
    addLayout->addStretch(1);
    addField(addRow);
    // addStaff returns a task, so the click starts it detached under a name and does not wait for
    // it.
    connect(m_addStaff, &QPushButton::clicked, this,
            [this] { startDetached(addStaff(), QStringLiteral("LeaveRecordFormScreen.addStaff")); });

    addField(officeCaptionedCombo(QStringLiteral("İzin Türü"), QStringLiteral("izin-turu"), &m_typeBox, this));
    // Each item shows the label but carries the type's name as data. Lookups with findData and the
    // conversion back therefore do not depend on the displayed text.
    for (LeaveType type : kLeaveTypes)
        m_typeBox->addItem(leaveTypeLabel(type), leaveTypeName(type));
    m_typeBox->setCurrentIndex(m_typeBox->findData(leaveTypeName(m_type)));
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
    // setLeaveType can move the box without being called again.
    connect(m_typeBox, &QComboBox::activated, this,
            [this](int index) { setLeaveType(leaveTypeFromString(m_typeBox->itemData(index).toString())); });

    m_startField = new DateField(QStringLiteral("İzin Başlangıç Tarihi"), leaveDayOf(m_start), this);
    m_startField->setObjectName(QStringLiteral("izin-baslangic"));
    connect(m_startField, &DateField::changed, this, &LeaveRecordFormScreen::setStartDate);
    addField(m_startField);
    m_endField = new DateField(QStringLiteral("İzin Bitiş Tarihi"), leaveDayOf(m_end), this);
    m_endField->setObjectName(QStringLiteral("izin-bitis"));
    connect(m_endField, &DateField::changed, this, &LeaveRecordFormScreen::setEndDate);
    addField(m_endField);

    auto* switchRow = new QWidget(this);
    auto* row = new QHBoxLayout(switchRow);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    const QString switchTitle = QStringLiteral("Pazar günleri ve resmi tatilleri düş");
    row->addWidget(textLabel(switchTitle, 15, switchRow), 1);
    m_exclude = new ToggleSwitch(switchRow);
    m_exclude->setObjectName(QStringLiteral("pazar-tatil-dus"));
    m_exclude->setAccessibleName(switchTitle);
    // Set before the connection below is made: m_dayCount does not exist yet, and updateDayCount
    // would use an unset pointer.
    m_exclude->setChecked(exclude);
    row->addWidget(m_exclude, 0, Qt::AlignVCenter);
    connect(m_exclude, &ToggleSwitch::clicked, this, &LeaveRecordFormScreen::setExcludeSundaysAndHolidays);
    addField(switchRow);

    const ColorScheme& s = AppTheme::current().scheme;
    m_dayCount = textLabel(QString(), 14, this);
    m_dayCount->setObjectName(QStringLiteral("izin-gun-sayisi"));
    TextScale::setFont(m_dayCount, 14, QFont::DemiBold);
    // The selector matches the object name set above, so the two have to change together or the
    // label loses its colours and padding.
    m_dayCount->setStyleSheet(QStringLiteral("QLabel#izin-gun-sayisi { background: %1; color: %2;"
                                             " border-radius: 10px; padding: 10px 12px; }")
                                  .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    addField(m_dayCount);

    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    // Room for two lines plus 24 pixels: a line spacing of 20 gives a height of 64.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 24);
    if (m_existing)
        m_note->setPlainText(m_existing->note.value_or(QString()));

    m_dashboard = new DashboardVisibilityToggle(m_existing ? QStringList{m_existing->reminderId()} : QStringList{},
                                                this);
    addField(m_dashboard);

    // Needs the staff box and the add button, so it runs after both are built. The member of an
    // existing record wins; initialStaffId counts only for a new one.
    loadStaff(m_existing ? std::optional<QString>(m_existing->staffId) : initialStaffId);
    // Shows the count at once for an existing record with a valid range; a new record has no
    // dates, so the label is hidden.
    updateDayCount();

    // The order matters: the dates are compared only once both are known to be set. Equal dates
    // pass, so a leave of one day can be saved.
    setPrecheck([this]() -> std::optional<QString> {
        if (!selectedStaffId())
            return QStringLiteral("Lütfen personel seçin.");
        if (!m_start || !m_end)
            return QStringLiteral("Lütfen başlangıç ve bitiş tarihini seçin.");
        if (m_end->date() < m_start->date())
            return QStringLiteral("Bitiş tarihi başlangıçtan önce olamaz.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

std::optional<QString> LeaveRecordFormScreen::selectedStaffId() const
{
    // The index is -1 when nothing is selected, which is how loadStaff leaves the box if the
    // wanted id is not in the list.
    const int index = m_staffBox->currentIndex();
    if (index < 0)
        return std::nullopt;
    return m_staffBox->itemData(index).toString();
}

void LeaveRecordFormScreen::loadStaff(std::optional<QString> staffId)
{
    // Read the current choice before clear() empties the box, or a plain reload would lose it.
    if (!staffId)
        staffId = selectedStaffId();
    m_staff = StaffRepository::all();
    // Keeps listeners from seeing the passing states while the box is emptied and refilled. The
    // block lasts to the end of the function, so the final selection is silent too.
    const QSignalBlocker block(m_staffBox);
    m_staffBox->clear();
    int selected = -1;
    for (const StaffMember& m : m_staff) {
        // The count before adding is the index this member is about to get: with two items
        // present, the third lands at index 2.
        if (staffId && m.id == *staffId)
            selected = m_staffBox->count();
        m_staffBox->addItem(m.fullName, m.id);
    }
    // Needed even for -1, because QComboBox selects the first item added to an empty box by
    // itself, which would choose a member nobody picked.
    m_staffBox->setCurrentIndex(selected);
    setRecordChoicePlaceholder(m_staffBox, kStaffBox, QStringLiteral("Henüz personel eklenmedi"), m_addStaff,
                               QStringLiteral("Personel seçin"));
}

void LeaveRecordFormScreen::setStartDate(const QDate& day)
{
    // The end date stays where it is.
    m_start = office::dayStart(day);
    // Moves the field only for calls from code; after a pick in the field itself the days already
    // match.
    if (m_startField->value() != day)
        m_startField->setValue(day);
    updateDayCount();
}

void LeaveRecordFormScreen::setEndDate(const QDate& day)
{
    m_end = office::dayStart(day);
    if (m_endField->value() != day)
        m_endField->setValue(day);
    updateDayCount();
}

void LeaveRecordFormScreen::setLeaveType(LeaveType type)
{
    m_type = type;
    // The type is already in m_type, so the box only has to follow, without signals to its
    // listeners.
    const QSignalBlocker block(m_typeBox);
    m_typeBox->setCurrentIndex(m_typeBox->findData(leaveTypeName(type)));
}

void LeaveRecordFormScreen::setExcludeSundaysAndHolidays(bool exclude)
{
    // After a click the switch already has the new state; the test matters for calls from code. No
    // member holds the flag, so updateDayCount and saveRecord read the switch itself.
    if (m_exclude->isChecked() != exclude)
        m_exclude->setChecked(exclude);
    updateDayCount();
}

void LeaveRecordFormScreen::updateDayCount()
{
    // Uses the same range rule as the precheck. From 10 May to 10 May the label shows; from 10 May
    // to 9 May, or with a date missing, it is hidden, and the calculation is not called with a
    // reversed range.
    const bool shown = m_start && m_end && m_end->date() >= m_start->date();
    m_dayCount->setVisible(shown);
    if (shown)
        m_dayCount->setText(QStringLiteral("Kullanılan gün sayısı: ")
                            + QString::number(calculateLeaveDays(*m_start, *m_end, m_exclude->isChecked()))
                            + QStringLiteral(" gün"));
}

QCoro::Task<> LeaveRecordFormScreen::addStaff()
{
    // The form can be destroyed while the staff list is open, so after the co_await it may be
    // touched only through this guard.
    QPointer<LeaveRecordFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* picker = new StaffListScreen(true);
    const QVariant result = co_await shell->push(picker);
    if (!self)
        co_return;
    // Leaving the list without a pick changes nothing: the box keeps its items and selection.
    if (const std::optional<StaffMember> picked = pickedStaffMember(result))
        self->loadStaff(picked->id);
}

QCoro::Task<> LeaveRecordFormScreen::saveRecord()
{
    const QString note = m_note->toPlainText().trimmed();
    // An edit starts from the stored record, so its id and any field not set below are kept; a new
    // one starts from defaults.
    LeaveRecord record = m_existing.value_or(LeaveRecord{});
    // This and the dates below are dereferenced untested; the precheck has to have passed first.
    record.staffId = *selectedStaffId();
    record.leaveType = m_type;
    record.startDate = *m_start;
    record.endDate = *m_end;
    record.excludeSundaysAndHolidays = m_exclude->isChecked();
    // A note of only spaces is empty after trimming and is stored as none.
    record.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    if (m_existing)
        LeaveRecordRepository::update(record);
    else
        record = LeaveRecordRepository::add(record);
    // From here on the record is stored: a retry edits it rather than adding another.
    m_existing = record;
    // Comes after the add or update, since a new leave has its final id, and with it its reminder
    // id, only then.
    applyDashboardVisibility({record.reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
