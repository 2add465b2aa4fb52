// The topic page: tabs, search, sort chips, numbered rows and bars.
#include "pharmacy_import/ui/pharmacy_ui_support.h"

#include "analytics/pharmacy_trends.h"
#include "analytics/product_tables.h"
#include "analytics/trend_tables.h"
#include "analytics/ui/pharmacy_analysis_list_screen.h"
#include "analytics_fixture.h"
#include "common/themed_look.h"
#include "widgets/style_helpers.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

using namespace rudo;
using namespace rudo::test;

namespace {

AnalysisRow row(const QString& title, const QString& subtitle, const QString& value, std::optional<double> bar = {},
                bool warn = false)
{
    return AnalysisRow{title, subtitle, value, bar, warn};
}

// Twelve products, one of them "İlaç A.Ş.".
std::vector<AnalysisRow> twelveRows()
{
    // Values fall from 1000 TL to 450 TL in steps of 50 and the bars from 1.0 to 0.45, so the list
    // is already in descending order. Only the last row carries the warning flag.
    std::vector<AnalysisRow> rows;
    for (int i = 0; i < 12; ++i) {
        // Every subtitle contains "İlaç" as its middle part, but there it is followed by " ·".
        // Only row 6 has "İlaç A", so a query such as "ilac a" must find exactly this row.
        // Changing the firm names can break the search test.
        const QString firm = i == 6 ? QStringLiteral("İlaç A.Ş.") : QStringLiteral("Firma %1").arg(i);
        rows.push_back(row(QStringLiteral("Ürün %1 tablet").arg(i), firm + QStringLiteral(" · İlaç · 8690000%1").arg(i),
                           QStringLiteral("%1 TL").arg(1000 - i * 50), (1000 - i * 50) / 1000.0, i == 11));
    }
    return rows;
}

std::vector<AnalysisTab> threeTabs()
{
    // The tests address these tabs by index. Tab 0 has a note and three sorts, the last without
    // rows; tab 1 has no note and two sorts, the first with two rows; tab 2 has a note but no
    // rows.
    AnalysisTab products{QStringLiteral("Ürünler"),
                         QStringLiteral("Stok değeri son alış fiyatıyla; alışı bilinmeyen ürünlerde etiket fiyatıyla "
                                        "hesaplanır."),
                         {AnalysisSort{QStringLiteral("Değere göre"), twelveRows()},
                          AnalysisSort{QStringLiteral("Adede göre"), twelveRows()},
                          AnalysisSort{QStringLiteral("Mal fazlasına göre"), {}}}};
    AnalysisTab types{QStringLiteral("Türe göre"),
                      std::nullopt,
                      {AnalysisSort{QStringLiteral("Ciro"),
                                    {row("İlaç", "120 ürün, 1.400 kutu · kâr 12.000 TL (%20,0)", "60.000 TL", 1.0),
                                     row("Kozmetik", "12 ürün, 40 kutu", "1.200 TL", 0.02)}},
                       AnalysisSort{QStringLiteral("Kâr"), {row("İlaç", "", "12.000 TL")}}}};
    AnalysisTab empty{QStringLiteral("Stoktan eriyen"),
                      QStringLiteral("Dönemde satılan kutu alınandan fazla."),
                      {AnalysisSort{QStringLiteral("Tutara göre"), {}}}};
    return {products, types, empty};
}

// Looks the chip up by object name on each call, so no pointer is kept across a tab switch. The
// result is null if the shown tab has no sort with that index.
QPushButton* chip(PharmacyAnalysisListScreen& page, int i)
{
    return page.findChild<QPushButton*>(QStringLiteral("analysis-sort-%1").arg(i));
}

} // namespace

TEST(PharmacyAnalysisListScreenTest, OneTabWithOneSortHasNoStripAndNoChips)
{
    AnalysisTab tab{QStringLiteral("Net kâr"), std::nullopt, {AnalysisSort{QStringLiteral("Hesap"), twelveRows()}}};
    PharmacyAnalysisListScreen page(QStringLiteral("Net kâr ve başabaş"), {tab});
    page.resize(800, 600);
    // isVisible() is false for every child of a window that is not shown, so without show() the
    // checks for hidden widgets would pass whatever the page does.
    page.show();
    EXPECT_FALSE(page.tabBar());
    EXPECT_FALSE(page.chipRow()->isVisible());
    EXPECT_FALSE(page.noteLabel()->isVisible());
    EXPECT_EQ(page.countLabel()->text(), QStringLiteral("12 satır"));
}

TEST(PharmacyAnalysisListScreenTest, SearchFiltersFoldedTextsAndNumbersTheShownRows)
{
    PharmacyAnalysisListScreen page(QStringLiteral("Stok"), threeTabs());
    page.resize(1000, 720);
    page.show();
    QLineEdit* search = page.searchField();

    // A query without a match swaps the list for the empty label, while the count still gives the
    // total of 12.
    search->setText(QStringLiteral("yok böyle"));
    EXPECT_EQ(page.countLabel()->text(), QStringLiteral("0 / 12 satır"));
    EXPECT_TRUE(page.emptyLabel()->isVisible());
    EXPECT_FALSE(page.rowsView()->isVisible());

    // The three spellings cover plain capitals, plain small letters, and Turkish letters with
    // spaces around them. Each has to be folded to the same text as the row's "İlaç A.Ş.".
    for (const QString& query : {QStringLiteral("ILAC A"), QStringLiteral("ilac a"), QStringLiteral("  İlaç A.Ş  ")}) {
        search->setText(query);
        EXPECT_EQ(page.countLabel()->text(), QStringLiteral("1 / 12 satır")) << query.toStdString();
        ASSERT_EQ(page.rowsView()->model()->rowCount(), 1);
        EXPECT_EQ(page.rowsView()->model()->index(0).data().toString(), QStringLiteral("Ürün 6 tablet"));
        // The row is the seventh of the unfiltered list but gets number 1, because positions count
        // the shown rows.
        EXPECT_EQ(page.rowsView()->model()->index(0).data(AnalysisRowsModel::PositionRole).toInt(), 1);
    }
    search->setText(QStringLiteral("tablet"));
    // While the field holds text the count keeps its "shown / total" form, even when every row
    // matches. Only an empty field gives the plain total.
    EXPECT_EQ(page.countLabel()->text(), QStringLiteral("12 / 12 satır"));

    // The search holds across tabs.
    search->setText(QStringLiteral("kozmetik"));
    // The query was typed on tab 0, where it matches nothing. On tab 1 it matches one of two rows,
    // so the filter must be applied again to the new tab's rows.
    page.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(page.countLabel()->text(), QStringLiteral("1 / 2 satır"));
    search->clear();
    EXPECT_EQ(page.countLabel()->text(), QStringLiteral("2 satır"));
}

TEST(PharmacyAnalysisListScreenTest, AChosenSortStaysWhenSwitchingTabs)
{
    PharmacyAnalysisListScreen page(QStringLiteral("Stok"), threeTabs());
    page.resize(1000, 720);
    page.show();
    ASSERT_TRUE(page.tabBar());
    EXPECT_EQ(page.tabBar()->count(), 3);
    EXPECT_TRUE(chip(page, 0)->isChecked());
    clickWhenShown(chip(page, 2));
    EXPECT_EQ(page.shownSort(), 2);
    EXPECT_TRUE(page.emptyLabel()->isVisible()); // "Mal fazlasına göre" has no rows
    // Tab 1 has only sorts 0 and 1, so index 2 cannot be carried over. Each tab keeps its own
    // choice: this one starts at 0, and tab 0 is back at 2 on return.
    page.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(page.shownSort(), 0);
    EXPECT_FALSE(page.noteLabel()->isVisible());
    page.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(page.shownSort(), 2);
    EXPECT_TRUE(chip(page, 2)->isChecked());
    EXPECT_FALSE(chip(page, 0)->isChecked());
}

TEST(PharmacyAnalysisListScreenTest, BarsAreClampedToTheirTrack)
{
    // Both shares lie outside the range 0 to 1. Clamped, -0.5 draws no fill and 1.5 a full bar
    // that stays on its track.
    AnalysisRowsModel model({row("Az", "", "1 TL", -0.5), row("Çok", "", "9 TL", 1.5)});
    AnalysisRowDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 0);
    const QColor fill = AppTheme::current().scheme.primary;
    for (int i = 0; i < 2; ++i) {
        const QModelIndex index = model.index(i);
        // The rectangle starts with height 0. The delegate's own size hint sets it for each row,
        // because the image and the sampled line below are both measured from it.
        option.rect.setHeight(delegate.sizeHint(option, index).height());
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        painter.end();
        // The bar's middle line, near its right end.
        const int y = option.rect.height() - scaled(8) - scaled(4) / 2 - 1;
        // The sample point lies just inside the right margin: at scale 1 it is x = 400 - 16 - 6 =
        // 378. Only a full bar reaches it, so the fill colour is expected for row 1 and not for
        // row 0. If the delegate's margins or bar height change, these numbers must change too.
        const QColor atEnd = image.pixelColor(400 - scaled(16) - scaled(6), y);
        EXPECT_EQ(atEnd == fill, i == 1) << i;
    }
}

TEST(PharmacyAnalysisListScreenTest, Look)
{
    applyTheme(1.0);
    {
        PharmacyAnalysisListScreen page(QStringLiteral("Stok"), threeTabs());
        lookAt(&page, QSize(1000, 720), QStringLiteral("analysis_list"));
    }
    {
        // The page is declared after the look and so is destroyed first. It never outlives the
        // enlarged theme it was built with.
        ThemedLook large(1.3);
        PharmacyAnalysisListScreen page(QStringLiteral("Stok"), threeTabs());
        lookAt(&page, QSize(400, 720), QStringLiteral("analysis_list_narrow"));
    }
}

// Every topic of the product and trend tables, from a small fixture.
TEST(PharmacyAnalysisListScreenTest, TopicsLook)
{
    applyTheme(1.0);
    PharmacyData data = periodData(day(2024, 1, 1), day(2024, 12, 31));
    // The stock of -2 is there for the record problems topic, which a negative stock brings up.
    data.stock = {stockRow("8690001", "PAROL 500 MG 20 TABLET", 40, 45.5, QStringLiteral("İlaç")),
                  stockRow("8690002", "NEMLENDİRİCİ KREM 50 ML", 3, 320, QStringLiteral("Kozmetik")),
                  stockRow("8690003", "VİTAMİN C 1000 MG EFERVESAN", -2, 90, QStringLiteral("Gıda takviyesi"))};
    data.salesAll = {saleRow("8690001", 120, 5000, 3900, "PAROL 500 MG 20 TABLET"),
                     saleRow("8690003", 10, 800, 900, "VİTAMİN C 1000 MG EFERVESAN")};
    data.purchases = {purchaseRow("8690001", day(2024, 3, 1), 100, 10, 38.25, "Merkez Ecza Deposu", day(2025, 1, 15)),
                      purchaseRow("8690002", day(2024, 5, 1), 6, 0, 250, "", day(2025, 2, 15))};
    // The amount agrees with the first purchase: (100 + 10) boxes × 38.25 = 4207.5, in the same
    // month, 2024-03.
    data.depotMonths = {{"Merkez Ecza Deposu", "2024-03", 4207.5}};
    data.facts[PharmacyDataKind::salesMonthly] = {fact("2023-12", "R", "8690001", 10, 400, 300, 8),
                                                  fact("2024-12", "P", "8690001", 12, 520, 390, 11)};
    data.facts[PharmacyDataKind::expiry] = {fact("2025-02", "", "8690001", 4)};
    const PharmacyAnalysis a(data, {});
    const PharmacyTrends t(a);
    // The time is passed in, so the tables that take it do not depend on the day the test runs.
    // The expiry month 2025-02 lies about two months ahead of it.
    const QDateTime now = day(2024, 12, 20);
    const std::vector<std::pair<QString, std::vector<AnalysisTab>>> topics{
        {QStringLiteral("Stok"), stockTabs(a)},
        {QStringLiteral("Satışlar"), salesTabs(a)},
        {QStringLiteral("Alımlar"), purchaseTabs(a)},
        {QStringLiteral("Depolar ve vade"), depotTabs(a, now)},
        {QStringLiteral("Alım–satım dengesi"), balanceTabs(a)},
        {QStringLiteral("Hareketsiz ve fazla stok"), idleTabs(a)},
        {QStringLiteral("Kayıt sorunları"), issueTabs(a)},
        {QStringLiteral("Yıllar ve aylar"), salesTrendTabs(a, t)},
        {QStringLiteral("Miad"), expiryTabs(a, t, now)},
    };
    int n = 0;
    for (const auto& [title, tabs] : topics) {
        ASSERT_FALSE(tabs.empty()) << title.toStdString();
        PharmacyAnalysisListScreen page(title, tabs);
        // Pictures are numbered by the order of the topics, so a topic added in the middle shifts
        // the names of all that follow.
        lookAt(&page, QSize(1000, 720), QStringLiteral("analysis_topic_%1").arg(++n));
    }
}
