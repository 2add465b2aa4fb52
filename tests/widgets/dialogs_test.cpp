// Where a dialog opens: centred on the window it belongs to, by its own size,
// kept on the screen; a place the caller gave it stays.
#include "widgets/dialogs.h"

#include "common/test_support.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <optional>

using namespace rudo;

TEST(DialogsTest, ADialogOpensCentredOnItsWindowAndStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint origin = screen.topLeft();
    struct Case {
        const char* name;
        QRect window;
        QSize dialog;
        std::optional<QPoint> placedByCaller;
    };
    const Case cases[] = {
        {"small", QRect(origin + QPoint(100, 80), QSize(600, 400)), QSize(200, 100), {}},
        // A tall dialog has its middle at the window's middle, not 40 pixels above it.
        {"tall", QRect(origin + QPoint(100, 80), QSize(600, 400)), QSize(300, 380), {}},
        // The window reaches past the screen's foot: the dialog stops at it.
        {"at the foot", QRect(origin + QPoint(100, screen.height() - 300), QSize(600, 400)), QSize(300, 300), {}},
        {"placed", QRect(origin + QPoint(100, 80), QSize(600, 400)), QSize(200, 100), origin + QPoint(10, 20)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        auto* dialog = new QDialog(&window);
        dialog->setFixedSize(c.dialog);
        if (c.placedByCaller)
            dialog->move(*c.placedByCaller);
        QCoro::Task<int> shown = showDialog(dialog);
        ASSERT_TRUE(dialog->isVisible()) << c.name;
        const QRect frame = dialog->frameGeometry();
        if (c.placedByCaller) {
            EXPECT_EQ(frame.topLeft(), *c.placedByCaller) << c.name;
        } else {
            EXPECT_EQ(frame.center().x(), window.geometry().center().x()) << c.name;
            if (window.geometry().bottom() <= screen.bottom())
                EXPECT_EQ(frame.center().y(), window.geometry().center().y()) << c.name;
            else
                EXPECT_EQ(frame.bottom(), screen.bottom()) << c.name;
        }
        dialog->reject();
        EXPECT_EQ(test::runTask(std::move(shown)), int(QDialog::Rejected)) << c.name;
    }
}
