// The square action tile of the home header.
#include "common/test_support.h"
#include "widgets/header_icon_box.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

TEST(HeaderIconBoxTest, ATapRunsTheOperationAndTheChildIsCentred)
{
    // Declared before the box because its callback holds a reference to this counter. The count is
    // never reset, so each later check includes the earlier taps.
    int taps = 0;
    auto* icon = new QLabel(QStringLiteral("x"));
    icon->setFixedSize(18, 18);
    HeaderIconBox box(icon, QStringLiteral("Ara"), [&] { ++taps; });
    QSignalSpy tapped(&box, &HeaderIconBox::tapped);
    box.show();
    test::processEventsFor(5);
    EXPECT_EQ(box.size(), QSize(30, 30));
    EXPECT_EQ(box.toolTip(), QStringLiteral("Ara"));
    // Centres are whole pixels: 18 in 30 leaves 6 on each side, so the icon spans 6 to 23 and the
    // box 0 to 29, and both centres round down to 14.
    EXPECT_EQ(icon->geometry().center(), box.rect().center());

    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tapped.count(), 1);
    // Pressed inside and released outside: no tap. A click on the child counts.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(taps, 3);

    // A new child replaces the old one.
    auto* other = new QLabel(QStringLiteral("y"));
    // Turns null once the label is destroyed, which the raw pointer could not show; icon must not
    // be used after the swap.
    QPointer<QLabel> old(icon);
    box.setChild(other);
    test::processEventsFor(5);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(box.child(), other);
}

TEST(HeaderIconBoxTest, TheBackgroundIsTheGivenColourDarkenedOnHover)
{
    HeaderIconBox plain(new QLabel, {}, {});
    HeaderIconBox coloured(new QLabel, {}, {}, QColor(0xC9, 0x3A, 0x36));
    EXPECT_GT(plain.fillColor().lightness(), 240); // near-white
    EXPECT_EQ(coloured.fillColor(), QColor(0xC9, 0x3A, 0x36));
    // Hover is sent by hand and handled before sendEvent returns, so the colour can be checked at
    // once, with neither a shown box nor a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&coloured, &enter);
    EXPECT_LT(coloured.fillColor().lightness(), QColor(0xC9, 0x3A, 0x36).lightness());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&coloured, &leave);
    EXPECT_EQ(coloured.fillColor(), QColor(0xC9, 0x3A, 0x36));
}
