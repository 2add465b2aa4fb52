// The provenance banner above a note.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "datapacks/ui/provenance_banner.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

using test::applyTheme;

// An empty optional leaves the field unset, which is a different input from a blank string; the
// tests use both. Id and title are fixed because the checks concern only source, date and status.
ContentItem item(std::optional<QString> source, std::optional<QString> date, std::optional<QString> status)
{
    ContentItem i;
    i.id = QStringLiteral("n1");
    i.title = QStringLiteral("Not");
    i.source = std::move(source);
    i.sourceDate = std::move(date);
    i.reviewStatus = std::move(status);
    return i;
}

const QString kNoSource = QStringLiteral("Kaynak belirtilmemiş — kullanmadan önce birincil kaynağa bakın");

} // namespace

// The parts appear in the order source, date, status, joined by a spaced dot, and a missing or
// blank part is dropped together with its separator. The four known status codes become sentences
// and any other status is shown as written. A warning is expected for "taslak", for "dogrulanmadi"
// and when nothing is given; a source alone, as with "WHO", is enough to avoid it.
TEST(ProvenanceBannerTest, TextAndWarningFollowTheProvenance)
{
    const std::optional<QString> none;
    const struct {
        ContentItem item;
        QString text;
        bool warning;
    } cases[] = {
        {item(none, none, QStringLiteral("resmi")), QStringLiteral("Resmî kaynaktan aktarım"), false},
        {item(none, none, QStringLiteral(" taslak ")),
         QStringLiteral("Taslak — gözden geçirilmedi, kullanmadan önce doğrulayın"), true},
        {item(none, none, QStringLiteral("dogrulanmadi")),
         QStringLiteral("Doğrulanmadı — kullanmadan önce birincil kaynağa bakın"), true},
        {item(none, none, QStringLiteral("derleme")), QStringLiteral("Derleme — klinik doğrulama yapılmadı"), false},
        {item(none, none, none), kNoSource, true},
        {item(QStringLiteral("   "), QString(), QStringLiteral("  ")), kNoSource, true}, // blanks count as nothing
        {item(none, none, QStringLiteral("Resmi")), QStringLiteral("Resmi"), false},     // case-sensitive
        {item(QStringLiteral(" TİTCK KÜB "), QStringLiteral("2023-07-15"), QStringLiteral("resmi")),
         QStringLiteral("Kaynak: TİTCK KÜB  ·  Tarih: 15.07.2023  ·  Resmî kaynaktan aktarım"), false},
        {item(QStringLiteral("   "), QStringLiteral("Mart 2023"), QStringLiteral("taslak")),
         QStringLiteral("Tarih: Mart 2023  ·  Taslak — gözden geçirilmedi, kullanmadan önce doğrulayın"), true},
        {item(QStringLiteral("WHO"), none, none), QStringLiteral("Kaynak: WHO"), false},
    };
    for (const auto& c : cases) {
        ProvenanceBanner banner(c.item);
        EXPECT_EQ(banner.text(), c.text);
        // The expected text is printed on failure because it is what tells the rows of the table
        // apart.
        EXPECT_EQ(banner.isWarning(), c.warning) << c.text.toStdString();
    }
}

// Only a complete, existing calendar date is rearranged, and the time and offset behind it are
// dropped without converting: 23:30Z on 15 July stays the 15th, even where local time is already
// the 16th. Partial dates, free text and the impossible "2024-02-31" come back unchanged.
TEST(ProvenanceBannerTest, DatesInBannerForm)
{
    const struct {
        QString stored;
        QString shown;
    } cases[] = {
        {QStringLiteral("2023-07-15"), QStringLiteral("15.07.2023")},
        {QStringLiteral(" 2023-07-15T10:00 "), QStringLiteral("15.07.2023")},
        {QStringLiteral("2023-07-15T23:30:00+03:00"), QStringLiteral("15.07.2023")},
        {QStringLiteral("2023-07-15T23:30:00.250Z"), QStringLiteral("15.07.2023")},
        {QStringLiteral("2023"), QStringLiteral("2023")},
        {QStringLiteral("2023-07"), QStringLiteral("2023-07")},
        {QStringLiteral("Mart 2023"), QStringLiteral("Mart 2023")},
        {QStringLiteral("2024-02-31"), QStringLiteral("2024-02-31")},
        {QStringLiteral("15.07.2023"), QStringLiteral("15.07.2023")},
    };
    // The stored value is trimmed here, before the call, so the row with blanks around it does not
    // test trimming inside bannerDate.
    for (const auto& c : cases)
        EXPECT_EQ(ProvenanceBanner::bannerDate(c.stored.trimmed()), c.shown) << c.stored.toStdString();
}

TEST(ProvenanceBannerTest, LooksAndFitsANarrowWindow)
{
    applyTheme(1.0);
    const ColorScheme& s = AppTheme::current().scheme;
    const std::optional<QString> none;
    // Builds a page with an official, a draft and an empty provenance, in that order. The page
    // owns its banners and the caller owns the page. The stretch at the end takes the spare
    // height, so the banners are not pulled taller than they need.
    auto build = [&](int width) {
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        auto* v = new QVBoxLayout(page);
        v->setSpacing(12);
        v->addWidget(new ProvenanceBanner(
            item(QStringLiteral("TİTCK Kısa Ürün Bilgisi"), QStringLiteral("2023-07-15"), QStringLiteral("resmi")),
            page));
        v->addWidget(new ProvenanceBanner(item(none, QStringLiteral("Mart 2023"), QStringLiteral("taslak")), page));
        v->addWidget(new ProvenanceBanner(item(none, none, none), page));
        v->addStretch(1);
        page->resize(width, 720);
        page->show();
        return page;
    };

    std::unique_ptr<QWidget> wide(build(1000));
    const auto banners = wide->findChildren<ProvenanceBanner*>();
    // The checks below index into the list, so a wrong count has to stop the test. findChildren
    // returns the banners in the order they were created, which makes 0 the official one and 1 the
    // draft.
    ASSERT_EQ(banners.size(), 3);
    EXPECT_FALSE(banners[0]->isWarning());
    EXPECT_EQ(banners[0]->textLabel()->palette().color(QPalette::WindowText), s.error);
    EXPECT_EQ(banners[0]->iconLabel()->accessibleName(), QStringLiteral("verified"));
    EXPECT_TRUE(banners[1]->isWarning());
    EXPECT_EQ(banners[1]->textLabel()->palette().color(QPalette::WindowText), s.onErrorContainer);
    // The expected name goes through resolve as well, so the check holds whatever name the icon
    // set uses for this warning sign.
    EXPECT_EQ(banners[1]->iconLabel()->accessibleName(),
              MaterialIcons::resolve(QStringLiteral("warning_amber_rounded")));
    for (ProvenanceBanner* b : banners) {
        EXPECT_TRUE(b->textLabel()->font().bold());
        EXPECT_TRUE(b->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // With at most 12 pixels of margin on each side, a banner on the 1000-pixel page must be
        // at least 976 wide.
        EXPECT_GE(b->width(), 1000 - 2 * 12); // full width of the page's column
    }
    // The warning background is the error container; the other the highest surface.
    const QImage shot = banners[1]->grab().toImage();
    // The sampled pixel is halfway across and two rows below the top edge, where the background
    // shows above the text and away from the corners.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 2)), s.errorContainer);
    const QImage calm = banners[0]->grab().toImage();
    EXPECT_EQ(QColor(calm.pixel(calm.width() / 2, 2)), s.surfaceContainerHighest);
    EXPECT_TRUE(test::saveScreenshot(wide.get(), QStringLiteral("provenance_banner_wide")));

    // Applied before the second page is built, so its banners are laid out with the larger text
    // from the start.
    applyTheme(1.3);
    std::unique_ptr<QWidget> narrow(build(340));
    // Wrapped text gets its final height only once the layout has settled. The result is ignored
    // on purpose: the loop below repeats the check and names the text that does not fit.
    test::waitFor([&] {
        for (ProvenanceBanner* b : narrow->findChildren<ProvenanceBanner*>())
            if (b->textLabel()->heightForWidth(b->textLabel()->width()) > b->textLabel()->height())
                return false;
        return true;
    });
    for (ProvenanceBanner* b : narrow->findChildren<ProvenanceBanner*>()) {
        QLabel* text = b->textLabel();
        EXPECT_LE(text->heightForWidth(text->width()), text->height()) << text->text().toStdString();
        // The banners are direct children of the page, so their geometry is already in its
        // coordinates.
        EXPECT_LE(b->geometry().right(), narrow->width());
    }
    EXPECT_TRUE(test::saveScreenshot(narrow.get(), QStringLiteral("provenance_banner_narrow")));
    narrow.reset();
    // The theme is shared by the whole process, so the normal scale is put back for the tests that
    // follow.
    applyTheme(1.0);
}
