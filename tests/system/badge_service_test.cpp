/*
 * Exercises the badge service through the records it leaves in the user activity box: counts per
 * day and action, the keys already counted, and the age at which day data is dropped. The fixture
 * supplies the boxes, the login and a clock that stands at 2026-10-06 until setNow moves it. Rank
 * thresholds are read from the settings box, and a broken list there can make a recording fail.
 * The last test goes through the recordBadge hook, which adds the logged-in user and keeps errors
 * from reaching the caller.
 */
#include "usage_test_support.h"

#include "system/badge_hooks.h"
#include "system/system_boxes.h"
#include "system/user_rank.h"

#include <QSignalSpy>

using namespace rudo;
using rudo::test::UsageFixture;

namespace {
const QString kUser = QStringLiteral("u1");
}

TEST(BadgeActionTest, ActionsEarnNoPointsAndHaveTheirCaps)
{
    EXPECT_EQ(badgeActionLabel(BadgeAction::openContent), QStringLiteral("İçerik (not/belge) açmak"));
    for (BadgeAction a : {BadgeAction::login, BadgeAction::openContent, BadgeAction::useTool}) {
        EXPECT_EQ(badgeActionPoints(a), 0);
        EXPECT_EQ(badgeActionFromName(badgeActionName(a)), a);
    }
    // A name must match in full: "useTools" is one letter too long and gives no action.
    EXPECT_EQ(badgeActionFromName(QStringLiteral("useTools")), std::nullopt);
}

TEST_F(UsageFixture, BadgeLoginCountsOncePerDay)
{
    BadgeService& badges = BadgeService::instance();
    QSignalSpy changed(&badges, &BadgeService::changed);
    // The result is 0 for an accepted login and for a refused one, so it cannot tell them apart.
    // The stored record and the signal count do that below.
    EXPECT_EQ(badges.record(kUser, BadgeAction::login), 0);
    const Record first = activityBox->get(kUser).value();
    EXPECT_EQ(first, Record::parse(R"({"points":0,"days":{"2026-10-06":{"login":1}},"keys":{}})"));
    EXPECT_EQ(badges.record(kUser, BadgeAction::login), 0);
    EXPECT_EQ(activityBox->get(kUser).value(), first);
    EXPECT_EQ(changed.count(), 1);
    // Comparing records would miss a rewrite with the same content, so the box's count of deleted
    // entries is checked as well.
    EXPECT_EQ(activityBox->deletedEntries(), 0); // the refusal wrote nothing
}

TEST_F(UsageFixture, BadgeKeyedActionsCountOncePerKeyAndUpToTheDailyCap)
{
    BadgeService& badges = BadgeService::instance();
    badges.record(kUser, BadgeAction::openContent, QStringLiteral("n0"));
    badges.record(kUser, BadgeAction::openContent, QStringLiteral("n0"));
    // n0 was counted once for its two calls; n1 to n9 add nine more, which reaches the cap of ten.
    for (int i = 1; i < 10; ++i)
        badges.record(kUser, BadgeAction::openContent, QStringLiteral("n%1").arg(i));
    const Record tenth = activityBox->get(kUser).value();
    EXPECT_EQ(tenth["days"]["2026-10-06"]["openContent"], 10);
    EXPECT_EQ(tenth["keys"]["2026-10-06"].size(), 10u);
    EXPECT_EQ(tenth["keys"]["2026-10-06"][0], "openContent:n0");

    // The eleventh different note records nothing more.
    QSignalSpy changed(&badges, &BadgeService::changed);
    EXPECT_EQ(badges.record(kUser, BadgeAction::openContent, QStringLiteral("n10")), 0);
    EXPECT_EQ(activityBox->get(kUser).value(), tenth);
    EXPECT_EQ(changed.count(), 0);

    // The cap reached by openContent does not hold back useTool. Three calls with two different
    // keys count 2, and the keys join the same day's list behind the ten notes, in the order of
    // their first use.
    badges.record(kUser, BadgeAction::useTool, QStringLiteral("etkilesim"));
    badges.record(kUser, BadgeAction::useTool, QStringLiteral("etkilesim"));
    badges.record(kUser, BadgeAction::useTool, QStringLiteral("barkod"));
    const Record rec = activityBox->get(kUser).value();
    EXPECT_EQ(rec["days"]["2026-10-06"]["useTool"], 2);
    const Record& keys = rec["keys"]["2026-10-06"];
    EXPECT_EQ(keys[keys.size() - 2], "useTool:etkilesim");
    EXPECT_EQ(keys[keys.size() - 1], "useTool:barkod");

    // The next day starts afresh.
    setNow(QDate(2026, 10, 7), QTime(9, 0));
    // n10 was refused the day before because of the cap. Counts are kept by date, so it is the
    // first of the new day.
    badges.record(kUser, BadgeAction::openContent, QStringLiteral("n10"));
    EXPECT_EQ(activityBox->get(kUser).value()["days"]["2026-10-07"]["openContent"], 1);
}

TEST_F(UsageFixture, BadgeDayDataOlderThan45DaysIsDropped)
{
    // Counted back from 2026-10-06, 2026-08-22 is exactly 45 days old and stays, while 2026-08-21
    // is 46 days old and goes from both "days" and "keys". The unknown field "extra" must survive
    // the rewrite.
    activityBox->put(kUser, Record::parse(R"({"points":0,"extra":"kalır",
        "days":{"2026-08-21":{"login":1},"2026-08-22":{"login":1}},
        "keys":{"2026-08-21":["useTool:barkod"],"2026-08-22":["useTool:barkod"]}})"));
    BadgeService::instance().record(kUser, BadgeAction::login);
    const Record rec = activityBox->get(kUser).value();
    EXPECT_EQ(rec, Record::parse(R"({"points":0,"extra":"kalır",
        "days":{"2026-08-22":{"login":1},"2026-10-06":{"login":1}},
        "keys":{"2026-08-22":["useTool:barkod"]}})"));
}

TEST_F(UsageFixture, BadgeThresholdsComeFromTheSettingsWhenValid)
{
    EXPECT_EQ(BadgeService::thresholds(), defaultRankThresholds());
    Record custom = Record::array();
    for (int i = 0; i < 15; ++i)
        custom.push_back(i * 10 + (i ? 0.7 : 0.0));
    settingsBox->put(BadgeService::kThresholdsKey, custom);
    // Fractions are cut off, not rounded: 14 * 10 + 0.7 becomes 140 and 10.7 becomes 10.
    EXPECT_EQ(BadgeService::thresholds()[14], 140);
    EXPECT_EQ(BadgeService::thresholds()[1], 10);

    // In turn: 14 entries where 15 are needed, a first entry other than 0, two equal neighbours,
    // and a text in place of a list. Each makes the whole list fall back to the defaults; no part
    // of it is used.
    for (const char* bad : {"[0,20,60,120,200,320,480,700,1000,1400,1900,2500,3200,4000]",
                            "[5,20,60,120,200,320,480,700,1000,1400,1900,2500,3200,4000,5000]",
                            "[0,20,20,120,200,320,480,700,1000,1400,1900,2500,3200,4000,5000]", "\"0,20\""}) {
        settingsBox->put(BadgeService::kThresholdsKey, Record::parse(bad));
        EXPECT_EQ(BadgeService::thresholds(), defaultRankThresholds()) << bad;
    }

    // An element that is not a number fails the recording; nothing is stored.
    settingsBox->put(BadgeService::kThresholdsKey, Record::parse(R"([0,"x"])"));
    QSignalSpy changed(&BadgeService::instance(), &BadgeService::changed);
    // This list is also too short, yet it throws where a short list of numbers falls back to the
    // defaults. The thresholds are read before anything is stored, so no half-finished record
    // remains.
    EXPECT_THROW(BadgeService::instance().record(kUser, BadgeAction::login), std::runtime_error);
    EXPECT_FALSE(activityBox->containsKey(kUser));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(UsageFixture, BadgeHookRecordsOnlyForTheLoggedInUser)
{
    BoxStore::closeBox(kUserActivityBox);
    EXPECT_EQ(BadgeService::instance().record(kUser, BadgeAction::login), 0);
    // The handle is renewed because the fixture's old one belongs to the box closed above.
    activityBox = BoxStore::openBox(kUserActivityBox);

    // Nobody is logged in yet, so the hook writes neither the badge record nor the usage count.
    recordBadge(BadgeAction::useTool, QStringLiteral("barkod"));
    EXPECT_TRUE(activityBox->isEmpty());
    EXPECT_TRUE(usageBox->isEmpty());

    logIn(kUser);
    recordBadge(BadgeAction::useTool, QStringLiteral("barkod"));
    // One hook call leaves two traces: the key in the activity box and the count "arac:barkod" in
    // the day's usage data.
    EXPECT_EQ(activityBox->get(kUser).value()["keys"]["2026-10-06"], Record::parse(R"(["useTool:barkod"])"));
    EXPECT_EQ(day(QStringLiteral("2026-10-06"))["m"], Record::parse(R"({"arac:barkod":1})"));

    // A failing record is kept as an error, not thrown.
    settingsBox->put(BadgeService::kThresholdsKey, Record::parse(R"([0,null])"));
    EXPECT_NO_THROW(recordBadge(BadgeAction::openContent, QStringLiteral("n1")));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0]["w"], "platform");
}
