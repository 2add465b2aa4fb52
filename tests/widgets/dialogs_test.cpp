// Where a dialog opens: centred on the window it belongs to, by its own size,
// kept on the screen; a place the caller gave it stays. A dialog taller than
// its screen scrolls its content above its buttons.
#include "widgets/dialogs.h"

#include "common/test_support.h"
#include "common/themed_look.h"
#include "widgets/screen_layout.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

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

namespace {

// A dialog as the shared helpers build it: a title, a text of the given
// number of sentences and "Vazgeç" / "Tamam" at its foot.
QDialog* textDialog(QWidget* window, int sentences, QLabel** text, QPushButton** ok, bool roomAboveButtons = false)
{
    QDialog* dialog = makeTitledDialog(window, QStringLiteral("Uzun bir uyarı"));
    QStringList lines;
    for (int i = 1; i <= sentences; ++i)
        lines << QStringLiteral("%1. Bu cümle, metnin her satırına kaydırılarak ulaşılabildiğini gösterir.").arg(i);
    *text = textLabel(lines.join(QLatin1Char(' ')), 14, dialog);
    dialog->layout()->addWidget(*text);
    if (roomAboveButtons)
        static_cast<QVBoxLayout*>(dialog->layout())->addStretch(1);
    QHBoxLayout* row = dialogButtonRow(dialog);
    row->addWidget(makeTextButton(QStringLiteral("Vazgeç"), dialog));
    *ok = makeFilledButton(QStringLiteral("Tamam"), dialog);
    row->addWidget(*ok);
    return dialog;
}

// Whether the widget lies wholly within the dialog's own area.
bool inside(QWidget* widget, QDialog* dialog)
{
    return dialog->rect().contains(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()));
}

} // namespace

TEST(DialogsTest, ADialogTallerThanItsScreenScrollsItsTextAndKeepsItsButtonsInView)
{
    test::ThemedLook look(1.5);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        int sentences;
        int availableHeight; // 0: the screen's
        bool roomAboveButtons;
        bool scrolls;
    };
    const Case cases[] = {
        {"short", 2, 0, false, false},
        {"long, on the screen", 40, 0, false, true},
        // The height of a 1280×800 screen, whatever the screen of the test.
        {"long, on 800 pixels", 40, 800, false, true},
        // The room kept above the buttons goes to the scroll area, not between it and them.
        {"long, with room above the buttons", 40, 800, true, true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setGeometry(QRect(screen.topLeft() + QPoint(20, 20), QSize(700, 500)));
        window.show();
        QLabel* text = nullptr;
        QPushButton* ok = nullptr;
        QPointer<QDialog> dialog = textDialog(&window, c.sentences, &text, &ok, c.roomAboveButtons);
        if (c.availableHeight > 0)
            fitDialogToHeight(dialog, c.availableHeight);
        QCoro::Task<int> shown = showDialog(dialog);
        const int limit = c.availableHeight > 0 ? c.availableHeight : screen.height();
        // Fitted once it is shown and laid out: waited for, not timed.
        waitFor([&] {
            return dialog->isVisible() && dialog->frameGeometry().height() <= limit
                   && (dialog->findChild<QScrollArea*>() != nullptr) == c.scrolls
                   && text->height() >= text->heightForWidth(text->width());
        });
        EXPECT_LE(dialog->frameGeometry().height(), limit) << c.name;
        EXPECT_TRUE(ok->isVisible() && inside(ok, dialog)) << c.name;
        // The whole text has the height its lines need, in view or in a scroll area.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << c.name;
        auto* area = dialog->findChild<QScrollArea*>();
        EXPECT_EQ(area != nullptr, c.scrolls) << c.name;
        if (area) {
            EXPECT_TRUE(area->widget()->isAncestorOf(text)) << c.name;
            EXPECT_FALSE(area->isAncestorOf(ok)) << c.name;
            EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << c.name;
            EXPECT_GE(area->viewport()->width(), text->width()) << c.name;
            EXPECT_LE(ok->mapTo(dialog, QPoint(0, 0)).y() - area->geometry().bottom(), 30) << c.name;
        } else {
            EXPECT_TRUE(inside(text, dialog)) << c.name;
        }
        test::saveScreenshot(dialog, QStringLiteral("dialog_fit_%1").arg(c.sentences));
        dialog->reject();
        EXPECT_EQ(test::runTask(std::move(shown)), int(QDialog::Rejected)) << c.name;
        delete dialog;
    }
}

TEST(DialogsTest, ADialogThatGrowsPastTheScreensFootMovesUp)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    window.show();
    QLabel* text = nullptr;
    QPushButton* ok = nullptr;
    QPointer<QDialog> dialog = textDialog(&window, 2, &text, &ok);
    // Placed low, as a dialog centred on a window at the screen's foot is.
    dialog->move(screen.left() + 40, screen.bottom() - 260);
    QCoro::Task<int> shown = showDialog(dialog);
    waitFor([&] { return dialog->isVisible() && dialog->frameGeometry().bottom() <= screen.bottom(); });
    ASSERT_LE(dialog->frameGeometry().bottom(), screen.bottom());
    const int before = dialog->height();
    // A message shown under the text, as a refused input shows one.
    auto* message = textLabel(QStringLiteral("Bu işlem tamamlanamadı. Bilgileri denetleyip yeniden deneyin."), 14,
                              dialog);
    static_cast<QVBoxLayout*>(dialog->layout())->insertWidget(2, message);
    message->setMinimumHeight(160);
    ASSERT_TRUE(waitFor([&] { return dialog->height() >= before + 160; }));
    waitFor([&] { return dialog->frameGeometry().bottom() <= screen.bottom(); });
    EXPECT_LE(dialog->frameGeometry().bottom(), screen.bottom());
    EXPECT_TRUE(inside(ok, dialog));
    dialog->reject();
    test::runTask(std::move(shown));
    delete dialog;
}
