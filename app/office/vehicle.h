#pragma once
// The vehicles of the pharmacy and its owner with their inspection, traffic
// insurance and optional kasko deadlines, fees and present value (box
// be_vehicles), and the vehicle types they point to (box be_vehicle_types).
#include "core/record.h"
#include "personal/named_type.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

// The vehicle types are named types ({id, name, createdAt}).
using VehicleType = NamedType;

// The reminder ids of a vehicle, in this order: "arac_" + id + "_muayene",
// "_trafik" and "_kasko" (the kasko id whether or not the vehicle has kasko).
QStringList vehicleReminderIds(const QString& vehicleId);

struct Vehicle {
    QString id;
    QString plate; // trimmed, upper case
    std::optional<QString> vehicleTypeId;
    QString vehicleType; // the type's name as it was when the vehicle was saved
    QDateTime inspectionEnd;
    QDateTime trafficInsuranceEnd;
    std::optional<QDateTime> kaskoEnd; // none: the vehicle has no kasko
    std::optional<double> inspectionAmount;
    std::optional<double> currentValue;
    bool includeInspectionInTotal = false;
    std::optional<double> kaskoAmount;
    bool includeKaskoInTotal = false;
    std::optional<QString> hgsOgsInfo;
    QDateTime createdAt;

    QStringList reminderIds() const { return vehicleReminderIds(id); }
    // The fees counted in the general total: each amount whose flag is set.
    double includedAmount() const;

    Record toMap() const;
    // "id" must be a text; a value of the wrong kind raises RecordTypeError.
    // Missing dates read as now; a "kaskoEnd" that is not a date reads as none.
    static Vehicle fromMap(const Record& map);
};

// The plate as stored: trimmed and upper-cased with the plain mapping ("i" gives "I").
QString normalizedPlate(const QString& plate);

struct NewVehicle {
    QString plate;
    std::optional<QString> vehicleTypeId;
    QString vehicleType;
    QDateTime inspectionEnd;
    QDateTime trafficInsuranceEnd;
    std::optional<QDateTime> kaskoEnd;
    std::optional<double> inspectionAmount;
    std::optional<double> kaskoAmount;
    std::optional<double> currentValue;
    bool includeInspectionInTotal = false;
    bool includeKaskoInTotal = false;
    std::optional<QString> hgsOgsInfo;
};

// Stateless; made freely. Writes follow RecordBox: StorageError for a locked
// or closed box and for a failed write.
class VehicleRepository {
public:
    VehicleRepository();
    // Every readable vehicle, ordered by the plate lower-cased with the plain
    // mapping, code unit by code unit.
    std::vector<Vehicle> all() const;
    // A new vehicle (plate normalised, new id, createdAt now), stored.
    Vehicle add(const NewVehicle& input) const;
    void update(const Vehicle& vehicle) const;
    void remove(const QString& id) const;
    // The sum of every vehicle's counted inspection fee and kasko premium.
    double totalIncludedAmount() const;

private:
    RecordBox m_box;
};

} // namespace rudo
