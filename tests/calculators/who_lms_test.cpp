/*
 * Checks the registry of WHO tables from the files on disk to the rows the lookups return. ReadLog
 * puts a reader of its own between the registry and the asset store, so a test can count reads,
 * hold back a table or alter its bytes; it must be set before load() is called. The load tests
 * count reads or expect tables to be absent, so each needs an empty registry at its start. The
 * lookup tests pass ramp tables directly and need no load.
 */
#include "common/test_support.h"

#include "calculators/who_growth.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"
#include "core/asset_store.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace rudo;
using rudo::test::runTask;

namespace {

// Reads through the asset store and notes every path read.
struct ReadLog {
    // Shared with the reader made below, so paths noted during a load can be seen through the log
    // afterwards.
    std::shared_ptr<QStringList> paths = std::make_shared<QStringList>();
    QStringList missing; // table names the reader cannot provide
    std::function<QByteArray(const QString& name, QByteArray bytes)> change;

    // The lambda copies missing and change as they are now, so both must be set before this is
    // called; later edits to those fields do not reach the reader.
    WhoLms::Reader reader() const
    {
        return [paths = paths, missing = missing, change = change](const QString& path) -> std::optional<QByteArray> {
            // Noted before the check for missing tables, so a read that fails is counted too.
            paths->append(path);
            // Drops the folder and the suffix: assets/who/hcfa_girls.bin becomes hcfa_girls.
            const QString name = QFileInfo(path).completeBaseName();
            if (missing.contains(name))
                return std::nullopt;
            std::optional<QByteArray> bytes = AssetStore::read(path);
            if (bytes && change)
                bytes = change(name, *bytes);
            return bytes;
        };
    }
};

QString errorOf(QCoro::Task<> task)
{
    // The task keeps an exception thrown in the coroutine until someone waits for it, so the try
    // has to enclose runTask.
    try {
        runTask(std::move(task));
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// A table whose row r is (r, 1000 + r, r / 1000): a blend shows in every value.
std::vector<double> lmsRampTable(int rows)
{
    std::vector<double> t;
    for (int r = 0; r < rows; ++r)
        t.insert(t.end(), {double(r), 1000.0 + r, r / 1000.0});
    return t;
}

void lmsExpectRow(const Lms& lms, double row)
{
    EXPECT_DOUBLE_EQ(lms.l, row);
    EXPECT_DOUBLE_EQ(lms.m, 1000.0 + row);
    EXPECT_DOUBLE_EQ(lms.s, row / 1000.0);
}

} // namespace

TEST(WhoLmsAssets, TheCommittedFilesHaveTheWhoSizesAndLoadWhole)
{
    qint64 total = 0;
    for (const QString& name : WhoLms::names()) {
        const QString file = AssetStore::locate(WhoLms::assetPath(name));
        ASSERT_FALSE(file.isEmpty()) << name.toStdString();
        const qint64 size = QFileInfo(file).size();
        // A row is three doubles of 8 bytes, hence 24, and a file holds nothing but rows. For a
        // daily table that is 1857 * 24 = 44,568 bytes.
        EXPECT_EQ(size, WhoLms::requiredRows(name) * 24) << name.toStdString();
        total += size;
    }
    EXPECT_EQ(WhoLms::names().size(), 16);
    EXPECT_EQ(WhoLms::requiredRows(QStringLiteral("bmi_girls_daily")) * 24, 44568);
    EXPECT_EQ(WhoLms::requiredRows(QStringLiteral("hfa_boys_5to19")) * 24, 4032);
    EXPECT_EQ(WhoLms::requiredRows(QStringLiteral("acfa_girls")) * 24, 42384);
    EXPECT_EQ(WhoLms::requiredRows(QStringLiteral("wfl_boys")) * 24, 15624);
    EXPECT_EQ(WhoLms::requiredRows(QStringLiteral("wfh_girls")) * 24, 13224);
    EXPECT_EQ(total, 426000);

    runTask(WhoLms::load());
    // Rows as the WHO text files have them: the layout and the byte order hold.
    const auto row = [](std::span<const double> t, int r) {
        return std::vector<double>(t.begin() + 3 * r, t.begin() + 3 * r + 3);
    };
    EXPECT_EQ(row(WhoLms::hfaBoysDaily(), 365), (std::vector<double>{1, 75.7391, 0.03137}));
    // The monthly tables start at month 61, so month 120 is row 59. The arm tables start at day
    // 91, which makes day 1856 row 1765, their last.
    EXPECT_EQ(row(WhoLms::bmiGirls5to19(), 120 - 61), (std::vector<double>{-1.4864, 16.6133, 0.12307}));
    EXPECT_EQ(row(WhoLms::bmiBoys5to19(), 150 - 61), (std::vector<double>{-1.7511, 17.8704, 0.11720}));
    EXPECT_EQ(row(WhoLms::bmiBoysDaily(), 0), (std::vector<double>{-0.3053, 13.4069, 0.0956}));
    EXPECT_EQ(row(WhoLms::acfaGirls(), 1856 - 91), (std::vector<double>{-0.1733, 16.9004, 0.09379}));
    EXPECT_EQ(row(WhoLms::wflBoys(), 1), (std::vector<double>{-0.3521, 2.4577, 0.09176}));
    EXPECT_EQ(row(WhoLms::wfhGirls(), 550), (std::vector<double>{-0.3833, 22.8173, 0.09828}));
}

TEST(WhoLmsLoad, CallersShareOneLoadAndALoadedRegistryReadsNothing)
{
    ReadLog log;
    WhoLms::setReader(log.reader());
    QCoro::Task<> first = WhoLms::load();
    // Started while the first load is still under way, so it has to join that one; two separate
    // loads would make 32 reads instead of 16.
    QCoro::Task<> second = WhoLms::load();
    EXPECT_FALSE(first.isReady());
    runTask(std::move(first));
    runTask(std::move(second));
    ASSERT_EQ(log.paths->size(), 16);
    EXPECT_EQ(log.paths->first(), QStringLiteral("assets/who/bmi_boys_daily.bin"));
    EXPECT_EQ(log.paths->last(), QStringLiteral("assets/who/wfh_girls.bin"));
    // removeDuplicates returns how many entries it removed, so 0 means that no file was read
    // twice.
    EXPECT_EQ(log.paths->removeDuplicates(), 0);

    QCoro::Task<> third = WhoLms::load();
    EXPECT_TRUE(third.isReady());
    runTask(std::move(third));
    EXPECT_EQ(log.paths->size(), 16);
}

TEST(WhoLmsLoad, AMissingFileKeepsTheTablesBeforeItAndTheNextLoadReadsTheRest)
{
    ReadLog log;
    log.missing = {QStringLiteral("hcfa_girls")};
    WhoLms::setReader(log.reader());
    EXPECT_EQ(errorOf(WhoLms::load()), QStringLiteral("Tablo dosyası okunamadı: assets/who/hcfa_girls.bin"));
    // Nine tables were read before the missing one, and its failed read is the tenth. Loading
    // stops there.
    EXPECT_EQ(log.paths->size(), 10);
    EXPECT_EQ(WhoLms::hcfaBoys().size(), 1857u * 3);
    try {
        WhoLms::hcfaGirls();
        FAIL() << "a table that failed to load must not be there";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("DSÖ LMS tablosu yüklenmedi (hcfa_girls). Önce WhoLms.load() bekleyin."));
    }

    ReadLog retry;
    WhoLms::setReader(retry.reader());
    runTask(WhoLms::load());
    // Only 16 - 9 = 7 tables are left to read, beginning with the one that failed.
    EXPECT_EQ(*retry.paths,
              (QStringList{QStringLiteral("assets/who/hcfa_girls.bin"), QStringLiteral("assets/who/acfa_boys.bin"),
                           QStringLiteral("assets/who/acfa_girls.bin"), QStringLiteral("assets/who/wfl_boys.bin"),
                           QStringLiteral("assets/who/wfl_girls.bin"), QStringLiteral("assets/who/wfh_boys.bin"),
                           QStringLiteral("assets/who/wfh_girls.bin")}));
    EXPECT_EQ(WhoLms::wfhGirls().size(), 551u * 3);
}

TEST(WhoLmsLoad, TrailingBytesAreIgnoredAndAShortTableIsRefused)
{
    ReadLog log;
    log.change = [](const QString& name, QByteArray bytes) {
        if (name == QLatin1String("bmi_boys_daily"))
            bytes.append("\x01\x02", 2); // 44,570 bytes
        if (name == QLatin1String("hfa_boys_daily"))
            bytes.chop(24); // one row short
        return bytes;
    };
    WhoLms::setReader(log.reader());
    EXPECT_EQ(errorOf(WhoLms::load()), QStringLiteral("DSÖ LMS tablosu eksik: hfa_boys_daily"));
    // 1857 * 3 values: the two extra bytes are dropped and the table counts as whole. It stays
    // loaded, although a later table in the same load is refused.
    EXPECT_EQ(WhoLms::bmiBoysDaily().size(), 5571u);
    EXPECT_EQ(WhoLms::bmiGirls5to19().size(), 168u * 3);
    EXPECT_THROW(WhoLms::hfaBoysDaily(), StateError);
    EXPECT_THROW(whoHeightLmsForAge(WhoSex::boy, 100), StateError);
}

TEST(WhoLmsLookup, DailyRowsInterpolateButNeverAcrossTheLengthHeightSeam)
{
    const std::vector<double> table = lmsRampTable(1857);
    struct Case {
        double days;
        double row;
    };
    // The table changes from lengths to heights between days 730 and 731, so a blend there would
    // mix two kinds of measurement. The nearest row is taken instead: 730.4999 gives row 730 and
    // 730.5 gives row 731, whereas 729.5 is blended as usual.
    for (const Case c : {Case{730.2, 730}, Case{730.0, 730}, Case{730.4999, 730}, Case{730.5, 731}, Case{730.9, 731},
                         Case{729.5, 729.5}, Case{100.25, 100.25}, Case{-3, 0}, Case{0, 0}, Case{1856, 1856},
                         Case{1855.5, 1855.5}, Case{5000, 1856}}) {
        SCOPED_TRACE(c.days);
        lmsExpectRow(whoDailyLmsLookup(table, c.days), c.row);
    }
    // 100.25 days: 0.75 × row 100 + 0.25 × row 101, in each of L, M and S.
    const Lms at = whoDailyLmsLookup(table, 100.25);
    EXPECT_DOUBLE_EQ(at.m, 0.75 * 1100 + 0.25 * 1101);

    EXPECT_THROW(whoDailyLmsLookup(table, std::nan("")), RangeError);
    // One row short is refused, even though day 10 itself would be in the table.
    EXPECT_THROW(whoDailyLmsLookup(lmsRampTable(1856), 10), RangeError);
}

TEST(WhoLmsLookup, MonthlyRowsStartAtMonth61AndStopAtTheLastMonth)
{
    // Row r of the ramp is month 61 + r.
    const std::vector<double> table = lmsRampTable(168);
    struct Case {
        double months;
        double row;
    };
    for (const Case c : {Case{61, 0}, Case{60.4, 0}, Case{0, 0}, Case{61.5, 0.5}, Case{227.25, 166.25}, Case{228, 167},
                         Case{240, 167}}) {
        SCOPED_TRACE(c.months);
        lmsExpectRow(whoMonthlyLmsLookup(table, 228, c.months), c.row);
    }
    // The last month passed in sets the limit, not the size of the table: with 120 the result
    // stays at row 120 - 61 = 59 although 168 rows are there.
    lmsExpectRow(whoMonthlyLmsLookup(table, 120, 150), 59);
    EXPECT_THROW(whoMonthlyLmsLookup(table, 228, std::nan("")), RangeError);
    // Month 61 would be row 0, but a table too short to reach month 228 is refused whatever month
    // is asked for.
    EXPECT_THROW(whoMonthlyLmsLookup(lmsRampTable(60), 228, 61), RangeError);
}
