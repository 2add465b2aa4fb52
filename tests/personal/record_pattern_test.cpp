// The record pattern's helpers: the locked-box rule, the named types, the
// deadline status, the required field, the dashboard-hidden set and the
// payment reminder days.
#include "locked_box.h"

#include "core/app_errors.h"
#include "core/tr_date.h"
#include "personal/dashboard_visibility_repository.h"
#include "personal/deadline_status.h"
#include "personal/named_type.h"
#include "personal/named_type_seed.h"
#include "personal/payment_settings_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"
#include "personal/required_field.h"
#include "personal/special_tracking_type_repository.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// The afternoon hour matters: a deadline calculated from elapsed hours instead of calendar days
// would give different counts in the status test.
const QDateTime kPatternNow(QDate(2026, 3, 10), QTime(15, 30));

class RecordPatternTest : public ::testing::Test {
protected:
    // The clock is pinned before each test, so creation times that the code fills in can be
    // compared exactly.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(kPatternNow);
    }
    // Locked-box placeholders are dropped before the store closes, so that a box locked by one
    // test does not stay locked for the next.
    void TearDown() override
    {
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
};

// Keeps the order of its input, so comparing the result with a list checks the sorting as well as
// the content.
QStringList names(const std::vector<NamedType>& types)
{
    QStringList out;
    for (const NamedType& t : types)
        out << t.name;
    return out;
}

} // namespace

TEST_F(RecordPatternTest, ALockedBoxReadsEmptyAndRefusesEveryWriteAndAClosedBoxRaises)
{
    // Built while the box is still closed and used again after it is opened below: the wrapper
    // looks its box up by name on every call and holds no handle of its own.
    const RecordBox tracking(kSpecialTrackingTypesBox);
    // A box that was never opened is a programming error and raises even on reading. A locked box
    // is an expected state, and there reading just yields nothing.
    EXPECT_THROW(tracking.decodeAll<NamedType>(NamedType::fromMap), StorageError);
    EXPECT_THROW(tracking.put(QStringLiteral("a"), Record::object()), StorageError);

    test::openWithLockedBox(kSpecialTrackingTypesBox);
    EXPECT_TRUE(tracking.isLocked());
    EXPECT_TRUE(tracking.decodeAll<NamedType>(NamedType::fromMap).empty());
    EXPECT_FALSE(tracking.get(QStringLiteral("a")).has_value());
    // Demands both the exception type and the exact text, since the message is what the user gets
    // to read. An action that returns normally is recorded as a failure and the test goes on.
    const auto write = [&](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "the write was not refused";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli."));
        }
    };
    const SpecialTrackingTypeRepository repository;
    write([&] { repository.add(QStringLiteral("Genel")); });
    // Removing an id that does not exist is refused as well. The lock is checked regardless of
    // whether there would be anything to delete.
    write([&] { repository.remove(QStringLiteral("yok")); });
    EXPECT_TRUE(BoxStore::box(kSpecialTrackingTypesBox)->isEmpty());

    // The start-up seeds skip the placeholder instead of failing.
    EXPECT_NO_THROW(test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty()));
    EXPECT_TRUE(repository.all().empty());
    EXPECT_TRUE(BoxStore::box(kSpecialTrackingTypesBox)->isEmpty());
}

TEST_F(RecordPatternTest, TrackingTypesAreSeededIntoAnEmptyBoxOnlyAndSortedByLowerCasedName)
{
    auto box = BoxStore::openBox(kSpecialTrackingTypesBox);
    const SpecialTrackingTypeRepository repository;
    test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty());
    const auto seeded = repository.all();
    EXPECT_EQ(names(seeded), (QStringList{QStringLiteral("Genel"), QStringLiteral("İlaç")}));
    // The creation time comes from the pinned clock, and the next line shows that each type is
    // stored under its own id in its toMap() form.
    EXPECT_EQ(seeded[0].createdAt, kPatternNow);
    EXPECT_EQ(box->get(seeded[0].id), seeded[0].toMap());

    // The name is trimmed before it is stored, including the line break, and the returned value
    // already carries the trimmed form.
    const NamedType added = repository.add(QStringLiteral("  aspirin \n"));
    EXPECT_EQ(added.name, QStringLiteral("aspirin"));
    // The box now holds three types, so this second seeding must add nothing. The list that
    // follows also fixes the sort rule: "aspirin" comes before "Genel" only when case is ignored,
    // because a plain comparison puts capitals first.
    test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(names(repository.all()),
              (QStringList{QStringLiteral("aspirin"), QStringLiteral("Genel"), QStringLiteral("İlaç")}));

    NamedType renamed = added;
    renamed.name = QStringLiteral("Zeytin");
    repository.update(renamed);
    EXPECT_EQ(repository.byId(added.id), renamed);
    // A missing id and an unknown id both give an empty result instead of an error, so callers can
    // pass on an optional reference unchecked.
    EXPECT_FALSE(repository.byId(std::nullopt).has_value());
    EXPECT_FALSE(repository.byId(QStringLiteral("yok")).has_value());

    // Every type deleted: the next start seeds the two again.
    for (const NamedType& t : repository.all())
        repository.remove(t.id);
    // Seeding depends only on the box being empty. No flag remembers an earlier run, so a user who
    // deletes every type gets the defaults back.
    test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty());
    EXPECT_EQ(names(repository.all()), (QStringList{QStringLiteral("Genel"), QStringLiteral("İlaç")}));
}

TEST_F(RecordPatternTest, NamedTypesReadLenientlyAndSkipRecordsWithoutATextId)
{
    auto box = BoxStore::openBox(QStringLiteral("be_vehicle_types"));
    // Four records, from usable to unusable: "a" has only an id and is kept with defaults, "b" is
    // complete, "c" has a number as its id, and "d" is not a map at all. The last two are skipped.
    box->put(QStringLiteral("a"), Record{{"id", "a"}});
    box->put(QStringLiteral("b"), Record{{"id", "b"}, {"name", "Kurye"}, {"createdAt", "2025-01-02T08:00:00.000"}});
    box->put(QStringLiteral("c"), Record{{"id", 7}, {"name", "Sayı"}});
    box->put(QStringLiteral("d"), Record("metin"));
    const auto all = NamedTypeRepository(QStringLiteral("be_vehicle_types")).all();
    // Fatal because the lines below index into the list. The empty name of "a" sorts before
    // "Kurye", which fixes the two positions.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, QString());
    EXPECT_EQ(all[0].createdAt, kPatternNow);
    EXPECT_EQ(all[1].createdAt, QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    // The skipped records "c" and "d" are counted under the box name, so the loss leaves a trace.
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("be_vehicle_types")), 2);

    // The vehicle types' seed goes through the same repository.
    box->clear();
    // The box was cleared first because seeding leaves a box with records alone.
    seedNamedTypesIfEmpty(QStringLiteral("be_vehicle_types"),
                          {QStringLiteral("Kurye Aracı"), QStringLiteral("Şahsi Araç")});
    EXPECT_EQ(box->length(), 2);
}

TEST_F(RecordPatternTest, DeadlineStatusColoursByTheLimits)
{
    struct Case {
        int days;
        QColor color;
        QString text;
    };
    // The cases sit on both sides of each limit: 7 is still red and 8 orange, 30 is still orange
    // and 31 green. Today and every past day are red whatever the limits are.
    const Case cases[] = {
        {-1, kDeadlineRed, QStringLiteral("Süresi geçti (1 gün önce)")},
        {-12, kDeadlineRed, QStringLiteral("Süresi geçti (12 gün önce)")},
        {0, kDeadlineRed, QStringLiteral("Bugün")},
        {1, kDeadlineRed, QStringLiteral("1 gün kaldı")},
        {7, kDeadlineRed, QStringLiteral("7 gün kaldı")},
        {8, kDeadlineOrange, QStringLiteral("8 gün kaldı")},
        {30, kDeadlineOrange, QStringLiteral("30 gün kaldı")},
        {31, kDeadlineGreen, QStringLiteral("31 gün kaldı")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        // Late in the evening of the day: only calendar days count.
        const QDateTime date(kPatternNow.date().addDays(c.days), QTime(23, 59));
        EXPECT_EQ(deadlineStatus(date, 30, 7), (DeadlineStatus{c.color, c.text}));
    }
    // The cases above compare against these constants and would still pass if a shade changed, so
    // the values themselves are pinned here.
    EXPECT_EQ(kDeadlineRed, QColor(QStringLiteral("#E53935")));
    EXPECT_EQ(kDeadlineOrange, QColor(QStringLiteral("#FB8C00")));
    EXPECT_EQ(kDeadlineGreen, QColor(QStringLiteral("#43A047")));
}

TEST_F(RecordPatternTest, RequiredFieldRejectsAbsentEmptyAndBlankText)
{
    const QString message = QStringLiteral("Zorunlu alan");
    EXPECT_EQ(requiredField(std::nullopt), message);
    EXPECT_EQ(requiredField(QString()), message);
    EXPECT_EQ(requiredField(QStringLiteral(" \t\n ")), message);
    // An empty optional means the field is valid. Blanks around real text do not matter, since
    // only text that is blank throughout is rejected.
    EXPECT_EQ(requiredField(QStringLiteral("  a  ")), std::nullopt);
}

TEST_F(RecordPatternTest, DashboardVisibilityHidesAndUnhidesByKeyOnly)
{
    auto box = BoxStore::openBox(kDashboardHiddenRemindersBox);
    const DashboardVisibilityRepository repository;
    const QStringList ids{QStringLiteral("arac_1_muayene"), QStringLiteral("arac_1_trafik"),
                          QStringLiteral("arac_1_kasko")};
    // Presence of the key is what hides a reminder, so even a stored false counts as hidden.
    box->put(QStringLiteral("arac_1_trafik"), Record(false)); // the value is not read
    EXPECT_TRUE(repository.isHidden(QStringLiteral("arac_1_trafik")));
    EXPECT_FALSE(repository.isHidden(QStringLiteral("arac_1_muayene")));

    // The flag means visible, so false hides. Hiding writes true under every id and also
    // overwrites the false planted above; showing deletes the keys again.
    applyDashboardVisibility(ids, false);
    for (const QString& id : ids)
        EXPECT_EQ(box->get(id), Record(true));
    applyDashboardVisibility(ids, true);
    EXPECT_TRUE(box->isEmpty());

    // Unhiding ids that are not there writes nothing.
    const int before = box->deletedEntries();
    applyDashboardVisibility({QStringLiteral("randevu_x")}, true);
    EXPECT_EQ(box->deletedEntries(), before);
}

TEST_F(RecordPatternTest, PaymentReminderDaysKeepTheIntegersLargestFirstOrTheDefault)
{
    auto settings = BoxStore::openBox(kSettingsBox);
    const PaymentSettingsRepository repository;
    const std::vector<int> fallback{3, 2, 1, 0};
    EXPECT_EQ(repository.reminderDays(), fallback); // missing
    // Entries that are not integers are dropped one by one, so {1, "x", 5} becomes {5, 1}. Only
    // when nothing is left does the default apply. Zero is a valid day and is kept.
    const std::pair<Record, std::vector<int>> cases[] = {
        {Record::array(), fallback},
        {Record("3,2"), fallback},
        {Record::array({"x", 2.5, nullptr}), fallback},
        {Record::array({1, "x", 5}), {5, 1}},
        {Record::array({0, 7, 3}), {7, 3, 0}},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.dump());
        settings->put(QStringLiteral("payment_reminder_days"), stored);
        EXPECT_EQ(repository.reminderDays(), expected);
    }
    // An empty list is stored as such but reads back as the default, so it cannot be used to turn
    // all reminders off.
    repository.setReminderDays({});
    EXPECT_EQ(settings->get(QStringLiteral("payment_reminder_days")), Record::array());
    EXPECT_EQ(repository.reminderDays(), fallback);
}
