// The life-day banner: its sentences and greetings, and the home banner that
// follows the switch, the logged-in member and midnight.
#include "common/account_test_support.h"
#include "common/themed_look.h"
#include "personal/ui/home_life_day_banner.h"
#include "system/app_settings.h"

#include <QLabel>

using namespace rudo;

namespace {

const QDate kToday(2026, 10, 6);

class LifeDayBannerTest : public test::AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        TrClock::setNow(QDateTime(kToday, QTime(12, 0)));
    }

    // Logs in a member whose profile holds the two stored dates (none: no profile).
    void logInMember(std::optional<std::pair<QString, QString>> dates)
    {
        AppUser u = addUser(QStringLiteral("eczaci"), QStringLiteral("parola123"));
        if (dates) {
            MemberProfile p;
            p.firstName = QStringLiteral("Ayşe");
            p.birthDate = dates->first;
            p.graduationDate = dates->second;
            u.profile = p;
            users->put(u.id, u.toMap());
        }
        ASSERT_FALSE(AuthController::instance().login(QStringLiteral("eczaci"), QStringLiteral("parola123")));
    }
};

} // namespace

TEST_F(LifeDayBannerTest, SentencesAndGreetings)
{
    // Born on this day 40 years ago; graduated 15 years ago today.
    LifeDayBanner both(QDate(1986, 10, 6), QDate(2011, 10, 6));
    EXPECT_FALSE(both.isEmpty());
    EXPECT_EQ(both.lifeSentence(),
              QStringLiteral("Bugün hayatınızın 14.611. günü yani 40 yıl 0 ay 0 gündür yaşıyorsunuz."));
    EXPECT_EQ(both.birthdayGreeting(), QStringLiteral("Doğum gününüz kutlu olsun!"));
    EXPECT_TRUE(both.careerSentence().startsWith(QStringLiteral("Bugün mesleğinizin 5.480. günü yani 15 yıl 0 ay 0 ")));
    EXPECT_EQ(both.graduationGreeting(), QStringLiteral("Mezuniyetinizin 15. yıl dönümü kutlu olsun!"));
    // The numbers are emphasised in the error colour.
    const QString rich = both.findChild<QLabel*>(QStringLiteral("lifeSentence"))->text();
    EXPECT_TRUE(rich.contains(QStringLiteral(">14.611.</b>"))) << rich.toStdString();
    EXPECT_TRUE(rich.contains(AppTheme::current().scheme.error.name()));

    // Graduated today: day 1, and no greeting in the same year.
    LifeDayBanner first(std::nullopt, kToday);
    EXPECT_EQ(first.careerSentence(), QStringLiteral("Bugün mesleğinizin 1. günü yani 0 yıl 0 ay 0 gündür eczacılık "
                                                     "mesleğini icra ediyorsunuz."));
    EXPECT_TRUE(first.lifeSentence().isEmpty());
    EXPECT_TRUE(first.graduationGreeting().isEmpty());

    // A future birth date gives no sentence; alone, no banner at all.
    LifeDayBanner future(kToday.addDays(1), std::nullopt);
    EXPECT_TRUE(future.isEmpty());
    EXPECT_TRUE(future.isHidden());
    EXPECT_EQ(future.maximumSize(), QSize(0, 0));
    LifeDayBanner futureWithCareer(kToday.addDays(1), QDate(2020, 1, 1));
    EXPECT_TRUE(futureWithCareer.lifeSentence().isEmpty());
    EXPECT_FALSE(futureWithCareer.careerSentence().isEmpty());

    // Born on 29 February: the greeting on 28 February of a common year, on 29 February of a leap year.
    TrClock::setNow(QDateTime(QDate(2027, 2, 28), QTime(9, 0)));
    EXPECT_FALSE(LifeDayBanner(QDate(2000, 2, 29), std::nullopt).birthdayGreeting().isEmpty());
    TrClock::setNow(QDateTime(QDate(2028, 2, 28), QTime(9, 0)));
    EXPECT_TRUE(LifeDayBanner(QDate(2000, 2, 29), std::nullopt).birthdayGreeting().isEmpty());
    TrClock::setNow(QDateTime(QDate(2028, 2, 29), QTime(9, 0)));
    EXPECT_FALSE(LifeDayBanner(QDate(2000, 2, 29), std::nullopt).birthdayGreeting().isEmpty());

    EXPECT_FALSE(profileDate(QStringLiteral("1990-13-45")).has_value());
    EXPECT_EQ(profileDate(QStringLiteral("1990-02-03")), QDate(1990, 2, 3));
}

TEST_F(LifeDayBannerTest, TheHomeBannerFollowsTheSwitchTheMemberAndMidnight)
{
    AppSettings::instance().setShowLifeDayBanner(false);
    logInMember(std::pair{QStringLiteral("1990-13-45"), QStringLiteral("2011-10-06")});
    QWidget window;
    auto& home = *new HomeLifeDayBanner(&window);
    window.show();
    EXPECT_FALSE(home.isVisible());
    AppSettings::instance().setShowLifeDayBanner(true);
    ASSERT_TRUE(home.banner());
    EXPECT_TRUE(home.isVisible());
    EXPECT_TRUE(home.banner()->lifeSentence().isEmpty()); // the bad birth date counts as absent
    EXPECT_TRUE(home.banner()->careerSentence().startsWith(QStringLiteral("Bugün mesleğinizin 5.480. günü")));

    // Past midnight the count goes up by one.
    TrClock::setNow(QDateTime(kToday, QTime(23, 59, 59, 800)));
    home.rebuild();
    EXPECT_LE(home.msUntilRebuild(), 300);
    TrClock::setNow(QDateTime(kToday.addDays(1), QTime(0, 0, 1)));
    ASSERT_TRUE(test::waitFor([&] {
        return home.banner()
               && home.banner()->careerSentence().startsWith(QStringLiteral("Bugün mesleğinizin 5.481. günü"));
    }));
    EXPECT_GT(home.msUntilRebuild(), 23 * 3600 * 1000);

    AuthController::instance().logout();
    EXPECT_FALSE(home.banner());
    EXPECT_FALSE(home.isVisible());
}

TEST_F(LifeDayBannerTest, NothingWithoutAProfileOrUsableDates)
{
    HomeLifeDayBanner nobody;
    EXPECT_FALSE(nobody.banner());
    logInMember(std::nullopt);
    HomeLifeDayBanner noProfile;
    EXPECT_FALSE(noProfile.banner());
    EXPECT_TRUE(noProfile.isHidden());
}

TEST_F(LifeDayBannerTest, NoDatesTakeNoSpace)
{
    logInMember(std::pair{QStringLiteral("2030-01-01"), QStringLiteral("yok")});
    HomeLifeDayBanner home;
    EXPECT_FALSE(home.banner());
    EXPECT_TRUE(home.isHidden());
}
