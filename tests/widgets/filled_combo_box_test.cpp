// A drop-down in the filled field look: its arrow stays at the box's end
// through resizes and never takes a click from the box.
#include "widgets/style_helpers.h"

#include "common/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace rudo;

TEST(FilledComboBoxTest, TheArrowStaysAtTheEndAndTheBoxTakesTheClick)
{
    QComboBox box;
    box.addItems({QStringLiteral("Kadın"), QStringLiteral("Erkek")});
    styleFilledComboBox(&box);
    const QList<QLabel*> arrows = box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(arrows.size(), 1);
    QLabel* arrow = arrows.front();
    for (const int width : {320, 180}) {
        box.resize(width, 44);
        box.show();
        test::waitFor([&] {
            return arrow->isVisible() && box.rect().contains(arrow->geometry())
                   && arrow->geometry().left() >= box.width() - 40;
        });
        const QRect at = arrow->geometry();
        EXPECT_TRUE(box.rect().contains(at)) << width;
        EXPECT_GE(at.left(), width - 40) << width;
        EXPECT_NEAR(at.center().y(), box.height() / 2, 2) << width;
        EXPECT_TRUE(arrow->isVisible());
    }
    // A click on the arrow is the box's own.
    EXPECT_EQ(box.childAt(arrow->geometry().center()), nullptr);
}
