/*
 * Shows the register of scale calibrations as a searchable list and edits one record in a form.
 * The list hands the shared scaffold a row builder and text getters, along with the repository and
 * form types to work with. In the form, the date, the validity value and the unit live in members
 * rather than being read back from the widgets; each change to one of them ends in a recalculated
 * deadline label. Saving reads the texts and the attachment from their widgets, combines them with
 * those members, writes through the repository and then applies the dashboard choice.
 */
#include "office/ui/scale_calibration_screens.h"

#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"
#include "office/ui/office_form_parts.h"
#include "office/ui/office_register_list.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/deadline_status.h"
#include "personal/required_field.h"
#include "personal/ui/attachment_picker_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Upper end of the selectable values for a unit. The value list and the check on a unit change
// both use it, so the two agree on what fits.
int largestValue(CalibrationValidityUnit unit) { return unit == CalibrationValidityUnit::ay ? 60 : 10; }

EntityListTexts calibrationListTexts()
{
    return {QStringLiteral("Terazi Kalibrasyon Takibi"), QStringLiteral("Henüz terazi kaydı eklenmedi."),
            QStringLiteral("Yeni Terazi Kaydı"), QStringLiteral("Marka/modele veya sicil numarasına göre ara")};
}

} // namespace

// Turns one record into the card shown in the list. The chip is rated on the next deadline, not on
// the calibration date printed in the row.
RecordRow ScaleCalibrationListScreen::calibrationRow(const ScaleCalibration& record)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + record.id;
    row.glyph = QStringLiteral("scale");
    row.title = record.brandModel;
    row.lines.push_back({QStringLiteral("Sicil No: ") + record.serialNo, QColor()});
    row.lines.push_back({QStringLiteral("Son kalibrasyon: ") + formatDateLong(record.lastCalibrationDate), QColor()});
    row.chip = RecordRowChip(deadlineStatus(record.nextDeadline(), 30, 7));
    return row;
}

// The search text joins brand/model and serial number with a space, so it covers both things the
// search hint promises. The spec receives this before the base is constructed, so it must not call
// into the scaffold at that point.
ScaleCalibrationListScreen::ScaleCalibrationListScreen(QWidget* parent)
    : EntityListScaffold(
        calibrationListTexts(),
        officeRegisterListSpec<ScaleCalibration, ScaleCalibrationRepository, ScaleCalibrationFormScreen>(
            this, kScaleCalibrationsBox, &ScaleCalibrationListScreen::calibrationRow,
            [](const ScaleCalibration& s) { return s.brandModel + QLatin1Char(' ') + s.serialNo; },
            [](const ScaleCalibration& s) { return s.brandModel; }),
        parent)
{
    setObjectName(QStringLiteral("scaleCalibrationList"));
}

// The title tests existing before it is moved into m_existing; this works because the base class
// is initialized before the members.
ScaleCalibrationFormScreen::ScaleCalibrationFormScreen(std::optional<ScaleCalibration> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Terazi Kaydını Düzenle") : QStringLiteral("Yeni Terazi Kaydı"),
                         parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("scaleCalibrationForm"));
    // These members have to be filled before the widgets are built, as the date field, both combos
    // and the deadline label take their first state from them.
    if (m_existing) {
        m_date = m_existing->lastCalibrationDate;
        m_value = m_existing->validityValue;
        m_unit = m_existing->validityUnit;
    }

    m_brandModel = addTextField(QStringLiteral("Terazi Marka/Model"), QStringLiteral("marka-model"),
                                [](const QString& t) { return requiredField(t); });
    m_serialNo = addTextField(QStringLiteral("Sicil/Seri Numarası"), QStringLiteral("sicil-no"),
                              [](const QString& t) { return requiredField(t); });
    if (m_existing) {
        m_brandModel->setText(m_existing->brandModel);
        m_serialNo->setText(m_existing->serialNo);
    }

    m_dateField = new DateField(QStringLiteral("Son Kalibrasyon (Damga) Tarihi"),
                                m_date ? std::optional<QDate>(m_date->date()) : std::nullopt, this);
    m_dateField->setObjectName(QStringLiteral("son-kalibrasyon"));
    connect(m_dateField, &DateField::changed, this, &ScaleCalibrationFormScreen::setLastCalibrationDate);
    addField(m_dateField);

    auto* pair = new QWidget(this);
    auto* pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(12);
    pairLayout->addWidget(officeCaptionedCombo(QStringLiteral("Geçerlilik Süresi"), QStringLiteral("gecerlilik-suresi"),
                                               &m_valueBox, pair),
                          1);
    pairLayout->addWidget(officeCaptionedCombo(QStringLiteral("Birim"), QStringLiteral("birim"), &m_unitBox, pair), 1);
    addField(pair);
    // The order matters: index 0 means months and index 1 years, here, in the activated handler
    // and in setUnit.
    m_unitBox->addItem(QStringLiteral("Ay"), QStringLiteral("ay"));
    m_unitBox->addItem(QStringLiteral("Yıl"), QStringLiteral("yil"));
    m_unitBox->setCurrentIndex(m_unit == CalibrationValidityUnit::ay ? 0 : 1);
    rebuildValues();
    // Takes the number from the item's data, not from its position: normally index 0 holds 1, but
    // an extra stored entry below 1 shifts the list by one. The activated signal comes only from
    // the user's choice, so filling the list in code does not run this.
    connect(m_valueBox, &QComboBox::activated, this, [this](int index) {
        m_value = m_valueBox->itemData(index).toInt();
        updateDeadline();
    });
    connect(m_unitBox, &QComboBox::activated, this,
            [this](int index) { setUnit(index == 0 ? CalibrationValidityUnit::ay : CalibrationValidityUnit::yil); });

    const ColorScheme& s = AppTheme::current().scheme;
    m_deadline = textLabel(QString(), 14, this);
    m_deadline->setObjectName(QStringLiteral("sonraki-kalibrasyon"));
    TextScale::setFont(m_deadline, 14, QFont::DemiBold);
    m_deadline->setStyleSheet(QStringLiteral("QLabel#sonraki-kalibrasyon { background: %1; color: %2;"
                                             " border-radius: 10px; padding: 10px 12px; }")
                                  .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    addField(m_deadline);
    updateDeadline();

    addField(officeFormHeading(QStringLiteral("Damga Beyannamesi / Yasal Evrak"), this));
    m_attachment = new AttachmentPickerField(QStringLiteral("PDF/Görsel Yükle"),
                                             m_existing ? m_existing->attachment : RecordAttachment{}, false, this);
    m_attachment->setObjectName(QStringLiteral("ek"));
    addField(m_attachment);
    // A new record has no reminder yet, so the toggle starts with an empty list.
    m_dashboard = new DashboardVisibilityToggle(m_existing ? QStringList{m_existing->reminderId()} : QStringList{},
                                                this);
    addField(m_dashboard);

    // saveRecord dereferences m_date without testing it, so a save depends on this check having
    // passed.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_date)
            return QStringLiteral("Lütfen son kalibrasyon tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

// Refills the value list for the current unit and selects m_value by its data. With years and a
// stored 18 the entries are 1 to 10 followed by 18; with a stored 0 they are 0, then 1 to 10.
// Signals are blocked because clearing and filling move the current index.
void ScaleCalibrationFormScreen::rebuildValues()
{
    const QSignalBlocker block(m_valueBox);
    m_valueBox->clear();
    const int largest = largestValue(m_unit);
    // A stored value the list does not hold stays as one more entry, so that
    // opening and saving the form keeps it.
    if (m_value < 1)
        m_valueBox->addItem(QString::number(m_value), m_value);
    for (int v = 1; v <= largest; ++v)
        m_valueBox->addItem(QString::number(v), v);
    if (m_value > largest)
        m_valueBox->addItem(QString::number(m_value), m_value);
    m_valueBox->setCurrentIndex(m_valueBox->findData(m_value));
}

// Switches the unit without converting the value: 6 months becomes 6 years, while 18 months
// exceeds the limit of 10 and falls back to 1.
void ScaleCalibrationFormScreen::setUnit(CalibrationValidityUnit unit)
{
    m_unit = unit;
    {
        const QSignalBlocker block(m_unitBox);
        m_unitBox->setCurrentIndex(unit == CalibrationValidityUnit::ay ? 0 : 1);
    }
    if (m_value > largestValue(unit))
        m_value = 1;
    // Needs the new m_unit and the corrected m_value; with the old value still set, the list would
    // gain it as an extra entry.
    rebuildValues();
    updateDeadline();
}

// Reached from the date field's own signal as well as by direct calls. The comparison updates the
// field only when it shows another day, so a change coming from the field is not written back to
// it.
void ScaleCalibrationFormScreen::setLastCalibrationDate(const QDate& day)
{
    m_date = office::dayStart(day);
    if (m_dateField->value() != day)
        m_dateField->setValue(day);
    updateDeadline();
}

// Fills a temporary record with just the three inputs and asks it for nextDeadline(), so the
// preview follows the same rule as the list row. Without a date the label is hidden.
void ScaleCalibrationFormScreen::updateDeadline()
{
    m_deadline->setVisible(m_date.has_value());
    if (!m_date)
        return;
    ScaleCalibration probe;
    probe.lastCalibrationDate = *m_date;
    probe.validityValue = m_value;
    probe.validityUnit = m_unit;
    m_deadline->setText(QStringLiteral("Sonraki yasal kalibrasyon süresi: ") + formatDateLong(probe.nextDeadline()));
}

QCoro::Task<> ScaleCalibrationFormScreen::saveRecord()
{
    const RecordAttachment attachment = m_attachment->value();
    const ScaleCalibrationRepository repository;
    ScaleCalibration record;
    if (!m_existing) {
        NewScaleCalibration input;
        input.brandModel = m_brandModel->text();
        input.serialNo = m_serialNo->text();
        input.lastCalibrationDate = *m_date;
        input.validityValue = m_value;
        input.validityUnit = m_unit;
        input.attachment = attachment;
        record = repository.add(input);
    } else {
        // Starting from a copy keeps the id and whatever else the form does not edit.
        record = *m_existing;
        record.brandModel = m_brandModel->text().trimmed();
        record.serialNo = m_serialNo->text().trimmed();
        record.lastCalibrationDate = *m_date;
        record.validityValue = m_value;
        record.validityUnit = m_unit;
        record.attachment = attachment;
        repository.update(record);
    }
    // From here on the record is stored: a retry edits it rather than adding another.
    m_existing = record;
    // Comes after the write because a new record's reminder id is taken from the record that add()
    // returns.
    applyDashboardVisibility({record.reminderId()}, m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
