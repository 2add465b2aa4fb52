#pragma once
// The fixture of the finance screen tests: a window with an AppShell, the
// finance boxes open, "now" fixed, and helpers to push screens, read the
// snack bar, find dialogs, click rows and pick dates.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "finance/finance_test_support.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/entity_list_scaffold.h"
#include "personal/ui/record_row_delegate.h"
#include "widgets/app_shell.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/snack_bar.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace rudo::test {

class FinanceScreenTest : public FinanceBoxesTest {
protected:
    static inline const QDateTime kNow{QDate(2025, 3, 10), QTime(15, 30)};

    void SetUp() override
    {
        FinanceBoxesTest::SetUp();
        TrClock::setNow(kNow);
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        window.closeShell();
        FinanceBoxesTest::TearDown();
    }

    template <typename S>
    S* push(S* screen)
    {
        pushed.emplace(shell->push(screen));
        waitFor([screen] { return screen->isVisible(); });
        processEventsFor(10);
        return screen;
    }
    // Waits for the page on top to be of type S.
    template <typename S>
    S* topPage()
    {
        S* page = nullptr;
        waitFor([&] {
            page = qobject_cast<S*>(shell->currentPage());
            return page && page->isVisible();
        });
        return page;
    }
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    template <typename D = QDialog>
    D* dialog(const QString& name)
    {
        D* found = nullptr;
        waitFor([&] {
            for (D* d : window.findChildren<D*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    static void press(QWidget* d, const QString& text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    static QStringList titles(const QListView* view)
    {
        QStringList out;
        for (int i = 0; i < view->model()->rowCount(); ++i)
            out << view->model()->index(i, 0).data().toString();
        return out;
    }
    // Clicks a part of a shown row with the mouse.
    static void clickRow(QListView* view, int row, QRect RecordRowDelegate::Parts::*part)
    {
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        auto* delegate = static_cast<RecordRowDelegate*>(view->itemDelegate());
        const QRect rect = delegate->parts(view->visualRect(index), index).*part;
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Picks a day in a date field through its picker.
    void pickDay(DateField* field, const QDate& day)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        auto* picker = dialog<DatePickerDialog>(QStringLiteral("datePickerDialog"));
        ASSERT_NE(picker, nullptr);
        picker->calendar()->setSelectedDate(day);
        picker->okButton()->click();
        ASSERT_TRUE(waitFor([&] { return field->value() == day; }));
    }
    // The window at 1000x720, then narrow at 1.3x text, saved as PNGs.
    void screenshots(const QString& name)
    {
        for (const double scale : {1.0, 1.3}) {
            ThemedLook look(scale);
            window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
            processEventsFor(40);
            EXPECT_TRUE(saveScreenshot(&window, scale > 1 ? name + QStringLiteral("_narrow_1_3") : name));
        }
        window.resize(1000, 720);
        processEventsFor(20);
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::optional<QCoro::Task<QVariant>> pushed;
};

} // namespace rudo::test
