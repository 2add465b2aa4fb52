// The scroll-column builder behind the full-window screens.
#include "widgets/screen_layout.h"

#include "common/test_support.h"
#include "common/themed_look.h"
#include "widgets/dialogs.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace rudo;

namespace {

// One way of building a column and what it must produce. build returns the inner column and hands
// back the scroll area through its second argument.
struct ColumnCase {
    const char* name;
    std::function<QVBoxLayout*(QWidget*, QScrollArea**)> build;
    QMargins margins;
    Qt::Alignment alignment;
    bool centred;
    int spacing;
    int parentStretch;
};

TEST(ScreenLayoutTest, EachColumnKeepsItsMarginsPlacementAndStretch)
{
    const ColumnCase cases[] = {
        {"centred", [](QWidget* p, QScrollArea** a) { return centredColumn(p, 420, a); }, QMargins(24, 24, 24, 24),
         Qt::AlignVCenter, true, 0, 0},
        {"scrolling",
         [](QWidget* p, QScrollArea** a) {
             // This builder does not hand out its area, so it is taken from the parent's layout,
             // where it was added last.
             QVBoxLayout* l = scrollingColumn(p, 420);
             *a = qobject_cast<QScrollArea*>(p->layout()->itemAt(p->layout()->count() - 1)->widget());
             return l;
         },
         QMargins(16, 16, 16, 24), Qt::AlignTop, true, 0, 1},
        {"left, spaced",
         [](QWidget* p, QScrollArea** a) {
             return scrollColumn(p, 420, {QMargins(16, 16, 16, 16), Qt::AlignTop, false, 12}, a);
         },
         QMargins(16, 16, 16, 16), Qt::AlignTop, false, 12, 0},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* root = new QVBoxLayout(&parent);
        // With a widget already in the layout, the area must land at index 1, which shows that it
        // is appended and not put in front.
        root->addWidget(new QWidget(&parent)); // a bar above
        QScrollArea* area = nullptr;
        QVBoxLayout* column = c.build(&parent, &area);
        ASSERT_NE(area, nullptr);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(root->count(), 2);
        EXPECT_EQ(root->itemAt(1)->widget(), area);
        EXPECT_EQ(root->stretch(1), c.parentStretch);
        EXPECT_TRUE(area->widgetResizable());
        EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        auto* outer = qobject_cast<QBoxLayout*>(area->widget()->layout());
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->contentsMargins(), c.margins);
        // A centred column has one item on each side of it, making three with the column at index
        // 1. A left-aligned one is the only item, at index 0.
        ASSERT_EQ(outer->count(), c.centred ? 3 : 1);
        const int at = c.centred ? 1 : 0;
        EXPECT_EQ(outer->itemAt(at)->widget(), column->parentWidget());
        EXPECT_EQ(outer->itemAt(at)->alignment(), c.alignment);
        // The stretch lets the column grow with the window, and the maximum width stops it at 420.
        EXPECT_EQ(outer->stretch(at), 1);
        EXPECT_EQ(column->parentWidget()->maximumWidth(), 420);
        EXPECT_EQ(column->spacing(), c.spacing);
        // The margins belong to the outer layout alone; if the column had its own as well, the
        // content would be inset twice.
        EXPECT_EQ(column->contentsMargins(), QMargins());
    }
}

TEST(ScreenLayoutTest, AParentWithoutLayoutKeepsTheAreaAsAChildOnly)
{
    QWidget parent;
    QScrollArea* area = nullptr;
    // There is no layout to add the area to, so it becomes a plain child, and placing and sizing
    // it is left to the caller. The braces name only the margins and leave the other options at
    // their defaults.
    QVBoxLayout* column = scrollColumn(&parent, 300, {QMargins(8, 8, 8, 24)}, &area);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(area->parentWidget(), &parent);
    EXPECT_EQ(parent.layout(), nullptr);
}

} // namespace

// A filled button given a name of its own (its key) keeps the theme's filled
// look, so its text and an icon drawn in the text colour stay readable.
TEST(ScreenLayoutTest, AFilledButtonKeepsItsLookUnderItsOwnName)
{
    test::ThemedLook look(1.0);
    const ColorScheme& s = AppTheme::current().scheme;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    QPushButton* themed = themedFilledButton(QStringLiteral("PDF yükle"), &page);
    // Renamed after it was built: a look bound to the object name would be lost at this point.
    themed->setObjectName(QStringLiteral("fatura-ice-aktar"));
    QPushButton* dialogButton = makeFilledButton(QStringLiteral("Kaydet"), &page);
    dialogButton->setObjectName(QStringLiteral("kaydet"));
    layout->addWidget(themed);
    layout->addWidget(dialogButton);
    page.resize(300, 160);
    page.show();
    test::processEventsFor(10);
    const QImage themedShot = themed->grab().toImage();
    // Eight pixels in from the left edge at half height lies beside the centred text, so the pixel
    // shows the fill and can be compared exactly.
    EXPECT_EQ(themedShot.pixelColor(8, themedShot.height() / 2), s.primary);
    EXPECT_EQ(themed->palette().color(QPalette::ButtonText), s.onPrimary);
    // Sampled four pixels above the bottom edge, below the text, for the same reason.
    const QImage dialogShot = dialogButton->grab().toImage();
    EXPECT_EQ(dialogShot.pixelColor(dialogShot.width() / 2, dialogShot.height() - 4),
              dialogButton->palette().color(QPalette::Highlight));
    test::saveScreenshot(&page, QStringLiteral("filled_buttons_renamed"));
}
