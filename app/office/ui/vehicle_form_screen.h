#pragma once
// "Yeni Araç Kaydı" / "Aracı Düzenle": plate, type (with "Yeni Araç Türü
// Ekle"), the inspection, traffic-insurance and kasko deadlines with the two
// fees and their "count in the general total" boxes, the present value, the
// HGS/OGS note and the dashboard switch over the vehicle's three reminders.
// Hidden parts keep their values until "Kaydet", which stores only what is
// shown: no kasko data with "Kasko var" off, a false flag without its fee.
#include "office/vehicle.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace rudo {

class DashboardVisibilityToggle;
class DateField;
class ToggleSwitch;

class VehicleFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit VehicleFormScreen(std::optional<Vehicle> existing = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* plateField() const { return m_plate; }
    QComboBox* typeBox() const { return m_typeBox; }
    QPushButton* addTypeButton() const { return m_addType; }
    DateField* inspectionField() const { return m_inspectionField; }
    QLineEdit* inspectionAmountField() const { return m_inspectionAmount; }
    QCheckBox* includeInspectionBox() const { return m_includeInspection; }
    DateField* trafficField() const { return m_trafficField; }
    ToggleSwitch* kaskoSwitch() const { return m_kaskoSwitch; }
    DateField* kaskoField() const { return m_kaskoField; }
    QLineEdit* kaskoAmountField() const { return m_kaskoAmount; }
    QCheckBox* includeKaskoBox() const { return m_includeKasko; }
    QLineEdit* currentValueField() const { return m_currentValue; }
    QLineEdit* hgsOgsField() const { return m_hgsOgs; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }

    // The types offered and the one selected.
    const std::vector<VehicleType>& vehicleTypes() const { return m_types; }
    std::optional<VehicleType> selectedType() const;

    // What picking each date does.
    void setInspectionEnd(const QDate& day);
    void setTrafficInsuranceEnd(const QDate& day);
    void setKaskoEnd(const QDate& day);
    // What turning "Kasko var" does.
    void setKasko(bool on);
    // Reads the types again and selects the one with the id (the one selected
    // now when none is given), else the first.
    void loadVehicleTypes(std::optional<QString> preferredId = std::nullopt);
    // What "Yeni Araç Türü Ekle" does: the type list in pick mode; a type it
    // returns is listed and selected.
    QCoro::Task<> addVehicleType();

private:
    void updateVisibility();
    QCoro::Task<> saveRecord();

    std::optional<Vehicle> m_existing;
    std::optional<QDateTime> m_inspectionEnd;
    std::optional<QDateTime> m_trafficEnd;
    std::optional<QDateTime> m_kaskoEnd;
    std::vector<VehicleType> m_types;
    QLineEdit* m_plate;
    QComboBox* m_typeBox = nullptr;
    QPushButton* m_addType;
    DateField* m_inspectionField;
    QLineEdit* m_inspectionAmount;
    QCheckBox* m_includeInspection;
    DateField* m_trafficField;
    ToggleSwitch* m_kaskoSwitch = nullptr;
    DateField* m_kaskoField;
    QLineEdit* m_kaskoAmount;
    QCheckBox* m_includeKasko;
    QLineEdit* m_currentValue;
    QLineEdit* m_hgsOgs;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
