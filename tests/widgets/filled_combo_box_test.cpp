// A drop-down in the filled field look: its arrow stays at the box's end
// through resizes and never takes a click from the box, its placeholder is in
// the hint colour; it and the underlined tabs follow a change of theme.
#include "widgets/style_helpers.h"

#include "common/test_support.h"
#include "common/themed_look.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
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

TEST(FilledComboBoxTest, DropDownsAndTabsFollowAChangeOfTheme)
{
    test::applyTheme(1.0);
    QWidget page;
    auto* box = new QComboBox(&page);
    auto* tabs = new QTabBar(&page);
    styleFilledComboBox(box);
    styleUnderlinedTabs(tabs);
    page.show();
    const AppTheme light = AppTheme::current();
    EXPECT_TRUE(box->styleSheet().contains(rgb(light.scheme.surfaceContainerHighest)));

    const AppTheme dark = buildAppTheme(Brightness::dark);
    ASSERT_NE(rgb(dark.scheme.surfaceContainerHighest), rgb(light.scheme.surfaceContainerHighest));
    // As the application switches: the theme, its palette and its style sheet.
    AppTheme::setCurrent(dark);
    QApplication::setPalette(dark.palette());
    qApp->setStyleSheet(dark.styleSheet(1.0));
    EXPECT_TRUE(test::waitFor([&] {
        return box->styleSheet().contains(rgb(dark.scheme.surfaceContainerHighest))
               && tabs->styleSheet().contains(rgb(dark.scheme.primary));
    }));
    test::applyTheme(1.0);
}

// A placeholder ("Banka seçin") is drawn in the hint colour of the text fields,
// a choice in their text colour, also when the box was emptied unannounced.
TEST(FilledComboBoxTest, APlaceholderTakesTheHintColourOfTheTextFieldsAndAChoiceTheirTextColour)
{
    test::applyTheme(1.0);
    QWidget page;
    auto* field = new QLineEdit(&page);
    field->setPlaceholderText(QStringLiteral("Örn. 1234"));
    auto* box = new QComboBox(&page);
    box->setPlaceholderText(QStringLiteral("Banka seçin"));
    box->addItems({QStringLiteral("Ziraat"), QStringLiteral("Vakıf")});
    box->setCurrentIndex(-1);
    styleFilledComboBox(box);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QColor hint = field->palette().color(QPalette::PlaceholderText);
    const QColor value = field->palette().color(QPalette::Text);
    ASSERT_NE(hint, value);
    const auto boxText = [box] {
        box->repaint();
        return box->palette().color(QPalette::Text);
    };
    EXPECT_EQ(boxText(), hint);
    box->setCurrentIndex(1);
    EXPECT_EQ(boxText(), value);
    {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
    }
    EXPECT_EQ(boxText(), hint);
    // Without a placeholder text an empty box shows nothing to colour.
    box->setPlaceholderText({});
    EXPECT_EQ(boxText(), value);
}
