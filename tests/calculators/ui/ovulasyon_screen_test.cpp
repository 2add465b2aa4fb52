/*
 * Checks the ovulation screen from input to display: a last-period date and two typed lengths go
 * in, calculate() or Enter runs the prediction, and the tests read back the labels, the strip of
 * day squares and the error box. The clock is set to 20 March 2025 before a test builds its
 * screen, because the frame around today, the age check on the date and the range of the picker
 * are measured from it. The helpers find widgets by object name, so those names are part of what
 * the tests rely on. Further tests cover the date picker and the layout at two widths, with larger
 * text and in dark colours.
 */
#include "calculators/ui/ovulasyon_screen.h"

#include "core/tr_date.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"
#include "widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class OvulasyonScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Set after the base set-up, so this is the date in force when a test body builds its
        // screen.
        setToday(QDate(2025, 3, 20));
    }
    // Also called from a test body to move to another day, such as 29 February 2024, before a
    // second screen is built.
    static void setToday(const QDate& date) { TrClock::setNow(QDateTime(date, QTime(9, 15))); }
};

// A missing label and a hidden one both read as "(none)". isVisibleTo(s) asks whether the label
// would show if s did, so this also works on a screen that was not shown.
QString shown(QWidget* s, const QString& name)
{
    settle();
    auto* label = s->findChild<QLabel*>(name);
    return label && label->isVisibleTo(s) ? label->text() : QStringLiteral("(none)");
}

// Set the last-period date before calling this: it ends with calculate(), which asks for the date
// when there is none.
void enter(OvulasyonScreen& s, const QString& cycle, const QString& luteal)
{
    type(&s, QStringLiteral("dongu"), cycle);
    type(&s, QStringLiteral("luteal"), luteal);
    s.calculate();
}

CycleDaySquare* square(QWidget* s, int day)
{
    return s->findChild<CycleDaySquare*>(QStringLiteral("day-") + QString::number(day));
}

// Goes by the today flag of the squares under s, not by object name. The day() > 0 test leaves out
// squares that stand for no cycle day, so the list size is the number of framed days.
QList<CycleDaySquare*> framed(QWidget* s)
{
    QList<CycleDaySquare*> list;
    for (CycleDaySquare* sq : s->findChildren<CycleDaySquare*>())
        if (sq->today() && sq->day() > 0)
            list << sq;
    return list;
}

} // namespace

TEST_F(OvulasyonScreenTest, PredictsTheFirstCycleAndTheNextThree)
{
    OvulasyonScreen s;
    EXPECT_EQ(s.dateRow()->value(), QStringLiteral("Tarih seçin"));
    s.setLastPeriod(QDate(2025, 3, 1));
    EXPECT_EQ(s.dateRow()->value(), QStringLiteral("Cumartesi, 1 Mart 2025"));
    // No calculate() has run yet: Enter in the cycle field must do it, with the lengths still at
    // 28 and 14.
    pressEnter(&s, QStringLiteral("dongu"));
    EXPECT_EQ(shownError(&s), QString());
    // The ovulation day is cycle minus luteal plus one: 28 - 14 + 1 = 15, which is 1 March plus 14
    // days. The fertile days start five days earlier (10) and the peak two days earlier (13); both
    // end on the ovulation day.
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-ovulation")),
              QStringLiteral("Cumartesi, 15 Mart 2025 (döngünün 15. günü)"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-fertile")),
              QStringLiteral("10\u201315 Mart · en verimli: 13\u201315 Mart"));
    // 1 March plus 28 days is 29 March, and the test advice names the same day. The due date is
    // 280 days after 1 March, or 266 after the ovulation on 15 March.
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-next")), QStringLiteral("Cumartesi, 29 Mart 2025"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-test")), QStringLiteral("adet gecikmesinin ilk günü (29 Mart) ve sonrası"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-due")), QStringLiteral("Cumartesi, 6 Aralık 2025"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-irregular")), QStringLiteral("(none)"));

    // The strip: 28 squares, 15 primary, 13–14 dark green, 10–12 light green, 20 framed.
    const ColorScheme& scheme = AppTheme::current().scheme;
    EXPECT_EQ(s.findChild<QWidget*>(QStringLiteral("ovu-strip"))
                  ->findChildren<CycleDaySquare*>(QRegularExpression(QStringLiteral("^day-")))
                  .size(),
              28);
    // The peak text above runs to day 15, but that square takes the ovulation colour, not dark
    // green. The frame does not depend on the fill: day 20 is framed and has the plain colour.
    for (int d = 1; d <= 28; ++d) {
        SCOPED_TRACE(d);
        const QColor fill = d == 15              ? scheme.primary
                            : d == 13 || d == 14 ? OvulasyonScreen::peakColour()
                            : d >= 10 && d <= 12 ? OvulasyonScreen::fertileColour()
                                                 : scheme.surfaceContainerHighest;
        EXPECT_EQ(square(&s, d)->fill(), fill);
        EXPECT_EQ(square(&s, d)->textColour(), d >= 13 && d <= 15 ? QColor(Qt::white) : scheme.onSurface);
        EXPECT_EQ(square(&s, d)->today(), d == 20);
    }
    const QStringList legend = visibleTexts(s.findChild<QWidget*>(QStringLiteral("ovu-legend")));
    EXPECT_EQ(legend, (QStringList{QStringLiteral("Ovulasyon"), QStringLiteral("En verimli"), QStringLiteral("Verimli"),
                                   QStringLiteral("Bugün")}));
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("Döngü şeridi (1–28. gün)")));
    // Each row starts 28 days after the one before: 1 March, 29 March, 26 April. The offsets
    // within a cycle stay the same, so ovulation falls 14 days after each start.
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-cycle-1")),
              QStringLiteral("1. döngü · adet 1 Mart · ovulasyon 15 Mart · verimli 10\u201315 Mart"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-cycle-2")),
              QStringLiteral("2. döngü · adet 29 Mart · ovulasyon 12 Nisan · verimli 7\u201312 Nisan"));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-cycle-3")),
              QStringLiteral("3. döngü · adet 26 Nisan · ovulasyon 10 Mayıs · verimli 5\u201310 Mayıs"));

    // A new date keeps the old result until the next calculation.
    s.setLastPeriod(QDate(2025, 3, 20));
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-ovulation")),
              QStringLiteral("Cumartesi, 15 Mart 2025 (döngünün 15. günü)"));
    s.calculate();
    // Day 15 counted from 20 March is 3 April, so the fertile range crosses a month end and names
    // both months, while the peak lies within April and names it once.
    EXPECT_EQ(shown(&s, QStringLiteral("ovu-fertile")),
              QStringLiteral("29 Mart \u2013 3 Nisan · en verimli: 1\u20133 Nisan"));
    // The period now starts today, so the frame has moved from day 20 to day 1.
    EXPECT_EQ(framed(&s).size(), 1);
    EXPECT_EQ(framed(&s).first()->day(), 1);
}

TEST_F(OvulasyonScreenTest, InputChecks)
{
    const QString cycleWhole = QStringLiteral("Döngü uzunluğunu gün olarak, tam sayı girin (örn. 28).");
    const QString lutealWhole = QStringLiteral("Luteal faz uzunluğunu gün olarak, tam sayı girin (varsayılan 14).");
    const QString gap = QStringLiteral("Luteal faz, döngü uzunluğundan en az 6 gün kısa olmalı.");
    const QString old = QStringLiteral("Son adet tarihi bir yıldan eski; güncel bir tarih girin.");
    const QDate today(2025, 3, 20);
    // The rows sit on both sides of the limits. 21 - 16 leaves 5 days and is refused, 22 - 16
    // leaves 6 and passes. Lengths 24 and 35 count as regular; 23 and 36 pass with the irregular
    // note. A date 365 days back passes, 366 does not. Blanks around a number are ignored, but
    // "14,0" is not taken as a whole number.
    const struct {
        QDate last;
        const char* cycle;
        const char* luteal;
        QString message; // empty: accepted
        bool irregular;
    } cases[] = {
        {today.addDays(-10), "28.5", "14", cycleWhole, false},
        {today.addDays(-10), "", "14", cycleWhole, false},
        {today.addDays(-10), "28", "", lutealWhole, false},
        {today.addDays(-10), "28", "14,0", lutealWhole, false},
        {today.addDays(-10), "21", "16", gap, false},
        {today.addDays(-10), "22", "16", {}, true},
        {today.addDays(-10), "23", "14", {}, true},
        {today.addDays(-10), "24", "14", {}, false},
        {today.addDays(-10), "35", "14", {}, false},
        {today.addDays(-10), "36", "14", {}, true},
        {today.addDays(-10), " 30 ", "14", {}, false},
        {today.addDays(-365), "28", "14", {}, false},
        {today.addDays(-366), "28", "14", old, false},
        {today.addDays(1), "28", "14", QStringLiteral("Son adet tarihi gelecekte olamaz."), false},
        {today.addDays(-10), "46", "14", QStringLiteral("Döngü uzunluğu 21-45 gün arasında olmalı."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last.toString(Qt::ISODate).toStdString() << " " << c.cycle << " "
                                        << c.luteal);
        // A good result comes first, so the empty cycles() expected below shows that a refused
        // input clears it, not that there was nothing to clear.
        OvulasyonScreen s;
        s.setLastPeriod(today.addDays(-3));
        s.calculate();
        ASSERT_FALSE(s.cycles().isEmpty());
        s.setLastPeriod(c.last);
        enter(s, QString::fromUtf8(c.cycle), QString::fromUtf8(c.luteal));
        EXPECT_EQ(shownError(&s), c.message);
        EXPECT_EQ(s.cycles().isEmpty(), !c.message.isEmpty());
        EXPECT_EQ(shownResult(&s) != nullptr, c.message.isEmpty());
        EXPECT_EQ(shown(&s, QStringLiteral("ovu-irregular")) != QStringLiteral("(none)"), c.irregular);
        if (!c.message.isEmpty()) {
            // Errors on this screen are in normal weight; the tests of the dose screen expect
            // bold.
            EXPECT_FALSE(s.findChild<CalcErrorBox*>()->messageLabel()->font().bold());
        }
    }
    // With no date chosen, the default lengths are not enough for a result.
    OvulasyonScreen s;
    s.calculate();
    EXPECT_EQ(shownError(&s), QStringLiteral("Son adetin ilk gününü seçin."));

    // Cycle 22 with luteal 16: ovulation on day 7, fertile squares 2 to 7.
    s.setLastPeriod(today.addDays(-3));
    // 22 - 16 + 1 = 7, and five days before that is day 2, so day 1 keeps the plain colour.
    enter(s, QStringLiteral("22"), QStringLiteral("16"));
    EXPECT_EQ(s.cycles().first().ovulationCycleDay, 7);
    EXPECT_EQ(square(&s, 7)->fill(), AppTheme::current().scheme.primary);
    EXPECT_EQ(square(&s, 2)->fill(), OvulasyonScreen::fertileColour());
    EXPECT_EQ(square(&s, 1)->fill(), AppTheme::current().scheme.surfaceContainerHighest);
}

TEST_F(OvulasyonScreenTest, TodayPastTheCycleFramesNothing)
{
    OvulasyonScreen s;
    // Counted from 1 February, 20 March is day 48, past the 28 squares. The legend then drops its
    // entry for today as well.
    s.setLastPeriod(QDate(2025, 2, 1));
    s.calculate();
    ASSERT_EQ(s.cycles().size(), 3);
    EXPECT_TRUE(framed(&s).isEmpty());
    EXPECT_FALSE(visibleTexts(s.findChild<QWidget*>(QStringLiteral("ovu-legend"))).contains(QStringLiteral("Bugün")));
    EXPECT_EQ(s.findChild<QWidget*>(QStringLiteral("ovu-strip"))
                  ->findChildren<CycleDaySquare*>(QRegularExpression(QStringLiteral("^day-")))
                  .size(),
              28);
    // The last day of the cycle is still framed.
    s.setLastPeriod(QDate(2025, 2, 21));
    s.calculate();
    ASSERT_EQ(framed(&s).size(), 1);
    EXPECT_EQ(framed(&s).first()->day(), 28);
}

TEST_F(OvulasyonScreenTest, PickerRangeAndTheAdvancedSection)
{
    EXPECT_EQ(OvulasyonScreen::pickerFirstDay(QDate(2025, 3, 20)), QDate(2024, 3, 20));
    // 2023 has no 29 February. QDate::addYears(-1) alone would give 28 February, one day before
    // the date expected here.
    EXPECT_EQ(OvulasyonScreen::pickerFirstDay(QDate(2024, 2, 29)), QDate(2023, 3, 1));
    // Across a 29 February the earliest day offered is 366 days back, which the check refuses.
    const QDate leapSpan(2024, 3, 20);
    const QDate first = OvulasyonScreen::pickerFirstDay(leapSpan);
    EXPECT_EQ(first.daysTo(leapSpan), 366);
    // The validator gets the current time as an argument, so these two checks do not depend on the
    // clock set in SetUp(). std::nullopt means accepted: one day later is 365 days back and
    // passes.
    EXPECT_EQ(validateOvulationInput(28, first, 14, QDateTime(leapSpan, QTime(8, 0))),
              QStringLiteral("Son adet tarihi bir yıldan eski; güncel bir tarih girin."));
    EXPECT_EQ(validateOvulationInput(28, first.addDays(1), 14, QDateTime(leapSpan, QTime(8, 0))), std::nullopt);

    OvulasyonScreen s;
    // isVisible() is true only for widgets in a shown window, so the checks of the advanced
    // section need this.
    s.show();
    EXPECT_EQ(field(&s, QStringLiteral("dongu"))->text(), QStringLiteral("28"));
    EXPECT_EQ(field(&s, QStringLiteral("luteal"))->text(), QStringLiteral("14"));
    EXPECT_FALSE(s.advancedSection()->isVisible());
    s.advancedToggle()->click();
    EXPECT_TRUE(s.advancedSection()->isVisible());
    EXPECT_TRUE(field(&s, QStringLiteral("luteal"))->isVisible());
    s.advancedToggle()->click();
    EXPECT_FALSE(s.advancedSection()->isVisible());
    const QList<QLabel*> sources = s.findChild<CalcSourcesCard*>()->sourceLabels();
    // An assertion, because the next line reads index 3.
    ASSERT_EQ(sources.size(), 4);
    EXPECT_TRUE(sources[3]->text().startsWith(QStringLiteral("ACOG Committee Opinion No. 700")));
}

TEST_F(OvulasyonScreenTest, ThePickerOffersAYearBackToToday)
{
    // Events run first so that the shown window is ready for the click. The dialog is looked up
    // after mouseClick() returns, so opening it must not block.
    const auto openPicker = [](OvulasyonScreen& s) {
        processEventsFor(20);
        QTest::mouseClick(s.dateRow(), Qt::LeftButton);
        return openDatePicker();
    };
    OvulasyonScreen s;
    s.show();
    DatePickerDialog* picker = openPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Son adetin ilk günü"));
    // With no date chosen yet, the picker starts on today.
    EXPECT_EQ(picker->selectedDate(), QDate(2025, 3, 20));
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2024, 3, 20));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2025, 3, 20));
    picker->calendar()->setSelectedDate(QDate(2025, 3, 1));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // Polled, since the date may reach the screen after the click has returned.
    EXPECT_TRUE(waitFor([&] { return s.lastPeriod() == QDate(2025, 3, 1); }));
    EXPECT_EQ(s.dateRow()->value(), QStringLiteral("Cumartesi, 1 Mart 2025"));

    // It opens on the chosen day; a cancelled picker changes nothing.
    picker = openPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedDate(), QDate(2025, 3, 1));
    picker->calendar()->setSelectedDate(QDate(2025, 3, 5));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // Gives a late change time to arrive; without it the next check could pass too early.
    processEventsFor(20);
    EXPECT_EQ(s.lastPeriod(), QDate(2025, 3, 1));

    // A 29 February rolls over to 1 March of the year before.
    setToday(QDate(2024, 2, 29));
    // A new screen, built after the clock has moved. It has no date, and cancelling must leave it
    // that way.
    OvulasyonScreen leap;
    leap.show();
    picker = openPicker(leap);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2023, 3, 1));
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_FALSE(leap.lastPeriod());
}

TEST_F(OvulasyonScreenTest, LooksRightWideAndNarrowWithLargeText)
{
    // 36 is above the regular range, so the irregular note is shown, and the advanced section is
    // open: more text has to fit into 380 pixels at 1.3 times the size.
    for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("ovulasyon_wide")},
                                            std::tuple{QSize(380, 720), 1.3, QStringLiteral("ovulasyon_narrow")}}) {
        // Applied before the screen is built, so that it is built with this brightness and text
        // scale.
        applyAppearance(Brightness::light, scale);
        OvulasyonScreen s;
        s.setLastPeriod(QDate(2025, 3, 1));
        s.advancedToggle()->click();
        type(&s, QStringLiteral("dongu"), QStringLiteral("36"));
        s.calculate();
        lookAt(&s, size, name);
        expectFitsWidth(&s, name);
    }
    applyAppearance(Brightness::dark, 1.0);
    OvulasyonScreen s;
    s.setLastPeriod(QDate(2025, 3, 1));
    s.calculate();
    lookAt(&s, QSize(1000, 720), QStringLiteral("ovulasyon_dark"));
    expectFitsWidth(&s, QStringLiteral("ovulasyon_dark"));
}
