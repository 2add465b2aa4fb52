// The shared tap pieces: the tappable frame and the filter and action chips.
#include "common/test_support.h"
#include "widgets/choice_chip.h"
#include "widgets/tappable_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;

TEST(TappableFrameTest, APressAndReleaseInsideOrEnterTapsAndATapMayDeleteTheFrame)
{
    int taps = 0;
    QWidget host;
    host.resize(200, 100);
    auto* frame = new TappableFrame(&host, [&] { ++taps; });
    frame->setGeometry(0, 0, 100, 40);
    auto* label = new QLabel(QStringLiteral("Satır"), frame);
    label->setGeometry(10, 10, 50, 20);
    host.show();
    test::processEventsFor(5);
    EXPECT_EQ(frame->focusPolicy(), Qt::StrongFocus);

    QTest::mouseClick(frame, Qt::LeftButton);
    QTest::mouseClick(label, Qt::LeftButton); // a click on a child counts
    EXPECT_EQ(taps, 2);
    // Released outside, or another button: no tap.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(5, 5));
    // (150, 80) is within the host but outside the 100 by 40 frame, so the press made inside is
    // dropped.
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseClick(frame, Qt::RightButton);
    EXPECT_EQ(taps, 2);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(frame, key);
    // Two clicks from before plus one tap for each of the three keys.
    EXPECT_EQ(taps, 5);

    // A tap that rebuilds the row deletes it on the way.
    QPointer<TappableFrame> doomed = new TappableFrame(&host);
    // This frame is added after the host was shown, so it needs its own show() below before it can
    // be clicked.
    doomed->setGeometry(0, 50, 100, 40);
    // The frame is destroyed while its own release handler is still running, so that handler must
    // not touch any member after calling the callback. The QPointer turns null by itself, which
    // the last check relies on.
    doomed->setOnTap([&doomed] { delete doomed.data(); });
    doomed->show();
    QTest::mousePress(doomed, Qt::LeftButton, {}, QPoint(5, 5));
    // Built by hand and sent directly, so the handler has finished, and the frame is gone, when
    // sendEvent returns.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), doomed->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(doomed, &release);
    EXPECT_TRUE(doomed.isNull());
}

TEST(ChoiceChipTest, ASelectedChipShowsATickAndTheActionChipItsGlyph)
{
    QWidget host;
    QToolButton* chip = choiceChip(QStringLiteral("Tümü"), false, QStringLiteral("tur-hepsi"), &host);
    EXPECT_EQ(chip->objectName(), QStringLiteral("tur-hepsi"));
    EXPECT_TRUE(chip->isCheckable());
    EXPECT_EQ(chip->text(), QStringLiteral("Tümü"));
    setChipSelected(chip, true);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_EQ(chip->text(), QStringLiteral("✓ Tümü"));
    // The tick is part of the visible text only; a screen reader gets the bare label.
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Tümü"));
    EXPECT_GT(chip->font().weight(), QFont::Normal);
    // Deselecting must take away both the tick and the heavier font, or repeated toggling would
    // pile up marks.
    setChipSelected(chip, false);
    EXPECT_EQ(chip->text(), QStringLiteral("Tümü"));
    EXPECT_EQ(chip->font().weight(), QFont::Normal);

    QToolButton* action = actionChip(QStringLiteral("mail"), QStringLiteral("E-posta"), QStringLiteral("oda-eposta"),
                                     &host);
    // An action chip keeps no selected state, so it cannot be checked.
    EXPECT_FALSE(action->isCheckable());
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_EQ(action->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(action->text(), QStringLiteral("E-posta"));
}
