// The wheel over a form: value controls take it only while focused; otherwise
// the form scrolls.
#include "widgets/wheel_guard.h"

#include "common/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// One notch down over the middle of the widget.
void wheelDown(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// A tall scrolling form with a text field, then the control near its top;
// the text field has the focus.
struct Form {
    QScrollArea area;
    QWidget* column = new QWidget;
    QLineEdit* name = new QLineEdit;

    explicit Form(QWidget* control)
    {
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(name);
        layout->addWidget(control);
        layout->addSpacing(3000);
        area.setWidget(column);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        area.activateWindow();
        name->setFocus();
        test::processEventsFor(10);
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

} // namespace

TEST(WheelGuardTest, ValueControlsTakeTheWheelOnlyWhenFocused)
{
    installWheelGuard(qApp);
    struct Case {
        const char* name;
        QWidget* control;
        std::function<QString()> value;
    };
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Kadın"), QStringLiteral("Erkek"), QStringLiteral("Belirtilmemiş")});
    auto* spin = new QSpinBox;
    spin->setValue(5);
    auto* decimal = new QDoubleSpinBox;
    decimal->setValue(2.5);
    auto* date = new QDateEdit(QDate(2025, 3, 14));
    const Case cases[] = {
        {"drop-down", combo, [combo] { return combo->currentText(); }},
        {"spin box", spin, [spin] { return QString::number(spin->value()); }},
        {"decimal spin box", decimal, [decimal] { return QString::number(decimal->value()); }},
        {"date field", date, [date] { return date->date().toString(Qt::ISODate); }},
    };
    for (const Case& c : cases) {
        Form form(c.control);
        const QString before = c.value();
        ASSERT_FALSE(c.control->hasFocus()) << c.name;
        // A wheel turn does not give the control the focus.
        EXPECT_EQ(c.control->focusPolicy(), Qt::StrongFocus) << c.name;

        wheelDown(c.control);
        EXPECT_EQ(c.value(), before) << c.name;
        EXPECT_GT(form.scrolled(), 0) << c.name;

        // Focused, the control takes the turn and the form stays.
        form.area.verticalScrollBar()->setValue(0);
        form.area.activateWindow();
        c.control->setFocus();
        ASSERT_TRUE(test::waitFor([&] { return c.control->hasFocus(); })) << c.name;
        wheelDown(c.control);
        EXPECT_NE(c.value(), before) << c.name;
        EXPECT_EQ(form.scrolled(), 0) << c.name;
    }
}
