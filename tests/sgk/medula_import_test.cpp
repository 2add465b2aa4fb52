// The Medula portal import: its address rule, the page's tables and the screen (without a web engine).
#include "sgk_ui_support.h"

#include "sgk/html_table_parse.h"
#include "sgk/medula_portal.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/medula_import_screen.h"
#include "sgk/ui/sgk_import_screen.h"
#include "widgets/snack_bar.h"

#include <QTest>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

QString page(const QString& rows)
{
    return QStringLiteral("<html><head><script>var t='<table><tr><td>x</td><td>y</td></tr></table>';</script>"
                          "<style>td{}</style></head><body><table class=\"liste\">%1</table></body></html>")
        .arg(rows);
}

const QString kHeader = QStringLiteral("<tr><th>Fatura No</th><th>Dönem</th><th>Toplam Ödenecek Tutar</th></tr>");

QCoro::Task<QString> serve(QString html)
{
    co_return html;
}

} // namespace

TEST(MedulaPortal, OnlyHttpsOnTheSgkDomain)
{
    for (const char* ok : {"https://medeczane.sgk.gov.tr/eczane/x.jsp", "https://SGK.gov.tr/", "https://a.b.sgk.gov.tr/"})
        EXPECT_TRUE(isSgkAddress(QUrl(QString::fromLatin1(ok)))) << ok;
    for (const char* no : {"http://medeczane.sgk.gov.tr/", "https://evilsgk.gov.tr/", "https://sgk.gov.tr.example.com/", ""})
        EXPECT_FALSE(isSgkAddress(QUrl(QString::fromLatin1(no)))) << no;
}

TEST(MedulaPortal, HtmlTables)
{
    // Header in the third row with a row after it is found; in the fourth it is not.
    const QString pre = QStringLiteral("<tr><td>a</td><td>b</td></tr>");
    const QString data = QStringLiteral("<tr><td>SGK1</td><td>2025-01</td><td>1.000,00</td></tr>");
    EXPECT_EQ(faturalariCoz(page(pre + pre + kHeader + data)).size(), 1u);
    EXPECT_TRUE(faturalariCoz(page(pre + pre + pre + kHeader + data)).empty());
    EXPECT_EQ(faturalariCoz(page(kHeader + data)).size(), 1u);
    EXPECT_TRUE(parseHtmlTables(page(kHeader)).empty());

    // A nested table ends its outer table; outer rows after it belong to no table.
    const auto nested = parseHtmlTables(QStringLiteral(
        "<table><tr><td>o1</td><td>o2</td></tr><tr><td><table><tr><td>i1</td><td>i2</td></tr></table></td></tr>"
        "<tr><td>after</td><td>x</td></tr></table>"));
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].size(), 2u);
    EXPECT_EQ(nested[0][0], (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));

    const auto cells = parseHtmlTables(QStringLiteral(
        "<table><tr><td>A&amp;B</td><td>&amp;lt;</td></tr><tr><td>x&nbsp;y</td><td>x\u00a0 <b>y</b></td></tr></table>"));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0][0], (QStringList{QStringLiteral("A&B"), QStringLiteral("&lt;")}));
    EXPECT_EQ(cells[0][1], (QStringList{QStringLiteral("x y"), QStringLiteral("x y")}));
    EXPECT_TRUE(parseHtmlTables(QStringLiteral("<script><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></script>")).empty());

    const HtmlTable t{{QStringLiteral("Fatura No"), QStringLiteral("Tutar"), QStringLiteral("Açıklama")},
                      {QStringLiteral("SGK1"), QStringLiteral("5,00"), QStringLiteral("A; \"B\"")}};
    EXPECT_EQ(tableToCsv(t), QStringLiteral("Fatura No;Tutar;Açıklama\nSGK1;5,00;\"A; \"\"B\"\"\""));
    const auto invoices = parseSgkCsv(tableToCsv(t));
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].groupText, QStringLiteral("A; \"B\""));
}

class MedulaScreenTest : public test::SgkScreenTest {};

TEST_F(MedulaScreenTest, ReadsThePageIntoTheConfirmScreen)
{
    const QString html = page(kHeader + QStringLiteral("<tr><td>SGK1</td><td>2025-01</td><td>1.000,00</td></tr>"
                                                       "<tr><td>SGK2</td><td>2025-01</td><td>500,00</td></tr>"));
    int reads = 0;
    MedulaImportScreen::Options options;
    options.webView = false;
    options.reader = [&reads, html]() {
        ++reads;
        return serve(html);
    };
    std::optional<QVariant> result;
    auto* screen = open(new MedulaImportScreen(options), &result);
    test::saveScreenshot(screen, QStringLiteral("sgk_medula_import"));
    auto first = screen->sayfadanAl();
    auto second = screen->sayfadanAl(); // while busy: nothing
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkImportScreen*>(shell->currentPage()) != nullptr; }));
    EXPECT_EQ(reads, 1);
    auto* confirm = qobject_cast<SgkImportScreen*>(shell->currentPage());
    EXPECT_TRUE(confirm->isConfirmMode());
    EXPECT_EQ(confirm->fileName(), QStringLiteral("Medula sayfası (2 fatura)"));
    test::runTask(confirm->apply());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(SgkRepository().invoices().size(), 2u);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
}

TEST_F(MedulaScreenTest, APageWithoutATableShowsTheNotice)
{
    MedulaImportScreen::Options options;
    options.webView = false;
    options.reader = [] { return serve(QStringLiteral("<html><body>Giriş</body></html>")); };
    auto* screen = open(new MedulaImportScreen(options));
    test::runTask(screen->sayfadanAl());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Bu sayfada fatura tablosu bulunamadı. Medula'da "
                                                                "fatura listesi ekranını açıp yeniden deneyin."));
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->addressText(), QStringLiteral("yükleniyor…"));
}
