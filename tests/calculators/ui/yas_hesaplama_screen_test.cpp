/*
 * Checks the age calculator, which shows its result as soon as both dates are set, with no submit
 * step. Tests set the dates through the screen's setters, its today button or the picker dialogs,
 * then read the result labels by object name. The fixture pins today's date, which serves as the
 * default measurement date and as the limit for birth dates. The dates chosen sit on calendar
 * edges such as month ends, leap days and the limits at which a note changes.
 */
#include "calculators/ui/yas_hesaplama_screen.h"

#include "core/tr_date.h"
#include "ui/growth_test_support.h"
#include "widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QPushButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class AgeScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Ages measured up to the default date, and the rule against future birth dates, count
        // from 15 July 2024.
        TrClock::setNow(QDateTime(QDate(2024, 7, 15), QTime(10, 30)));
    }
};

// "(none)" stands for a label that is absent or hidden, so the tests can tell a withdrawn hint or
// tile from an empty one.
QString ageShown(QWidget* s, const QString& name)
{
    settle();
    auto* label = s->findChild<QLabel*>(name);
    return label && label->isVisibleTo(s) ? label->text() : QStringLiteral("(none)");
}

} // namespace

TEST_F(AgeScreenTest, ShowsTheAgeAsSoonAsTheBirthDateIsSet)
{
    YasHesaplamaScreen s;
    EXPECT_EQ(s.birthButton()->text(), QStringLiteral("Doğum tarihi seç"));
    EXPECT_EQ(s.measurementButton()->text(), QStringLiteral("Ölçüm: 15.07.2024"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-hint")),
              QStringLiteral("Sonuç için doğum tarihini seçin. Ölçüm tarihi varsayılan olarak bugündür."));
    EXPECT_TRUE(YasHesaplamaScreen::sources().isEmpty());

    // One month after 31 January falls on 29 February, the last day of the shorter month, so the
    // age is 1 month and 0 days. The day count is independent of that: 29 days, or 4 weeks and 1
    // day.
    s.setBirthDate(QDate(2024, 1, 31));
    s.setMeasurementDate(QDate(2024, 2, 29));
    EXPECT_EQ(s.birthButton()->text(), QStringLiteral("Doğum: 31.01.2024"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-hint")), QStringLiteral("(none)"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QStringLiteral("0 Yıl, 1 Ay, 0 Gün"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-months-value")), QStringLiteral("1 Ay"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-value")), QStringLiteral("Toplam 29 gün"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-note")),
              QStringLiteral("Yenidoğan ve ilk 6 ay değerlendirmesi için: 4 hafta 1 gün."));

    // A 29 February birthday falls on 28 February in 2021, so that day completes the year and 1
    // March adds one day. The last row stops one day short of a full month: 30 days and still 0
    // months.
    const struct {
        QDate birth;
        QDate measurement;
        const char* clinical;
        const char* days;
    } cases[] = {
        {QDate(2020, 2, 29), QDate(2021, 2, 28), "1 Yıl, 0 Ay, 0 Gün", "Toplam 365 gün"},
        {QDate(2020, 2, 29), QDate(2021, 3, 1), "1 Yıl, 0 Ay, 1 Gün", "Toplam 366 gün"},
        {QDate(2023, 12, 15), QDate(2024, 1, 14), "0 Yıl, 0 Ay, 30 Gün", "Toplam 30 gün"},
    };
    for (const auto& c : cases) {
        // The birth date changes first, so in the last row it briefly lies after the previous
        // row's measurement date of 1 March 2021. The second setter must bring the tiles back from
        // that error state.
        s.setBirthDate(c.birth);
        s.setMeasurementDate(c.measurement);
        EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QString::fromUtf8(c.clinical));
        EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-value")), QString::fromUtf8(c.days));
    }
}

// Tests both sides of two limits: the early-infancy day note holds through day 190, and the WHO
// note appears after 228 months.
TEST_F(AgeScreenTest, DayNoteAndWhoNoteFollowTheirLimits)
{
    YasHesaplamaScreen s;
    s.setBirthDate(QDate(2024, 1, 1));
    s.setMeasurementDate(QDate(2024, 7, 9)); // 190 days
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-note")),
              QStringLiteral("Yenidoğan ve ilk 6 ay değerlendirmesi için: 27 hafta 1 gün."));
    // Day 191, the first with the general note. The day before was 27 × 7 + 1 = 190.
    s.setMeasurementDate(QDate(2024, 7, 10));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-note")),
              QStringLiteral("Doğumdan ölçüm tarihine geçen takvim günü."));
    // Measured on the day of birth: zero days is a valid age and still gets the note for newborns.
    s.setMeasurementDate(QDate(2024, 1, 1));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-days-note")),
              QStringLiteral("Yenidoğan ve ilk 6 ay değerlendirmesi için: 0 hafta 0 gün."));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QStringLiteral("0 Yıl, 0 Ay, 0 Gün"));

    s.setBirthDate(QDate(2005, 6, 15));
    // Exactly 19 years, 19 × 12 = 228 months, is still inside the WHO range, so no note is shown;
    // a month later it is.
    s.setMeasurementDate(QDate(2024, 6, 15));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-months-value")), QStringLiteral("228 Ay"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-who-note")), QStringLiteral("(none)"));
    s.setMeasurementDate(QDate(2024, 7, 15));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-months-value")), QStringLiteral("229 Ay"));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-who-note")),
              QStringLiteral("Not: DSÖ büyüme standartları/referansları 19 yaşa (228 ay) kadardır."));
}

TEST_F(AgeScreenTest, DateErrorsHideTheTilesAndClearWhenTheDatesAreRight)
{
    YasHesaplamaScreen s;
    s.setBirthDate(QDate(2024, 3, 1));
    s.setMeasurementDate(QDate(2024, 2, 1));
    EXPECT_EQ(shownError(&s), QStringLiteral("Ölçüm tarihi doğum tarihinden daha eski olamaz."));
    EXPECT_TRUE(s.findChild<CalcErrorBox*>()->messageLabel()->font().weight() > QFont::Normal);
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QStringLiteral("(none)"));
    // The button sets the measurement date to the clock's today, which ends the error and shows
    // the tiles again without further input.
    QTest::mouseClick(s.todayButton(), Qt::LeftButton);
    EXPECT_EQ(s.measurementDate(), QDate(2024, 7, 15));
    EXPECT_EQ(shownError(&s), QString());
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QStringLiteral("0 Yıl, 4 Ay, 14 Gün"));

    // The clock moved back past the chosen birth date.
    TrClock::setNow(QDateTime(QDate(2024, 2, 20), QTime(9, 0)));
    // The birth date of 1 March is now both in the future and after the measurement date. The
    // message about the future takes precedence, so the order of the two checks matters.
    s.setMeasurementDate(QDate(2024, 2, 20));
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihi gelecekte olamaz."));
}

TEST_F(AgeScreenTest, PickersHaveTheirHeadingsAndRanges)
{
    YasHesaplamaScreen s;
    s.show();
    QTest::mouseClick(s.birthButton(), Qt::LeftButton);
    DatePickerDialog* birth = openDatePicker();
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->windowTitle(), QStringLiteral("Doğum tarihi"));
    EXPECT_EQ(birth->calendar()->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(birth->calendar()->maximumDate(), QDate(2024, 7, 15));
    // With no birth date chosen, this picker opens on today, unlike the growth screen's, which
    // starts two years back.
    EXPECT_EQ(birth->selectedDate(), QDate(2024, 7, 15));
    birth->calendar()->setSelectedDate(QDate(2023, 7, 1));
    QTest::mouseClick(birth->okButton(), Qt::LeftButton);
    // The date is handed over after the dialog closes, so the test polls for it before reading the
    // age.
    EXPECT_TRUE(waitFor([&] { return s.birthDate() == QDate(2023, 7, 1); }));
    EXPECT_EQ(ageShown(&s, QStringLiteral("yas-clinical-value")), QStringLiteral("1 Yıl, 0 Ay, 14 Gün"));

    QTest::mouseClick(s.measurementButton(), Qt::LeftButton);
    DatePickerDialog* measurement = openDatePicker();
    ASSERT_NE(measurement, nullptr);
    EXPECT_EQ(measurement->windowTitle(), QStringLiteral("Ölçüm / değerlendirme tarihi"));
    // A measurement date may lie in the future, so this limit is far beyond today, while a birth
    // date ends at today.
    EXPECT_EQ(measurement->calendar()->maximumDate(), QDate(2034, 12, 31));
    // Picks another date before cancelling, so the final check proves that Cancel discards a
    // selection.
    measurement->calendar()->setSelectedDate(QDate(2030, 7, 1));
    QTest::mouseClick(measurement->cancelButton(), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_EQ(s.measurementDate(), QDate(2024, 7, 15));
}

TEST_F(AgeScreenTest, LooksRightWideAndWithLargeText)
{
    {
        YasHesaplamaScreen s;
        s.setBirthDate(QDate(2024, 1, 1));
        s.setMeasurementDate(QDate(2024, 7, 9));
        lookAtFitting(&s, QSize(1000, 720), QStringLiteral("yas_hesaplama_wide"));
    }
    applyAppearance(Brightness::light, 1.3);
    YasHesaplamaScreen s;
    // With the default measurement date this is 229 months, so the WHO note has to fit in the
    // narrow window with enlarged text as well.
    s.setBirthDate(QDate(2005, 6, 15));
    lookAtFitting(&s, QSize(380, 720), QStringLiteral("yas_hesaplama_narrow_13"));
}
