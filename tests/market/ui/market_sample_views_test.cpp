/*
 * Checks the texts of the sample banner and tag and then, in the light and the dark theme, the
 * colours they really paint. Both widgets are built once and kept while the theme changes, so they
 * must recolour while on display. Colours are read from grabbed pixels rather than from style
 * sheets.
 */
#include "calculators/ui/screen_test_support.h"
#include "market/ui/market_sample_views.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

namespace rudo {
namespace {

using test::applyAppearance;
using test::ScreenTest;

// The colour painted in the middle of the left padding.
QColor backgroundOf(QWidget* w)
{
    const QImage image = w->grab().toImage();
    // Two pixels from the left edge at half height keeps clear of the text and the corners. This
    // holds only while the left padding is wider than that.
    return image.pixelColor(2, image.height() / 2);
}

TEST_F(ScreenTest, SampleBannerAndTagTakeTheThemesTertiaryColours)
{
    QWidget host;
    host.setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(&host);
    auto* banner = new MarketSampleBanner;
    auto* tag = new MarketSampleTag;
    column->addWidget(banner);
    column->addWidget(tag);
    host.resize(520, 160);
    host.show();
    // Layout and styling must be finished before texts are read or pixels grabbed; the same holds
    // after each change of theme below.
    test::settle();

    EXPECT_EQ(banner->objectName(), QStringLiteral("market-sample-banner"));
    const QStringList texts = test::visibleTexts(banner);
    EXPECT_TRUE(texts.contains(QStringLiteral("Örnek veri — henüz anlaşmalı firma yok")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Buradaki ürünler, satıcılar ve fiyatlar ekranı göstermek için "
                                              "uydurulmuştur; gerçek teklif değildir.")));
    EXPECT_EQ(tag->text(), QStringLiteral("ÖRNEK"));

    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        const bool dark = b == Brightness::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        applyAppearance(b, 1.0);
        test::settle();
        // The two themes share one colour in swapped roles: FFD8E4 is the background in light and
        // the text in dark.
        const QColor background = dark ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4);
        const QColor text = dark ? QColor(0xFF, 0xD8, 0xE4) : QColor(0x31, 0x11, 0x1D);
        EXPECT_EQ(backgroundOf(banner), background);
        EXPECT_EQ(backgroundOf(tag), background);
        auto* title = banner->findChild<QLabel*>(QStringLiteral("market-sample-title"));
        ASSERT_NE(title, nullptr);
        // What the label draws: its darkest (light theme) or lightest (dark) pixel is the text colour.
        const QImage drawn = title->grab().toImage();
        QColor extreme = drawn.pixelColor(0, 0);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // Smoothed glyph edges are blends of text and background, so they lie between the
                // two in lightness. Only a fully covered pixel has the exact text colour, and it
                // is the extreme one.
                if (dark ? c.lightness() > extreme.lightness() : c.lightness() < extreme.lightness())
                    extreme = c;
            }
        EXPECT_EQ(extreme, text);
        EXPECT_TRUE(test::saveScreenshot(&host, dark ? QStringLiteral("market_sample_dark")
                                                     : QStringLiteral("market_sample_light")));
    }
}

} // namespace
} // namespace rudo
