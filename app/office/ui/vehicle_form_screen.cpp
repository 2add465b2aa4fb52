/*
 * Edits one vehicle: plate, type, inspection, traffic insurance, optional kasko, current value and
 * dashboard visibility. The constructor builds the fields, fills them from an existing vehicle and
 * registers the checks and the save with the scaffold. The chosen dates live in members beside
 * their date fields, and the setters keep the two in step. The kasko switch and the amount texts
 * decide through updateVisibility what is shown, and saveRecord applies the same conditions to
 * what it stores. The type box mirrors m_types by index, so both are refilled together in
 * loadVehicleTypes.
 */
#include "office/ui/vehicle_form_screen.h"

#include "core/background_tasks.h"
#include "office/office_record_fields.h"
#include "office/ui/office_form_parts.h"
#include "office/ui/vehicle_type_list_screen.h"
#include "office/vehicle_type_repository.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/required_field.h"
#include "personal/ui/dashboard_visibility_toggle.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/check_row.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/toggle_switch.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace rudo {
namespace {

// Drops the time of day, since the date fields work in whole days; no stored date gives an empty
// field.
std::optional<QDate> vehicleDayOf(const std::optional<QDateTime>& t)
{
    return t ? std::optional<QDate>(t->date()) : std::nullopt;
}

// checkRow creates the check box and returns it through box, so the initial state can be set only
// after that call.
QWidget* includeRow(const QString& text, const QString& key, bool checked, QCheckBox** box, QWidget* parent)
{
    QWidget* row = checkRow(text, key, box, parent);
    (*box)->setChecked(checked);
    return row;
}

DateField* dateField(const QString& label, const QString& key, const std::optional<QDateTime>& value, QWidget* parent)
{
    auto* field = new DateField(label, vehicleDayOf(value), parent);
    field->setObjectName(key);
    return field;
}

} // namespace

VehicleFormScreen::VehicleFormScreen(std::optional<Vehicle> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("Aracı Düzenle") : QStringLiteral("Yeni Araç Kaydı"), parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("vehicleForm"));
    const ColorScheme& s = AppTheme::current().scheme;
    // Must come before the fields are built: the date fields and the kasko switch below take their
    // starting state from these members.
    if (m_existing) {
        m_inspectionEnd = m_existing->inspectionEnd;
        m_trafficEnd = m_existing->trafficInsuranceEnd;
        m_kaskoEnd = m_existing->kaskoEnd;
    }

    m_plate = addTextField(QStringLiteral("Plaka"), QStringLiteral("plaka"),
                           [](const QString& t) { return requiredField(t); });
    // Typed in capitals, as plates are written.
    connect(m_plate, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for typing but not for setText, so writing the capitals back does not
        // call this handler again.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end. Restoring it lets a letter be inserted in the
        // middle: typing "b" after the "A" in "34 AC" gives "34 ABC" with the cursor still before
        // the "C".
        const int cursor = m_plate->cursorPosition();
        m_plate->setText(upper);
        m_plate->setCursorPosition(cursor);
    });

    QWidget* typeField = officeCaptionedCombo(QStringLiteral("Araç Türü"), QStringLiteral("arac-turu"), &m_typeBox,
                                              this);
    // Sizes the box for about 8 characters and not for its longest entry, so a long type name
    // cannot widen the form; the open list cuts such names off at the right.
    m_typeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_typeBox->setMinimumContentsLength(8);
    m_typeBox->view()->setTextElideMode(Qt::ElideRight);
    // Fails when the box has no current entry, which is the case while there are no vehicle types
    // to choose from.
    addField(typeField, [this]() -> std::optional<QString> {
        if (!selectedType())
            return QStringLiteral("Araç türü seçin");
        return std::nullopt;
    });

    m_addType = new QPushButton(QStringLiteral("Yeni Araç Türü Ekle"), this);
    m_addType->setObjectName(QStringLiteral("yeni-arac-turu"));
    m_addType->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.primary, 20));
    m_addType->setFlat(true);
    m_addType->setCursor(Qt::PointingHandCursor);
    m_addType->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 4px; text-align: left; }")
            .arg(rgb(s.primary)));
    TextScale::setFont(m_addType, 14, QFont::Medium);
    auto* addTypeRow = new QWidget(this);
    auto* addTypeLayout = new QHBoxLayout(addTypeRow);
    addTypeLayout->setContentsMargins(0, 0, 0, 0);
    addTypeLayout->addWidget(m_addType);
    addTypeLayout->addStretch(1);
    addField(addTypeRow);
    // The click starts a coroutine that outlives this handler, as it waits for the type screen to
    // be left.
    connect(m_addType, &QPushButton::clicked, this,
            [this] { startDetached(addVehicleType(), QStringLiteral("Arac.yeniTur")); });

    m_inspectionField = dateField(QStringLiteral("Araç Muayene Bitiş Tarihi"), QStringLiteral("muayene-bitis"),
                                  m_inspectionEnd, this);
    connect(m_inspectionField, &DateField::changed, this, &VehicleFormScreen::setInspectionEnd);
    addField(m_inspectionField);

    m_inspectionAmount = addTextField(QStringLiteral("Muayene Ücreti (TL) — opsiyonel"),
                                      QStringLiteral("muayene-ucreti"));
    makeOfficeMoneyField(m_inspectionAmount);
    addField(includeRow(QStringLiteral("Muayene ücretini genel hesaba dahil et"), QStringLiteral("muayene-dahil"),
                        m_existing && m_existing->includeInspectionInTotal, &m_includeInspection, this));

    m_trafficField = dateField(QStringLiteral("Trafik Sigortası Bitiş Tarihi"), QStringLiteral("trafik-bitis"),
                               m_trafficEnd, this);
    connect(m_trafficField, &DateField::changed, this, &VehicleFormScreen::setTrafficInsuranceEnd);
    addField(m_trafficField);

    addField(officeSwitchRow(QStringLiteral("Kasko var"), {}, QStringLiteral("kasko-anahtari"), &m_kaskoSwitch, this));
    // The switch has no stored flag of its own: a stored kasko end date means it is on, and
    // saveRecord clears that date when it is off.
    m_kaskoSwitch->setChecked(m_kaskoEnd.has_value());
    connect(m_kaskoSwitch, &ToggleSwitch::clicked, this, &VehicleFormScreen::setKasko);

    m_kaskoField = dateField(QStringLiteral("Kasko Bitiş Tarihi"), QStringLiteral("kasko-bitis"), m_kaskoEnd, this);
    connect(m_kaskoField, &DateField::changed, this, &VehicleFormScreen::setKaskoEnd);
    addField(m_kaskoField);
    m_kaskoAmount = addTextField(QStringLiteral("Kasko Ücreti (TL) — opsiyonel"), QStringLiteral("kasko-ucreti"));
    makeOfficeMoneyField(m_kaskoAmount);
    addField(includeRow(QStringLiteral("Kasko ücretini genel hesaba dahil et"), QStringLiteral("kasko-dahil"),
                        m_existing && m_existing->includeKaskoInTotal, &m_includeKasko, this));

    m_currentValue = addTextField(QStringLiteral("Aracın bugünkü değeri (opsiyonel)"),
                                  QStringLiteral("arac-guncel-deger"));
    makeOfficeMoneyField(m_currentValue, QStringLiteral("TL"));
    auto* valueHelp = textLabel(QStringLiteral("Girilirse Hayat Durumu varlık tablosuna eklenir"), 12, this,
                                QStringLiteral("muted"));
    valueHelp->setContentsMargins(12, 0, 0, 0);
    // Added to the layout of the field's own wrapper, so the hint sits directly under the input
    // instead of becoming a separate form row.
    m_currentValue->parentWidget()->layout()->addWidget(valueHelp);

    m_hgsOgs = addTextField(QStringLiteral("HGS/OGS Bilgisi (opsiyonel)"), QStringLiteral("hgs-ogs"));
    m_hgsOgs->setPlaceholderText(QStringLiteral("Örn. bakiye, etiket no"));

    // A new vehicle has no reminder ids yet, so the toggle starts from an empty list; saveRecord
    // applies its state with the ids of the stored vehicle.
    m_dashboard = new DashboardVisibilityToggle(m_existing ? m_existing->reminderIds() : QStringList{}, this);
    addField(m_dashboard);

    // Filled before the textChanged connections below, so loading does not run updateVisibility
    // for each amount. The explicit call after them sets the first state for new and existing
    // vehicles alike, and needs the fields it touches to exist already.
    if (m_existing) {
        m_plate->setText(m_existing->plate);
        m_hgsOgs->setText(m_existing->hgsOgsInfo.value_or(QString()));
        m_inspectionAmount->setText(officeMoneyText(m_existing->inspectionAmount));
        m_currentValue->setText(officeMoneyText(m_existing->currentValue));
        m_kaskoAmount->setText(officeMoneyText(m_existing->kaskoAmount));
    }
    connect(m_inspectionAmount, &QLineEdit::textChanged, this, &VehicleFormScreen::updateVisibility);
    connect(m_kaskoAmount, &QLineEdit::textChanged, this, &VehicleFormScreen::updateVisibility);
    updateVisibility();
    loadVehicleTypes(m_existing ? m_existing->vehicleTypeId : std::nullopt);

    // Covers the dates, which live in members and not in text inputs. The kasko date is required
    // only while the switch is on; saveRecord relies on the other two being present.
    setPrecheck([this]() -> std::optional<QString> {
        if (!m_inspectionEnd || !m_trafficEnd)
            return QStringLiteral("Lütfen muayene ve trafik sigortası bitiş tarihlerini seçin.");
        if (m_kaskoSwitch->isChecked() && !m_kaskoEnd)
            return QStringLiteral("Lütfen kasko bitiş tarihini seçin.");
        return std::nullopt;
    });
    setOnSave([this] { return saveRecord(); });
}

std::optional<VehicleType> VehicleFormScreen::selectedType() const
{
    // An index of -1 means nothing is selected. The upper bound guards the lookup, as the box and
    // m_types are two separate lists matched by position.
    const int i = m_typeBox->currentIndex();
    if (i < 0 || i >= int(m_types.size()))
        return std::nullopt;
    return m_types[i];
}

void VehicleFormScreen::setInspectionEnd(const QDate& day)
{
    // The member is what gets saved, so it is updated in any case. The field is written only when
    // it shows another day, which lets this method serve both the field's own signal and direct
    // calls.
    m_inspectionEnd = office::dayStart(day);
    if (m_inspectionField->value() != day)
        m_inspectionField->setValue(day);
}

void VehicleFormScreen::setTrafficInsuranceEnd(const QDate& day)
{
    m_trafficEnd = office::dayStart(day);
    if (m_trafficField->value() != day)
        m_trafficField->setValue(day);
}

void VehicleFormScreen::setKaskoEnd(const QDate& day)
{
    // Does not touch the switch: a date set while kasko is off is remembered but not stored until
    // the switch is turned on.
    m_kaskoEnd = office::dayStart(day);
    if (m_kaskoField->value() != day)
        m_kaskoField->setValue(day);
}

void VehicleFormScreen::setKasko(bool on)
{
    // Also called from the switch's own click, when its state already matches; the comparison then
    // skips the write and just the visibility is refreshed.
    if (m_kaskoSwitch->isChecked() != on)
        m_kaskoSwitch->setChecked(on);
    updateVisibility();
}

void VehicleFormScreen::updateVisibility()
{
    // Hidden controls keep their values; the save stores only what is shown.
    const bool kasko = m_kaskoSwitch->isChecked();
    // Hides the whole row through the parent widget, since the check box is wrapped together with
    // its label. Including an amount in the total has no meaning without an amount.
    m_includeInspection->parentWidget()->setVisible(!m_inspectionAmount->text().isEmpty());
    m_kaskoField->setVisible(kasko);
    m_kaskoAmount->parentWidget()->setVisible(kasko);
    // Needs both conditions: an amount typed earlier stays in the hidden field, so its text alone
    // would bring this row back after kasko is switched off.
    m_includeKasko->parentWidget()->setVisible(kasko && !m_kaskoAmount->text().isEmpty());
}

void VehicleFormScreen::loadVehicleTypes(std::optional<QString> preferredId)
{
    // Without a wanted id the current choice is kept across the reload. It has to be read before
    // m_types is replaced, because selectedType looks it up there by index.
    if (!preferredId) {
        if (const std::optional<VehicleType> current = selectedType())
            preferredId = current->id;
    }
    try {
        m_types = VehicleTypeRepository().all();
    } catch (const std::exception&) {
        m_types.clear(); // without the box: no types to choose
    }
    // Clearing and refilling would otherwise report passing selections, as the first item added to
    // an empty box becomes current by itself.
    const QSignalBlocker block(m_typeBox);
    m_typeBox->clear();
    // The first type is the fallback when there is no preferred id or it is not in the list; -1
    // leaves an empty box without a selection.
    int selected = m_types.empty() ? -1 : 0;
    for (const VehicleType& t : m_types) {
        // count() is read before the item is added, so it equals the index that item will get.
        // With types A, B, C and B preferred, the count is 1 when B is reached, and index 1 is
        // selected at the end.
        if (preferredId && t.id == *preferredId)
            selected = m_typeBox->count();
        m_typeBox->addItem(t.name, t.id);
    }
    m_typeBox->setCurrentIndex(selected);
}

QCoro::Task<> VehicleFormScreen::addVehicleType()
{
    // The form may be destroyed while the type screen is open, so it is checked again after the
    // await before any member is used.
    QPointer<VehicleFormScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    QWidget* picker = new VehicleTypeListScreen(true);
    const QVariant result = co_await shell->push(picker);
    if (!self)
        co_return;
    // Leaving the type screen without a choice gives nothing here, and the box then keeps its
    // present entries and selection.
    const std::optional<VehicleType> picked = pickedNamedType(result);
    if (picked)
        self->loadVehicleTypes(picked->id);
}

QCoro::Task<> VehicleFormScreen::saveRecord()
{
    const bool kasko = m_kaskoSwitch->isChecked();
    // Turning kasko off drops its date and amount from the record, though the form keeps them:
    // switching it off and on again before saving loses nothing.
    const std::optional<QDateTime> kaskoEnd = kasko ? m_kaskoEnd : std::nullopt;
    const std::optional<double> inspectionAmount = officeMoneyValue(m_inspectionAmount);
    const std::optional<double> kaskoAmount = kasko ? officeMoneyValue(m_kaskoAmount) : std::nullopt;
    const std::optional<double> currentValue = officeMoneyValue(m_currentValue);
    // A flag counts only with its amount present.
    const bool includeInspection = inspectionAmount && m_includeInspection->isChecked();
    const bool includeKasko = kaskoAmount && m_includeKasko->isChecked();
    const std::optional<QString> hgsOgs = trimmedOrNone(m_hgsOgs->text());
    const std::optional<VehicleType> type = selectedType();
    // The fields a new and an edited vehicle take alike.
    const auto fill = [&](auto& target) {
        target.vehicleTypeId = type ? std::optional<QString>(type->id) : std::nullopt;
        target.vehicleType = type ? type->name : QString();
        // Dereferenced without a check here: the precheck set in the constructor refuses a save
        // while either date is missing.
        target.inspectionEnd = *m_inspectionEnd;
        target.trafficInsuranceEnd = *m_trafficEnd;
        target.kaskoEnd = kaskoEnd;
        target.inspectionAmount = inspectionAmount;
        target.kaskoAmount = kaskoAmount;
        target.currentValue = currentValue;
        target.includeInspectionInTotal = includeInspection;
        target.includeKaskoInTotal = includeKasko;
        target.hgsOgsInfo = hgsOgs;
    };
    const VehicleRepository repository;
    Vehicle vehicle;
    if (!m_existing) {
        NewVehicle input;
        input.plate = m_plate->text().trimmed();
        fill(input);
        vehicle = repository.add(input);
    } else {
        // Editing begins with a copy of the stored vehicle, so its identity and any field this
        // form does not show are carried into the update.
        vehicle = *m_existing;
        vehicle.plate = normalizedPlate(m_plate->text());
        fill(vehicle);
        repository.update(vehicle);
    }
    // From here on the vehicle is stored: a retry edits it rather than adding another.
    m_existing = vehicle;
    // Comes after the write because the reminder ids are taken from the stored vehicle, and a new
    // one is known only once add has returned it.
    applyDashboardVisibility(vehicle.reminderIds(), m_dashboard->showOnDashboard());
    co_return;
}

} // namespace rudo
