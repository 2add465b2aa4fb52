/*
 * Builds the entry forms for special days and for birthdays and saves what they hold. Each
 * constructor creates the fields, fills them from the given record or with defaults, and registers
 * a precheck and a save handler with the scaffold. Each write() reads the fields back, updates the
 * record or adds a new one, keeps the result in m_record and then applies the dashboard choice to
 * its reminder id. In the special day form m_mode decides which fields are visible and which
 * values are stored. Both write() methods read a date without testing it, so they depend on the
 * precheck having refused an empty one.
 */
#include "personal/ui/special_day_form_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/required_field.h"
#include "personal/special_tracking_type_repository.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/special_tracking_type_list_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

// A text of blanks alone counts as no text, so a cleared note is stored as absent and not as an
// empty string.
std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// A record that is not stored yet has no id, so the list is empty for a new entry.
QStringList dayIdsOf(const QString& prefix, const std::optional<QString>& id)
{
    return id ? QStringList{prefix + *id} : QStringList{};
}

// The size hint follows a minimum of four characters and not the longest entry, so a long type
// name cannot widen the form; the expanding policy then fills the width there is. The accessible
// name is set here because the visible caption is a separate label.
QComboBox* comboBox(const QString& key, const QString& label, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(key);
    box->setAccessibleName(label);
    TextScale::setFont(box, 16);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    styleFilledComboBox(box);
    return box;
}

// The control with its caption above it.
QWidget* captioned(const QString& label, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* caption = textLabel(label, 13, box, QStringLiteral("muted"));
    caption->setBuddy(control);
    column->addWidget(caption);
    // Callers create the control under another parent. Moving it into the box makes it show and
    // hide together with its caption.
    control->setParent(box);
    column->addWidget(control);
    return box;
}

// Two controls side by side, each with its caption.
QWidget* sideBySide(QWidget* left, QWidget* right, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Equal stretch gives both sides the same width, whatever their contents.
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

QLabel* helpText(const QString& text, QWidget* parent)
{
    QLabel* label = textLabel(text, 12, parent, QStringLiteral("muted"));
    label->setWordWrap(true);
    return label;
}

// A value that is not among the entries gives -1 and clears the selection, so the entries have to
// be filled in first.
void selectData(QComboBox* box, const QVariant& value)
{
    const int i = box->findData(value);
    box->setCurrentIndex(i);
}

} // namespace

// The base class is initialised before the members, so the title is chosen from the argument
// before it is moved into m_record.
SpecialDayFormScreen::SpecialDayFormScreen(std::optional<SpecialDay> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Özel Günü Düzenle") : QStringLiteral("Yeni Özel Gün"), parent),
      m_record(std::move(existing))
{
    setObjectName(QStringLiteral("ozelGunFormu"));
    // Points into m_record and is null for a new entry. It is for use in this constructor only;
    // the handlers below read m_record, which write() replaces.
    const SpecialDay* rec = m_record ? &*m_record : nullptr;
    // The clock is read once, so the list of years and the default start date come from the same
    // moment.
    const QDateTime opened = TrClock::now();
    const int thisYear = opened.date().year();
    const ColorScheme& s = AppTheme::current().scheme;

    m_title = addTextField(QStringLiteral("Özel Gün Açıklaması"), QStringLiteral("baslik"),
                           [](const QString& t) { return requiredField(t); });
    m_title->setPlaceholderText(QStringLiteral("Örn. Evlilik Yıldönümü, Bayram"));

    // The tracking type: no empty entry, so a chosen type can be replaced but not removed.
    m_type = comboBox(QStringLiteral("takip-turu"), QStringLiteral("Takip Türü (opsiyonel)"), this);
    m_type->setPlaceholderText(QStringLiteral("Seçiniz"));
    m_type->view()->setTextElideMode(Qt::ElideRight);
    addField(captioned(QStringLiteral("Takip Türü (opsiyonel)"), m_type, this));
    m_newType = new QPushButton(QStringLiteral("Yeni Takip Türü Ekle"), this);
    m_newType->setObjectName(QStringLiteral("yeni-takip-turu"));
    m_newType->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.primary, 20));
    m_newType->setFlat(true);
    m_newType->setCursor(Qt::PointingHandCursor);
    m_newType->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 4px; text-align: left; }")
            .arg(rgb(s.primary)));
    TextScale::setFont(m_newType, 14, QFont::Medium);
    auto* newTypeRow = new QWidget(this);
    auto* newTypeLayout = new QHBoxLayout(newTypeRow);
    newTypeLayout->setContentsMargins(0, 0, 0, 0);
    newTypeLayout->addWidget(m_newType);
    newTypeLayout->addStretch(1);
    addField(newTypeRow);
    // pickNewType() waits for another screen to close, so the click only starts it and returns.
    connect(m_newType, &QPushButton::clicked, this,
            [this] { startDetached(pickNewType(), QStringLiteral("OzelGun.takipTuru")); });

    // The three-way mode choice.
    auto* modes = new QWidget(this);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 4, 0, 4);
    modeRow->setSpacing(0);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    const std::pair<SpecialDayRepeatMode, QString> modeLabels[] = {
        {SpecialDayRepeatMode::yearly, QStringLiteral("Her Yıl")},
        {SpecialDayRepeatMode::oneTime, QStringLiteral("Tek Seferlik")},
        {SpecialDayRepeatMode::periodic, QStringLiteral("Periyodik")}};
    int position = 0;
    for (const auto& [mode, label] : modeLabels) {
        auto* b = new QPushButton(label, modes);
        b->setObjectName(QStringLiteral("mod-") + specialDayRepeatModeName(mode));
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(b, 14, QFont::Medium);
        // Only the outer ends are rounded, so the three buttons read as one bar. The last one is
        // found by its position 2, which has to change if a mode is added.
        const QString radius = position == 0
                                   ? QStringLiteral("border-top-left-radius: 18px; border-bottom-left-radius: 18px;")
                               : position == 2
                                   ? QStringLiteral("border-top-right-radius: 18px; border-bottom-right-radius: 18px;")
                                   : QString();
        b->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; padding: 8px 12px; background: transparent;"
                           " color: %2; %3 }"
                           "QPushButton:checked { background: %4; color: %5; }")
                .arg(rgb(s.outline), rgb(s.onSurface), radius, rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
        // The mode's number is the button's id. idClicked hands it back as the new mode, and
        // setMode() and modeButton() find the button by it.
        m_modes->addButton(b, int(mode));
        modeRow->addWidget(b, 1);
        ++position;
    }
    addField(modes);
    // Fires for clicks by the user only; the setChecked() in setMode() does not trigger it, so the
    // two do not call each other in a circle.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(SpecialDayRepeatMode(id)); });

    // Day and month (yearly and one-time).
    m_day = comboBox(QStringLiteral("gun"), QStringLiteral("Gün"), this);
    // Offers 31 whatever the month. The form does not match the day to the month but passes it on
    // as picked.
    for (int d = 1; d <= 31; ++d)
        m_day->addItem(QString::number(d), d);
    m_month = comboBox(QStringLiteral("ay"), QStringLiteral("Ay"), this);
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(trMonthName(m), m);
    m_dayMonthRow = sideBySide(captioned(QStringLiteral("Gün"), m_day, this),
                               captioned(QStringLiteral("Ay"), m_month, this), this);
    addField(m_dayMonthRow);

    // The year of a one-time day: five back to twenty ahead; a stored year
    // outside them is kept as one more entry.
    m_oneTimeBox = new QWidget(this);
    auto* oneTime = new QVBoxLayout(m_oneTimeBox);
    oneTime->setContentsMargins(0, 0, 0, 0);
    oneTime->setSpacing(8);
    oneTime->addWidget(helpText(
        QStringLiteral("Ayın 31'i gibi seçilen ayda olmayan bir gün, o ayın son gününe sabitlenir."), m_oneTimeBox));
    m_year = comboBox(QStringLiteral("yil"), QStringLiteral("Yıl"), this);
    for (int y = thisYear - 5; y <= thisYear + 20; ++y)
        m_year->addItem(QString::number(y), y);
    // A record without a year gets the current one, so the box has a sensible value if the user
    // switches to the one-time mode.
    const int year = rec && rec->year ? *rec->year : thisYear;
    // Has to come before selectData(), which could not select a missing year. If the current year
    // were 2030, the entries would run from 2025 to 2050 and a stored 2020 would be added after
    // them.
    if (m_year->findData(year) < 0)
        m_year->addItem(QString::number(year), year);
    oneTime->addWidget(captioned(QStringLiteral("Yıl"), m_year, m_oneTimeBox));
    addField(m_oneTimeBox);

    // The period (periodic).
    m_periodicBox = new QWidget(this);
    auto* period = new QVBoxLayout(m_periodicBox);
    period->setContentsMargins(0, 0, 0, 0);
    period->setSpacing(8);
    period->addWidget(
        helpText(QStringLiteral("Örn. \"3 günde bir\" veya \"2 haftada bir\" — belirtilen başlangıç "
                                "tarihinden itibaren düzenli aralıklarla tekrar eder (ilaç hatırlatması gibi)."),
                 m_periodicBox));
    // A new entry starts today, but the field can still be empty later, which the precheck looks
    // for.
    m_start = new DateField(QStringLiteral("Periyot Başlangıç Tarihi"),
                            rec && rec->periodStartDate ? rec->periodStartDate->date() : opened.date(), m_periodicBox);
    m_start->setObjectName(QStringLiteral("periyot-baslangic"));
    period->addWidget(m_start);
    m_interval = comboBox(QStringLiteral("aralik"), QStringLiteral("Kaç Birimde Bir"), this);
    for (int n = 1; n <= 60; ++n)
        m_interval->addItem(QString::number(n), n);
    m_interval->setMaxVisibleItems(10); // a menu of at most about 400 pixels
    m_unit = comboBox(QStringLiteral("birim"), QStringLiteral("Birim"), this);
    // Each entry carries the unit's name as its data; write() turns that name back into the unit,
    // so the visible label can change freely.
    for (PeriodUnit unit : {PeriodUnit::gun, PeriodUnit::hafta, PeriodUnit::ay})
        m_unit->addItem(periodUnitLabel(unit), periodUnitName(unit));
    period->addWidget(sideBySide(captioned(QStringLiteral("Kaç Birimde Bir"), m_interval, m_periodicBox),
                                 captioned(QStringLiteral("Birim"), m_unit, m_periodicBox), m_periodicBox));
    addField(m_periodicBox);

    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    m_dashboard = new DashboardVisibilityToggle(
        dayIdsOf(QStringLiteral("ozelgun_"), rec ? std::optional<QString>(rec->id) : std::nullopt));
    addField(m_dashboard);

    // The state: the record's values where it has them, else the defaults.
    selectData(m_day, rec ? rec->day : 1);
    selectData(m_month, rec ? rec->month : 1);
    selectData(m_year, year);
    selectData(m_interval, rec ? rec->periodInterval : 1);
    selectData(m_unit, periodUnitName(rec && rec->periodUnit ? *rec->periodUnit : PeriodUnit::gun));
    if (rec) {
        m_title->setText(rec->title);
        m_note->setPlainText(rec->note.value_or(QString()));
    }
    // For a new entry nothing is passed and nothing is selected yet, so the box shows its
    // placeholder.
    reloadTypes(rec ? rec->trackingTypeId : std::nullopt);
    // Comes after the rows and boxes are built, since it shows and hides them. A new entry starts
    // as yearly.
    setMode(rec ? rec->repeatMode : SpecialDayRepeatMode::yearly);

    // A returned text is the message for the user, and nothing means the form may be saved. The
    // start date matters only in the periodic mode, so an empty one does not hold up the others.
    setPrecheck([this]() -> std::optional<QString> {
        if (m_mode == SpecialDayRepeatMode::periodic && !m_start->value())
            return QStringLiteral("Lütfen periyodun başlangıç tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return write(); });
}

QPushButton* SpecialDayFormScreen::modeButton(SpecialDayRepeatMode mode) const
{
    return qobject_cast<QPushButton*>(m_modes->button(int(mode)));
}

// The mode is stored first because showModeFields() reads it. After a click the button is checked
// already; the call matters for the mode set by the constructor, and the exclusive group unchecks
// the others.
void SpecialDayFormScreen::setMode(SpecialDayRepeatMode mode)
{
    m_mode = mode;
    if (QAbstractButton* b = m_modes->button(int(mode)))
        b->setChecked(true);
    showModeFields();
}

// Yearly shows day and month, one-time adds the year, and periodic shows only the period's fields.
// Hidden fields keep their values, so switching back and forth loses no input.
void SpecialDayFormScreen::showModeFields()
{
    m_dayMonthRow->setVisible(m_mode != SpecialDayRepeatMode::periodic);
    m_oneTimeBox->setVisible(m_mode == SpecialDayRepeatMode::oneTime);
    m_periodicBox->setVisible(m_mode == SpecialDayRepeatMode::periodic);
}

std::optional<QString> SpecialDayFormScreen::selectedTypeId() const
{
    const int i = m_type->currentIndex();
    // The box and m_types are filled together in reloadTypes(), so an index in one is the index in
    // the other. Without a selection the index is -1.
    if (i < 0 || i >= int(m_types.size()))
        return std::nullopt;
    return m_types[i].id;
}

void SpecialDayFormScreen::reloadTypes(std::optional<QString> id)
{
    // Without an id the current choice is kept. It has to be read before m_types and the box are
    // refilled, because selectedTypeId() looks at both.
    if (!id)
        id = selectedTypeId();
    try {
        m_types = SpecialTrackingTypeRepository().all();
    } catch (const std::exception&) {
        m_types.clear(); // without the box: no types to choose
    }
    m_type->clear();
    // Stays -1 if the wanted type is no longer in the list, and the box then shows no choice.
    int selected = -1;
    for (const NamedType& t : m_types) {
        // The count before the entry is added is the index it is about to get.
        if (id && t.id == *id)
            selected = m_type->count();
        m_type->addItem(t.name, t.id);
    }
    m_type->setCurrentIndex(selected);
}

QCoro::Task<> SpecialDayFormScreen::pickNewType()
{
    // The form may be destroyed while the picker is open. The guarded pointer becomes null then,
    // so after the wait members are reached only once it has been tested.
    QPointer<SpecialDayFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QWidget* picker = new SpecialTrackingTypeListScreen(true);
    const QVariant result = co_await shell->push(picker);
    if (!self)
        co_return;
    const std::optional<NamedType> picked = pickedNamedType(result);
    // When nothing was picked the earlier choice stays, but the list is still read again, so types
    // changed in the picker show up.
    self->reloadTypes(picked ? std::optional<QString>(picked->id) : std::nullopt);
}

QCoro::Task<> SpecialDayFormScreen::write()
{
    const SpecialDayRepository repository;
    const QString title = m_title->text().trimmed();
    const std::optional<QString> note = trimmedOrNull(m_note->toPlainText());
    const std::optional<QString> typeId = selectedTypeId();
    const int day = m_day->currentData().toInt();
    const int month = m_month->currentData().toInt();
    const int interval = m_interval->currentData().toInt();
    // Year, start and unit are filled only in the mode that uses them. A one-time record switched
    // to yearly is therefore stored with its year cleared, while day, month and interval are
    // stored in every mode.
    std::optional<int> year;
    if (m_mode == SpecialDayRepeatMode::oneTime)
        year = m_year->currentData().toInt();
    std::optional<QDateTime> start;
    std::optional<PeriodUnit> unit;
    if (m_mode == SpecialDayRepeatMode::periodic) {
        // The precheck has refused a periodic entry without a start date, so there is a value to
        // read here.
        start = m_start->value()->startOfDay();
        unit = periodUnitFromString(m_unit->currentData().toString());
    }
    if (m_record) {
        SpecialDay d = *m_record; // id and createdAt stay
        d.title = title;
        d.note = note;
        d.trackingTypeId = typeId;
        d.repeatMode = m_mode;
        d.day = day;
        d.month = month;
        d.year = year;
        d.periodStartDate = start;
        d.periodUnit = unit;
        d.periodInterval = interval;
        repository.update(d);
        // Replaced only after the update has returned; if it throws, m_record still holds the
        // earlier values.
        m_record = d;
    } else {
        // Keeping the added record makes a further save from this form an update and not a second
        // entry.
        m_record = repository.add(title, note, typeId, m_mode, day, month, year, start, unit, interval);
    }
    // Done last because a new record has a reminder id only once it has been added.
    applyDashboardVisibility({m_record->reminderId()}, m_dashboard->showOnDashboard());
    // Nothing is awaited above; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

BirthdayFormScreen::BirthdayFormScreen(std::optional<Birthday> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Doğum Günü Düzenle") : QStringLiteral("Yeni Doğum Günü"), parent),
      m_record(std::move(existing))
{
    setObjectName(QStringLiteral("dogumGunuFormu"));
    const Birthday* rec = m_record ? &*m_record : nullptr;
    const QDate today = TrClock::now().date();
    m_name = addTextField(QStringLiteral("Ad Soyad"), QStringLiteral("ad-soyad"),
                          [](const QString& t) { return requiredField(t); });
    // A new entry starts without a date, so the user has to pick one before the precheck lets the
    // form through.
    m_date = new DateField(QStringLiteral("Doğum Tarihi"),
                           rec ? std::optional<QDate>(rec->birthDate.date()) : std::nullopt);
    m_date->setObjectName(QStringLiteral("dogum-tarihi"));
    // Allows dates from 1 January a hundred years back up to today: on 15 May 2030 that would be 1
    // January 1930 to 15 May 2030.
    m_date->setBounds(QDate(today.year() - 100, 1, 1), today);
    addField(m_date);
    m_note = addMultilineField(QStringLiteral("Not (opsiyonel)"), QStringLiteral("not"));
    m_dashboard = new DashboardVisibilityToggle(
        dayIdsOf(QStringLiteral("dogumgunu_"), rec ? std::optional<QString>(rec->id) : std::nullopt));
    addField(m_dashboard);
    if (rec) {
        m_name->setText(rec->fullName);
        m_note->setPlainText(rec->note.value_or(QString()));
    }
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_date->value())
            return QStringLiteral("Lütfen doğum tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return write(); });
}

QCoro::Task<> BirthdayFormScreen::write()
{
    const BirthdayRepository repository;
    const QString name = m_name->text().trimmed();
    const std::optional<QString> note = trimmedOrNull(m_note->toPlainText());
    // Relies on the precheck for a date being there. The day is stored as a point in time, namely
    // its start.
    const QDateTime birth = m_date->value()->startOfDay();
    if (m_record) {
        // Starts from a copy of the stored record, so whatever the form does not show is carried
        // over unchanged.
        Birthday b = *m_record;
        b.fullName = name;
        b.birthDate = birth;
        b.note = note;
        repository.update(b);
        m_record = b;
    } else {
        m_record = repository.add(name, birth, note);
    }
    applyDashboardVisibility({m_record->reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
