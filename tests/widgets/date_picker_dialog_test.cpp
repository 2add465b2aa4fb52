// The date picker as it is typed into: Enter applies what a field holds, and
// the day picked is the one on the month shown.
#include "widgets/date_picker_dialog.h"

#include "common/test_support.h"
#include "core/background_tasks.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

QCoro::Task<> keepPicked(QCoro::Task<std::optional<QDate>> task, std::optional<std::optional<QDate>>* out)
{
    out->emplace(co_await std::move(task));
}

struct OpenPicker {
    QWidget window;
    std::optional<std::optional<QDate>> picked; // set once the picker is over
    QPointer<DatePickerDialog> dialog;

    OpenPicker(QDate initial, QDate first, QDate last)
    {
        window.resize(600, 500);
        window.show();
        startDetached(keepPicked(pickDate(&window, initial, first, last, QStringLiteral("Doğum tarihi")), &picked));
        waitFor([this] { return (dialog = window.findChild<DatePickerDialog*>()) && dialog->isVisible(); });
    }
    ~OpenPicker()
    {
        if (dialog)
            dialog->reject();
        waitFor([this] { return picked.has_value(); });
    }
    QCalendarWidget* calendar() const { return dialog->calendar(); }
    QWidget* days() const { return calendar()->findChild<QTableView*>(); }
    QSpinBox* yearField() const { return calendar()->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")); }
    // Opens the year field as a click on the year does and types into it.
    void typeYear(const QString& year) const
    {
        QTest::mouseClick(calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")),
                          Qt::LeftButton);
        waitFor([this] { return yearField()->isVisible() && yearField()->hasFocus(); });
        yearField()->selectAll();
        QTest::keyClicks(yearField(), year);
    }
};

} // namespace

TEST(DatePickerDialogTest, EnterInTheYearFieldTurnsToTheYearTypedAndASecondEnterPicksThatDay)
{
    struct Case {
        const char* name;
        QDate initial, first, last;
        QString typed;
        QDate shown; // the day picked once the year is applied
    };
    const Case cases[] = {
        {"a birth year", QDate(2025, 5, 20), QDate(1900, 1, 1), QDate(2025, 5, 20), QStringLiteral("1980"),
         QDate(1980, 5, 20)},
        // 29 February has no day in a common year: the month's last day.
        {"from a leap day", QDate(2024, 2, 29), QDate(1900, 1, 1), QDate(2030, 12, 31), QStringLiteral("2023"),
         QDate(2023, 2, 28)},
        // The same day in the first year falls before the first selectable day.
        {"the first year", QDate(2010, 3, 10), QDate(2000, 6, 15), QDate(2030, 12, 31), QStringLiteral("2000"),
         QDate(2000, 6, 15)},
    };
    for (const Case& c : cases) {
        OpenPicker p(c.initial, c.first, c.last);
        ASSERT_TRUE(p.dialog) << c.name;
        p.typeYear(c.typed);
        QTest::keyClick(p.yearField(), Qt::Key_Return);
        processEventsFor(20);
        ASSERT_FALSE(p.picked.has_value()) << c.name << ": Enter in the year field closed the picker";
        EXPECT_FALSE(p.yearField()->isVisible()) << c.name;
        EXPECT_EQ(p.calendar()->yearShown(), c.shown.year()) << c.name;
        EXPECT_EQ(p.calendar()->monthShown(), c.shown.month()) << c.name;
        EXPECT_EQ(p.dialog->selectedDate(), c.shown) << c.name;
        // Enter again, now on the days, picks the day shown.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return p.picked.has_value(); })) << c.name;
        EXPECT_EQ(*p.picked, std::optional<QDate>(c.shown)) << c.name;
    }
}

TEST(DatePickerDialogTest, EscapeInTheYearFieldKeepsTheYearAndThePicker)
{
    OpenPicker p(QDate(2025, 5, 20), QDate(1900, 1, 1), QDate(2025, 12, 31));
    ASSERT_TRUE(p.dialog);
    p.typeYear(QStringLiteral("1980"));
    QTest::keyClick(p.yearField(), Qt::Key_Escape);
    processEventsFor(20);
    ASSERT_FALSE(p.picked.has_value());
    EXPECT_EQ(p.calendar()->yearShown(), 2025);
    EXPECT_EQ(p.dialog->selectedDate(), QDate(2025, 5, 20));
}

TEST(DatePickerDialogTest, DigitsTypedOverTheDaysLeaveTheDayShownForEnter)
{
    // Qt's own typing over the days starts from a day other than the one shown
    // (here the last selectable one) and clamps each digit to the range: it
    // would pick a day nobody typed nor saw.
    OpenPicker p(QDate(2025, 5, 20), QDate(1900, 1, 1), QDate(2025, 12, 31));
    ASSERT_TRUE(p.dialog);
    p.days()->setFocus();
    QTest::keyClicks(p.days(), QStringLiteral("7.03.1980"));
    EXPECT_EQ(p.dialog->selectedDate(), QDate(2025, 5, 20));
    QTest::keyClick(p.days(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return p.picked.has_value(); }));
    EXPECT_EQ(*p.picked, std::optional<QDate>(QDate(2025, 5, 20)));
}

TEST(DatePickerDialogTest, TurningTheMonthTakesThePickedDayAlong)
{
    struct Case {
        const char* name;
        const char* button;
        QDate initial;
        QDate picked;
    };
    const Case cases[] = {
        {"next", "qt_calendar_nextmonth", QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {"previous", "qt_calendar_prevmonth", QDate(2024, 3, 15), QDate(2024, 2, 15)},
    };
    for (const Case& c : cases) {
        OpenPicker p(c.initial, QDate(1900, 1, 1), QDate(2030, 12, 31));
        ASSERT_TRUE(p.dialog) << c.name;
        QTest::mouseClick(p.calendar()->findChild<QToolButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(p.calendar()->monthShown(), c.picked.month()) << c.name;
        QTest::mouseClick(p.dialog->okButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return p.picked.has_value(); })) << c.name;
        EXPECT_EQ(*p.picked, std::optional<QDate>(c.picked)) << c.name;
    }
}
