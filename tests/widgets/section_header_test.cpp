/*
 * Checks that a header shows its title in capitals while keeping the original spelling, and that
 * its style sheet takes up the primary colour again when it receives a palette change event.
 */
#include "widgets/app_theme.h"
#include "widgets/section_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

using namespace rudo;

TEST(SectionHeaderTest, TheTitleIsInTurkishUpperCaseBoldInThePrimaryColour)
{
    SectionHeader recent(QStringLiteral("Son bakılanlar"));
    EXPECT_EQ(recent.text(), QStringLiteral("SON BAKILANLAR"));
    EXPECT_EQ(recent.title(), QStringLiteral("Son bakılanlar"));
    SectionHeader favourites(QStringLiteral("Favoriler"));
    // Turkish capitals keep i and ı apart: "Favoriler" needs İ, while "bakılanlar" above needs I.
    // Default upper-casing would give "FAVORILER".
    EXPECT_EQ(favourites.text(), QStringLiteral("FAVORİLER"));
    EXPECT_EQ(favourites.font().weight(), QFont::Bold);
    EXPECT_GT(favourites.font().letterSpacing(), 0);
    EXPECT_TRUE(favourites.styleSheet().contains(AppTheme::current().scheme.primary.name(QColor::HexRgb)));

    // A change of theme recolours it.
    const AppTheme light = AppTheme::current();
    // The current theme is shared, so the copy taken above is put back at the end.
    AppTheme::setCurrent(buildAppTheme(Brightness::dark));
    QEvent change(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(&favourites, &change);
    EXPECT_TRUE(favourites.styleSheet().contains(AppTheme::current().scheme.primary.name(QColor::HexRgb)));
    AppTheme::setCurrent(light);
}
