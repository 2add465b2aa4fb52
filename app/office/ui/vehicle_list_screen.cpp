/*
 * Turns stored vehicles into list cards and hands the scaffold the functions it works with.
 * Vehicles come from VehicleRepository and pass through vehicleRow, which needs no screen
 * instance. Adding and editing meet in openForm, which pushes the form onto the shell, while
 * deleting goes straight to the repository.
 */
#include "office/ui/vehicle_list_screen.h"

#include "office/office_boxes.h"
#include "office/ui/vehicle_form_screen.h"
#include "personal/deadline_status.h"
#include "widgets/app_shell.h"

namespace rudo {
namespace {

EntityListTexts vehicleListTexts()
{
    return {QStringLiteral("Araç Muayene ve Sigorta Takibi"), QStringLiteral("Henüz araç kaydı eklenmedi."),
            QStringLiteral("Yeni Araç Kaydı"), QStringLiteral("Plakaya veya araç türüne göre ara")};
}

// The same 30 and 7 go with each obligation, so equal dates get equal chips whichever box they
// stand in.
RecordRowDeadline deadlineBox(const QString& label, const QDateTime& date)
{
    return {label, RecordRowChip(deadlineStatus(date, 30, 7))};
}

} // namespace

RecordRow VehicleListScreen::vehicleRow(const Vehicle& vehicle)
{
    RecordRow row;
    // Built from the id, so the key survives a change of plate and two vehicles with one plate
    // stay apart.
    row.key = QStringLiteral("kayit-") + vehicle.id;
    row.glyph = QStringLiteral("directions_car_outlined");
    row.title = vehicle.plate;
    row.lines.push_back({vehicle.vehicleType, QColor()});
    row.deadlines.push_back(deadlineBox(QStringLiteral("Muayene"), vehicle.inspectionEnd));
    row.deadlines.push_back(deadlineBox(QStringLiteral("Trafik Sigortası"), vehicle.trafficInsuranceEnd));
    if (vehicle.kaskoEnd)
        row.deadlines.push_back(deadlineBox(QStringLiteral("Kasko"), *vehicle.kaskoEnd));
    return row;
}

VehicleListScreen::VehicleListScreen(QWidget* parent)
    : EntityListScaffold(
        vehicleListTexts(),
        [this] {
            // The base class is not constructed yet while this spec is built, so the lambdas may
            // capture the screen here but no member function may be called on it.
            EntityListSpec<Vehicle> spec;
            spec.boxes = {kVehiclesBox};
            spec.load = [] { return VehicleRepository().all(); };
            spec.row = &VehicleListScreen::vehicleRow;
            spec.searchText = [](const Vehicle& v) { return v.plate + QLatin1Char(' ') + v.vehicleType; };
            spec.label = [](const Vehicle& v) { return v.plate + QStringLiteral(" plakalı araç"); };
            spec.onAdd = [this] { return openForm(std::nullopt); };
            spec.onEdit = [this](Vehicle v) { return openForm(std::move(v)); };
            // The card itself reacts to no tap: a vehicle is edited through its menu.
            spec.onDelete = [](const Vehicle& v) { VehicleRepository().remove(v.id); };
            return spec;
        }(),
        parent)
{
    setObjectName(QStringLiteral("vehicleList"));
}

QCoro::Task<> VehicleListScreen::openForm(std::optional<Vehicle> existing)
{
    // Without a shell around the screen no form is created and the task simply ends.
    if (AppShell* shell = AppShell::of(this))
        co_await shell->push(new VehicleFormScreen(std::move(existing)));
}

} // namespace rudo
