/*
 * Converts vehicles to and from box records and stores, sorts and totals them. A new vehicle
 * passes from NewVehicle through add, which fills in id and creation time, into update and toMap;
 * reading goes back through fromMap. The repository keeps no list of its own, so all and the total
 * decode the box again at each call. The key names in toMap and fromMap must stay the same on both
 * sides.
 */
#include "office/vehicle.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"

#include <algorithm>

namespace rudo {

// For id "7" this gives "arac_7_muayene", "arac_7_trafik" and "arac_7_kasko". The ids follow from
// the vehicle id alone, so they can be rebuilt without reading the vehicle.
QStringList vehicleReminderIds(const QString& vehicleId)
{
    const QString base = QStringLiteral("arac_") + vehicleId;
    return {base + QStringLiteral("_muayene"), base + QStringLiteral("_trafik"), base + QStringLiteral("_kasko")};
}

// A fee needs both its flag and a value: inspection 1200 with the flag set and kasko 8000 without
// it give 1200, and a set flag with no fee adds nothing.
double Vehicle::includedAmount() const
{
    double sum = 0;
    if (includeInspectionInTotal && inspectionAmount)
        sum += *inspectionAmount;
    if (includeKaskoInTotal && kaskoAmount)
        sum += *kaskoAmount;
    return sum;
}

namespace {

// An absent value is written as an explicit null, so the key is present in the record either way.
Record numberOrNull(const std::optional<double>& value) { return value ? Record(*value) : Record(nullptr); }

Record vehicleDateOrNull(const std::optional<QDateTime>& value)
{
    return value ? Record(fields::isoText(*value).toStdString()) : Record(nullptr);
}

} // namespace

Record Vehicle::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["plate"] = plate.toStdString();
    map["vehicleTypeId"] = fields::textOrNull(vehicleTypeId);
    map["vehicleType"] = vehicleType.toStdString();
    map["inspectionEnd"] = fields::isoText(inspectionEnd).toStdString();
    map["trafficInsuranceEnd"] = fields::isoText(trafficInsuranceEnd).toStdString();
    map["kaskoEnd"] = vehicleDateOrNull(kaskoEnd);
    map["inspectionAmount"] = numberOrNull(inspectionAmount);
    map["currentValue"] = numberOrNull(currentValue);
    map["includeInspectionInTotal"] = includeInspectionInTotal;
    map["kaskoAmount"] = numberOrNull(kaskoAmount);
    map["includeKaskoInTotal"] = includeKaskoInTotal;
    map["hgsOgsInfo"] = fields::textOrNull(hgsOgsInfo);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

// The id is the one field without a fallback. A missing date is filled at the moment of reading,
// so two reads of such a record can differ until it is saved again.
Vehicle Vehicle::fromMap(const Record& map)
{
    Vehicle v;
    v.id = fields::requireText(map, "id");
    v.plate = fields::optText(map, "plate").value_or(QString());
    v.vehicleTypeId = fields::optText(map, "vehicleTypeId");
    v.vehicleType = fields::optText(map, "vehicleType").value_or(QString());
    v.inspectionEnd = office::optDate(map, "inspectionEnd").value_or(TrClock::now());
    v.trafficInsuranceEnd = office::optDate(map, "trafficInsuranceEnd").value_or(TrClock::now());
    v.kaskoEnd = office::optDate(map, "kaskoEnd");
    v.inspectionAmount = fields::optNumber(map, "inspectionAmount");
    v.currentValue = fields::optNumber(map, "currentValue");
    v.includeInspectionInTotal = fields::boolOr(map, "includeInspectionInTotal", false);
    v.kaskoAmount = fields::optNumber(map, "kaskoAmount");
    v.includeKaskoInTotal = fields::boolOr(map, "includeKaskoInTotal", false);
    v.hgsOgsInfo = fields::optText(map, "hgsOgsInfo");
    v.createdAt = office::optDate(map, "createdAt").value_or(TrClock::now());
    return v;
}

// Only the ends are trimmed: " 34 abc 12 " becomes "34 ABC 12", and the inner spaces stay, so
// "34ABC12" remains a different plate.
QString normalizedPlate(const QString& plate) { return plate.trimmed().toUpper(); }

VehicleRepository::VehicleRepository() : m_box(kVehiclesBox) {}

std::vector<Vehicle> VehicleRepository::all() const
{
    auto list = m_box.decodeAll<Vehicle>(Vehicle::fromMap);
    std::vector<std::pair<QString, Vehicle>> keyed;
    keyed.reserve(list.size());
    // The key is a string of its own, made before the pair takes over the vehicle. Each plate is
    // thus lower-cased once instead of at each comparison.
    for (Vehicle& v : list)
        keyed.emplace_back(v.plate.toLower(), std::move(v));
    // Stable, so vehicles whose plates differ only in case keep the order in which the box gave
    // them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& [key, v] : keyed)
        list.push_back(std::move(v));
    return list;
}

Vehicle VehicleRepository::add(const NewVehicle& input) const
{
    Vehicle v;
    v.id = newRecordId();
    v.plate = normalizedPlate(input.plate);
    v.vehicleTypeId = input.vehicleTypeId;
    v.vehicleType = input.vehicleType;
    v.inspectionEnd = input.inspectionEnd;
    v.trafficInsuranceEnd = input.trafficInsuranceEnd;
    v.kaskoEnd = input.kaskoEnd;
    v.inspectionAmount = input.inspectionAmount;
    v.kaskoAmount = input.kaskoAmount;
    v.currentValue = input.currentValue;
    v.includeInspectionInTotal = input.includeInspectionInTotal;
    v.includeKaskoInTotal = input.includeKaskoInTotal;
    v.hgsOgsInfo = input.hgsOgsInfo;
    v.createdAt = TrClock::now();
    update(v);
    return v;
}

// Stores the plate as it is given; normalizedPlate is applied in add, so a caller that edits a
// plate must normalise it first.
void VehicleRepository::update(const Vehicle& vehicle) const { m_box.put(vehicle.id, vehicle.toMap()); }

void VehicleRepository::remove(const QString& id) const { m_box.remove(id); }

double VehicleRepository::totalIncludedAmount() const
{
    double sum = 0;
    for (const Vehicle& v : all())
        sum += v.includedAmount();
    return sum;
}

} // namespace rudo
