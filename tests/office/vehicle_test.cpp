// The vehicle register: the stored form, plate rules and order, the counted
// fees, lenient and bad stored records, the default types and a locked box.
#include "../personal/locked_box.h"

#include "core/app_paths.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/vehicle.h"
#include "office/vehicle_type_repository.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The fixture stops the clock here, so createdAt and the fallback for a missing inspection date
// can be compared exactly.
const QDateTime kVehicleNow(QDate(2025, 4, 10), QTime(9, 0));

QDateTime vehicleDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The tests compare whole lists and totals, so they count on both boxes starting empty. Each test
// reads back through a new repository or straight from the box.
class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(kVehicleNow);
        BoxStore::openBox(kVehiclesBox);
        BoxStore::openBox(kVehicleTypesBox);
    }
    void TearDown() override
    {
        // An empty value replaces the fixed time, so that it does not carry over into a later
        // test.
        TrClock::setNow({});
        // The last test opens a box as a locked placeholder, which must be gone before the store
        // closes.
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    // Only the plate and two dates are filled. The optional fields stay unset, so a test sets just
    // the ones it is about.
    static NewVehicle newVehicle(const QString& plate)
    {
        NewVehicle n;
        n.plate = plate;
        n.inspectionEnd = vehicleDay(2025, 6, 1);
        n.trafficInsuranceEnd = vehicleDay(2025, 9, 1);
        return n;
    }
    // The order is the one all() gives, so a comparison with this list checks the sorting too.
    static QStringList plates()
    {
        QStringList out;
        for (const Vehicle& v : VehicleRepository().all())
            out << v.plate;
        return out;
    }
};

} // namespace

TEST_F(VehicleTest, AddNormalisesThePlateAndTheMapKeepsItsKeysInOrder)
{
    // The outer spaces go and the letters are upper-cased, while the inner spaces stay.
    NewVehicle n = newVehicle(QStringLiteral(" 34 abc 12 "));
    n.vehicleTypeId = QStringLiteral("t1");
    n.vehicleType = QStringLiteral("Kurye Aracı");
    n.kaskoEnd = vehicleDay(2025, 12, 31);
    n.inspectionAmount = 1234.5;
    n.includeInspectionInTotal = true;
    n.hgsOgsInfo = QStringLiteral("etiket 55");
    const Vehicle v = VehicleRepository().add(n);
    EXPECT_EQ(v.plate, QStringLiteral("34 ABC 12"));
    EXPECT_EQ(v.createdAt, kVehicleNow);
    // The plain mapping: a lower-case i becomes I, not the dotted capital.
    EXPECT_EQ(normalizedPlate(QStringLiteral("06 ijk 1")), QStringLiteral("06 IJK 1"));

    const Record map = v.toMap();
    // Walking the record gives its keys in stored order, which is not alphabetical: vehicleTypeId
    // comes before inspectionEnd. An added, dropped or moved key fails here.
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "plate", "vehicleTypeId", "vehicleType", "inspectionEnd",
                                              "trafficInsuranceEnd", "kaskoEnd", "inspectionAmount", "currentValue",
                                              "includeInspectionInTotal", "kaskoAmount", "includeKaskoInTotal",
                                              "hgsOgsInfo", "createdAt"}));
    EXPECT_EQ(map["inspectionEnd"], "2025-06-01T00:00:00.000");
    // An amount that was not entered is written as null and its key stays, so the list above holds
    // for a vehicle without these fees as well.
    EXPECT_TRUE(map["currentValue"].is_null());
    EXPECT_TRUE(map["kaskoAmount"].is_null());
    // Reading the map and writing it again must lose nothing, and the box must hold the same
    // record that add() returned.
    EXPECT_EQ(Vehicle::fromMap(map).toMap(), map);
    EXPECT_EQ(BoxStore::openBox(kVehiclesBox)->get(v.id), map);

    // The ids are made from the vehicle's id alone, one for each of the three dates, in the order
    // inspection, traffic insurance, kasko.
    EXPECT_EQ(v.reminderIds(), (QStringList{QStringLiteral("arac_") + v.id + QStringLiteral("_muayene"),
                                            QStringLiteral("arac_") + v.id + QStringLiteral("_trafik"),
                                            QStringLiteral("arac_") + v.id + QStringLiteral("_kasko")}));
}

TEST_F(VehicleTest, PlatesListInCodeUnitOrderOfTheirLowerCasedForm)
{
    const VehicleRepository repository;
    // They are added out of order on purpose. "34 AB 5" comes before "34 ABC 12" because the sixth
    // character decides: a space sorts before c. The numbers are not compared as numbers.
    for (const char* plate : {"34 ABC 12", "06 XY 1", "34 AB 5"})
        repository.add(newVehicle(QString::fromLatin1(plate)));
    EXPECT_EQ(plates(),
              (QStringList{QStringLiteral("06 XY 1"), QStringLiteral("34 AB 5"), QStringLiteral("34 ABC 12")}));
}

TEST_F(VehicleTest, OnlyCountedFeesWithAnAmountMakeTheTotal)
{
    const VehicleRepository repository;
    EXPECT_EQ(repository.totalIncludedAmount(), 0.0);
    struct Fees {
        std::optional<double> inspection;
        bool countInspection;
        std::optional<double> kasko;
        bool countKasko;
    };
    // Each row gives one vehicle its two fees and their flags; nullopt is a fee that was not
    // entered.
    const Fees vehicles[] = {
        {1000, true, 4000, true},
        {250.5, true, std::nullopt, true}, // a flag without a fee adds nothing
        {1500, false, 800, false},         // fees that are not counted
        {std::nullopt, true, std::nullopt, false},
    };
    int i = 0;
    for (const Fees& f : vehicles) {
        NewVehicle n = newVehicle(QStringLiteral("34 A %1").arg(++i));
        n.inspectionAmount = f.inspection;
        n.includeInspectionInTotal = f.countInspection;
        n.kaskoAmount = f.kasko;
        n.includeKaskoInTotal = f.countKasko;
        n.currentValue = 900000; // never part of the total
        repository.add(n);
    }
    // 1000 + 4000 from the first vehicle and 250.5 from the second make 5250.5. The third would
    // add 2300 if its flags were ignored.
    EXPECT_DOUBLE_EQ(repository.totalIncludedAmount(), 5250.5);
}

TEST_F(VehicleTest, BadStoredVehiclesAreSkippedAndCountedWhileLooseValuesRead)
{
    // The records go straight into the box, because the repository's typed fields could not
    // produce these wrong kinds.
    auto box = BoxStore::openBox(kVehiclesBox);
    // This record and the next three each have one fault that drops the whole record: a number as
    // plate, text as flag, text as amount, and a list in place of an object.
    box->put(QStringLiteral("num"), Record{{"id", "num"}, {"plate", 3412}});
    box->put(QStringLiteral("flag"), Record{{"id", "flag"}, {"plate", "06 B 2"}, {"includeKaskoInTotal", "evet"}});
    box->put(QStringLiteral("fee"), Record{{"id", "fee"}, {"plate", "06 B 3"}, {"inspectionAmount", "100"}});
    box->put(QStringLiteral("list"), Record::array({1, 2}));
    // Faults in dates are milder: this record has no inspection date and an unreadable kasko date,
    // yet it is kept.
    box->put(QStringLiteral("ok"), Record{{"id", "ok"},
                                          {"plate", "06 A 1"},
                                          {"kaskoEnd", "yarın"},
                                          {"trafficInsuranceEnd", "2025-08-01T00:00:00.000"},
                                          {"kaskoAmount", 7}});

    const std::vector<Vehicle> all = VehicleRepository().all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].plate, QStringLiteral("06 A 1"));
    EXPECT_EQ(all[0].inspectionEnd, kVehicleNow); // missing: now
    EXPECT_EQ(all[0].trafficInsuranceEnd, vehicleDay(2025, 8, 1));
    EXPECT_FALSE(all[0].kaskoEnd.has_value()); // not a date: no kasko
    EXPECT_EQ(all[0].kaskoAmount, 7.0);        // a whole number reads as an amount
    EXPECT_FALSE(all[0].vehicleTypeId.has_value());
    // Four, not five: the fallbacks used for "ok" do not count as corruption.
    EXPECT_EQ(CorruptRecords::counts().value(kVehiclesBox), 4);
}

TEST_F(VehicleTest, DefaultTypesGoOnlyIntoAnEmptyBox)
{
    test::runTask(VehicleTypeRepository::seedDefaultsIfEmpty());
    std::vector<VehicleType> types = VehicleTypeRepository().all();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, QStringLiteral("Kurye Aracı"));
    EXPECT_EQ(types[1].name, QStringLiteral("Şahsi Araç"));

    // Now the box holds one type of the user's own. A second seeding that ignored it would leave
    // three types instead of one.
    BoxStore::openBox(kVehicleTypesBox)->clear();
    VehicleTypeRepository().add(QStringLiteral(" Motosiklet "));
    test::runTask(VehicleTypeRepository::seedDefaultsIfEmpty());
    types = VehicleTypeRepository().all();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name, QStringLiteral("Motosiklet"));
}

TEST_F(VehicleTest, ALockedPlaceholderBoxReadsEmptyAndRefusesWrites)
{
    // The fixture has already opened this box normally, so it is closed before it is opened again
    // as locked.
    BoxStore::closeAll();
    test::openWithLockedBox(kVehiclesBox);
    EXPECT_TRUE(VehicleRepository().all().empty());
    try {
        VehicleRepository().add(newVehicle(QStringLiteral("34 A 1")));
        // Reached only when add() does not throw; without it a write that went through would pass
        // unnoticed.
        ADD_FAILURE() << "stored into a locked box";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), lockedRecordBoxMessage());
    }
}
