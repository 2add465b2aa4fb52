// The scale, extinguisher and official document registers: deadlines, the
// proposed expiry, the stored form, the list orders, bad stored records and
// the locked placeholder box.
#include "../personal/locked_box.h"
#include "staff_test_support.h"

#include "common/attachment_release.h"
#include "core/app_paths.h"
#include "core/record_fields.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "office/fire_extinguisher.h"
#include "office/office_boxes.h"
#include "office/official_document.h"
#include "office/scale_calibration.h"
#include "personal/personal_record_boxes.h"
#include "personal/record_box.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

using test::day;

// Checks three office registers, for scales, extinguishers and official documents, which share one
// pattern: a New... input goes through add into a box, and all() reads it back decoded and sorted.
// The fixture opens the three boxes and pins the clock to 10 April 2025 before each test, then
// undoes both. Tests of lenient reading write raw Record values straight into the boxes, since add
// takes typed input. The last tests replace a box with its locked placeholder and follow
// attachments through update and remove.
class OfficeRegistersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store has to be initialised before the boxes below can be opened in it.
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));
        // Opened up front so that the tests can call add and all() directly. A test that needs
        // another state, such as the locked one, has to close them first.
        for (const QString& name : {kScaleCalibrationsBox, kFireExtinguishersBox, kOfficialDocumentsBox})
            BoxStore::openBox(name);
    }
    void TearDown() override
    {
        // A null time drops the pinned day, so it does not carry over into tests of other fixtures
        // in the same run.
        TrClock::setNow({});
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
};

} // namespace

TEST_F(OfficeRegistersTest, ScaleDeadlinesClampToTheMonthAndDropTheTimeOfDay)
{
    struct Case {
        QDateTime last;
        int value;
        CalibrationValidityUnit unit;
        QDateTime deadline;
    };
    // Adding 1 month to 31 January 2025 would give 31 February, so the deadline falls back to the
    // 28th; 29 February 2024 plus 1 year does the same. The last case starts at 14:30 and must end
    // on the plain day, or a deadline would depend on the hour of the calibration.
    const Case cases[] = {
        {day(2025, 1, 31), 1, CalibrationValidityUnit::ay, day(2025, 2, 28)},
        {day(2024, 2, 29), 1, CalibrationValidityUnit::yil, day(2025, 2, 28)},
        {day(2024, 3, 15), 2, CalibrationValidityUnit::yil, day(2026, 3, 15)},
        {QDateTime(QDate(2024, 5, 10), QTime(14, 30)), 6, CalibrationValidityUnit::ay, day(2024, 11, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last.toString(Qt::ISODate).toStdString());
        // Built by hand and not stored: the deadline is worked out from these three fields, so no
        // box is involved.
        ScaleCalibration s;
        s.lastCalibrationDate = c.last;
        s.validityValue = c.value;
        s.validityUnit = c.unit;
        EXPECT_EQ(s.nextDeadline(), c.deadline);
    }
}

TEST_F(OfficeRegistersTest, TheProposedExpiryIsAYearLaterWith29FebruaryRunningIntoMarch)
{
    EXPECT_EQ(proposedExtinguisherExpiry(QDate(2025, 3, 12)), day(2026, 3, 12));
    // Differs from the scale rule on purpose of the test: 29 February 2024 plus a year runs on to
    // 1 March 2025 here, where a scale deadline stops at 28 February. Sharing one date helper
    // between the two would break one of them.
    EXPECT_EQ(proposedExtinguisherExpiry(QDate(2024, 2, 29)), day(2025, 3, 1));
}

TEST_F(OfficeRegistersTest, RecordsKeepTheirKeysInOrderAndReadBackUnchanged)
{
    NewScaleCalibration scale;
    // The outer spaces are there to be trimmed by add; the inner one in "Densi DS-30" has to stay.
    scale.brandModel = QStringLiteral("  Densi DS-30 ");
    scale.serialNo = QStringLiteral(" 1234 ");
    scale.lastCalibrationDate = day(2025, 1, 31);
    scale.validityValue = 2;
    scale.validityUnit = CalibrationValidityUnit::ay;
    scale.attachment.pick(QStringLiteral("ek1"), QStringLiteral("damga.pdf"));
    const ScaleCalibration s = ScaleCalibrationRepository().add(scale);
    EXPECT_EQ(s.brandModel, QStringLiteral("Densi DS-30"));
    EXPECT_EQ(s.serialNo, QStringLiteral("1234"));
    // Taken from the record that add returned, so the checks cover the trimmed values and the
    // generated fields, not the raw input.
    const Record sm = s.toMap();
    std::vector<std::string> keys;
    for (auto it = sm.begin(); it != sm.end(); ++it)
        keys.push_back(it.key());
    // The list fixes the order as well as the names of the stored keys. A new, renamed or moved
    // field in toMap shows up here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "brandModel", "serialNo", "lastCalibrationDate", "validityValue",
                                              "validityUnit", "attachmentFileId", "attachmentPath", "attachmentName",
                                              "createdAt"}));
    // The unit is stored as its text and not as an enum number, so reordering the enum would not
    // change the meaning of stored records.
    EXPECT_EQ(sm["validityUnit"], "ay");
    // Comparing the maps after a full round trip catches a field that fromMap drops or alters,
    // without needing an equality operator on the type.
    EXPECT_EQ(ScaleCalibration::fromMap(sm).toMap(), sm);

    NewFireExtinguisher ext;
    ext.location = QStringLiteral(" Depo ");
    ext.companyContact = QStringLiteral(" Alev Söndürme 0312 ");
    ext.lastFillDate = day(2025, 3, 12);
    ext.expiryDate = day(2026, 3, 12);
    const Record em = FireExtinguisherRepository().add(ext).toMap();
    // The vector is reused, so it must be emptied or the keys of the scale would come first.
    keys.clear();
    for (auto it = em.begin(); it != em.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "location", "companyContact", "lastFillDate", "expiryDate",
                                              "attachmentFileId", "attachmentPath", "attachmentName", "createdAt"}));
    EXPECT_EQ(em["location"], "Depo");
    EXPECT_EQ(FireExtinguisher::fromMap(em).toMap(), em);

    NewOfficialDocument doc;
    // Just the name is given, to see how the optional fields are stored when nothing was entered.
    doc.documentName = QStringLiteral(" Ruhsatname ");
    const Record dm = OfficialDocumentRepository().add(doc).toMap();
    keys.clear();
    for (auto it = dm.begin(); it != dm.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "documentName", "issuingAuthority", "validUntil", "note",
                                              "attachmentFileId", "attachmentPath", "attachmentName", "createdAt"}));
    // Unset values are written as null instead of being left out, which is why the key list above
    // is complete even for this nearly empty document.
    EXPECT_TRUE(dm["validUntil"].is_null());
    EXPECT_TRUE(dm["issuingAuthority"].is_null());
    EXPECT_EQ(OfficialDocument::fromMap(dm).toMap(), dm);
}

TEST_F(OfficeRegistersTest, ListsAreOrderedByTheirDates)
{
    const ScaleCalibrationRepository scales;
    // Added as A, B, C, the exact reverse of the expected order, so a list returned as entered
    // would fail.
    for (const auto& [name, last] :
         {std::pair{"A", day(2024, 5, 20)}, std::pair{"B", day(2024, 4, 20)}, std::pair{"C", day(2024, 4, 5)}}) {
        NewScaleCalibration n;
        n.brandModel = QString::fromLatin1(name);
        n.lastCalibrationDate = last; // one year: deadlines 40, 10 and -5 days away
        scales.add(n);
    }
    QStringList order;
    for (const ScaleCalibration& s : scales.all())
        order << s.brandModel;
    // Sorted by the computed deadline, earliest first. The one already 5 days overdue simply
    // leads; passed deadlines are neither hidden nor moved to the end.
    EXPECT_EQ(order, (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));

    const FireExtinguisherRepository exts;
    for (const QDateTime& expiry : {day(2025, 4, 3), day(2025, 1, 1), day(2025, 2, 15)}) {
        NewFireExtinguisher n;
        // The location carries the expiry date as text, so the expected order can be read from the
        // labels.
        n.location = expiry.toString(QStringLiteral("MM-dd"));
        n.lastFillDate = expiry.addYears(-1);
        n.expiryDate = expiry;
        exts.add(n);
    }
    order.clear();
    for (const FireExtinguisher& f : exts.all())
        order << f.location;
    EXPECT_EQ(order, (QStringList{QStringLiteral("01-01"), QStringLiteral("02-15"), QStringLiteral("04-03")}));

    const OfficialDocumentRepository docs;
    // Dated and undated documents are mixed, with both groups out of order, so that the grouping
    // and the sorting inside each group are tested together.
    const std::vector<std::pair<QString, std::optional<QDateTime>>> entries{
        {QStringLiteral("Zorunlu Deprem"), std::nullopt},
        {QStringLiteral("Haziran"), day(2025, 6, 1)},
        {QStringLiteral("atık sözleşmesi"), std::nullopt},
        {QStringLiteral("Mayıs"), day(2025, 5, 10)},
        {QStringLiteral("Bora"), std::nullopt},
    };
    for (const auto& [name, date] : entries) {
        NewOfficialDocument n;
        n.documentName = name;
        n.validUntil = date;
        docs.add(n);
    }
    order.clear();
    for (const OfficialDocument& d : docs.all())
        order << d.documentName;
    // Documents with a date come first, by date, and those without one follow by name. "atık
    // sözleşmesi" comes before "Bora", so case is ignored; plain character order would put the
    // small letter last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Mayıs"), QStringLiteral("Haziran"), QStringLiteral("atık sözleşmesi"),
                                  QStringLiteral("Bora"), QStringLiteral("Zorunlu Deprem")}));
}

TEST_F(OfficeRegistersTest, BadStoredRecordsAreSkippedAndCountedAndLooseValuesReadLeniently)
{
    auto scales = BoxStore::openBox(kScaleCalibrationsBox);
    scales->put(QStringLiteral("bad"), Record{{"id", "bad"}, {"brandModel", 5}});
    // A fractional validity value rejects the record; it is not cut to 1, since that would quietly
    // change the deadline.
    scales->put(QStringLiteral("frac"), Record{{"id", "frac"}, {"brandModel", "X"}, {"validityValue", 1.5}});
    // An unknown unit and a missing value are tolerated: they read as yil and 1, which puts the
    // deadline one year after 1 January 2025.
    scales->put(QStringLiteral("ok"), Record{{"id", "ok"},
                                             {"brandModel", "Terazi"},
                                             {"validityUnit", "aylar"},
                                             {"lastCalibrationDate", "2025-01-01T00:00:00.000"}});
    auto exts = BoxStore::openBox(kFireExtinguishersBox);
    exts->put(QStringLiteral("bad"), Record{{"id", "bad"}, {"location", 3}});
    exts->put(QStringLiteral("ok"), Record{{"id", "ok"}, {"location", "Depo"}});
    auto docs = BoxStore::openBox(kOfficialDocumentsBox);
    docs->put(QStringLiteral("bad"), Record{{"id", "bad"}, {"documentName", 7}});
    // A null name reads as empty text and an unreadable validUntil as no date, so the document
    // stays in the list. The unreadable createdAt does not reject it either.
    docs->put(QStringLiteral("ok"),
              Record{{"id", "ok"}, {"documentName", nullptr}, {"validUntil", "yarın"}, {"createdAt", "dün"}});

    const std::vector<ScaleCalibration> s = ScaleCalibrationRepository().all();
    // Stops the test if the list has another size, because s[0] below would be invalid on an empty
    // one.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].validityUnit, CalibrationValidityUnit::yil);
    EXPECT_EQ(s[0].validityValue, 1);
    EXPECT_EQ(s[0].nextDeadline(), day(2026, 1, 1));
    ASSERT_EQ(FireExtinguisherRepository().all().size(), 1u);
    const std::vector<OfficialDocument> d = OfficialDocumentRepository().all();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].documentName, QString());
    EXPECT_FALSE(d[0].validUntil.has_value());

    const QHash<QString, int> counts = CorruptRecords::counts();
    // Two for the scales, "bad" and "frac"; the other two boxes hold one wrong-typed record each.
    EXPECT_EQ(counts.value(kScaleCalibrationsBox), 2);
    EXPECT_EQ(counts.value(kFireExtinguishersBox), 1);
    EXPECT_EQ(counts.value(kOfficialDocumentsBox), 1);
    EXPECT_EQ(calibrationValidityUnitFromString(QStringLiteral("ay")), CalibrationValidityUnit::ay);
    // An absent unit gets the same default as an unknown text, so records without the key remain
    // readable.
    EXPECT_EQ(calibrationValidityUnitFromString(std::nullopt), CalibrationValidityUnit::yil);
}

TEST_F(OfficeRegistersTest, ALockedPlaceholderBoxReadsEmptyAndRefusesWrites)
{
    // SetUp has opened the real boxes, and they must be closed before the store can be opened
    // again with this one locked.
    BoxStore::closeAll();
    test::openWithLockedBox(kOfficialDocumentsBox);
    const OfficialDocumentRepository docs;
    // Reading a locked box gives an empty list without an error, so a caller can't tell it from an
    // empty register by the result alone.
    EXPECT_TRUE(docs.all().empty());
    NewOfficialDocument n;
    n.documentName = QStringLiteral("Ruhsatname");
    try {
        docs.add(n);
        // Reached if add returns normally, which would mean the input was accepted although it
        // can't be kept.
        ADD_FAILURE() << "stored into a locked box";
    } catch (const StorageError& e) {
        // The text comes from the shared function, so the test follows the wording used for locked
        // record boxes instead of repeating it.
        EXPECT_EQ(e.message(), lockedRecordBoxMessage());
    }
}

TEST_F(OfficeRegistersTest, UpdatesAndRemovalsReleaseWhatTheRecordNoLongerNames)
{
    // Not among the boxes SetUp opens; this is the one test here that needs attachments to be
    // stored and released.
    BoxStore::openBox(kAttachmentsBox);
    // Generic over the record type, since the three records share the attachment member but no
    // common type is needed here.
    const auto name = [](auto& record, const QString& id) { record.attachment.pick(id, QStringLiteral("belge.pdf")); };
    {
        SCOPED_TRACE("terazi");
        const ScaleCalibrationRepository repository;
        NewScaleCalibration input;
        input.brandModel = QStringLiteral("Terazi");
        input.lastCalibrationDate = day(2025, 1, 10);
        // The shared check gets a stored record plus the ways to attach a file, update and remove,
        // so the same expectations run against each register. The lambdas capture the repository
        // by reference, which holds because the call ends inside this block.
        test::expectAttachmentsReleased<ScaleCalibration>(
            repository.add(input), name, [&](const ScaleCalibration& r) { repository.update(r); },
            [&](const QString& id) { repository.remove(id); });
    }
    {
        SCOPED_TRACE("yangın tüpü");
        const FireExtinguisherRepository repository;
        NewFireExtinguisher input;
        input.location = QStringLiteral("Depo");
        input.lastFillDate = day(2025, 1, 10);
        input.expiryDate = day(2026, 1, 10);
        test::expectAttachmentsReleased<FireExtinguisher>(
            repository.add(input), name, [&](const FireExtinguisher& r) { repository.update(r); },
            [&](const QString& id) { repository.remove(id); });
    }
    {
        SCOPED_TRACE("resmi belge");
        const OfficialDocumentRepository repository;
        NewOfficialDocument input;
        input.documentName = QStringLiteral("Ruhsat");
        // No date is needed: a document is valid with its name alone, unlike the two inputs above,
        // which are given their dates.
        test::expectAttachmentsReleased<OfficialDocument>(
            repository.add(input), name, [&](const OfficialDocument& r) { repository.update(r); },
            [&](const QString& id) { repository.remove(id); });
    }
}
