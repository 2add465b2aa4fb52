// The documents card of the drug card, the shortcut pair of the drug list and
// the opening routine, against a local server that stands in for the agency.
#include "kub_test_support.h"

#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/document_launcher.h"
#include "core/service_registry.h"
#include "drugs/ui/kub_section.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using test::HttpAnswer;
using test::HttpRequestSeen;
using test::LocalHttpServer;

namespace {

// Receives the addresses the application hands to the browser.
class BrowserStub : public QObject {
    Q_OBJECT
public:
    // Kept apart from the fixture's own list of the same name: this one holds web addresses, the
    // other one files handed to DocumentLauncher.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by the name "open" given in SetUp. Renaming it, or dropping
    // Q_OBJECT, would break the link at run time and not at compile time.
    void open(const QUrl& url) { opened << url; }
};

// Matched by brand alone, the loose case that is shown in orange. It has both documents, but its
// KT carries no approval date.
constexpr const char* kMarka = "8690000000012";
// Matched by an identical product name, so nothing is marked for checking. Both documents have
// dates.
constexpr const char* kAd = "8690000000029";
// Has a KT and no KÜB, so one row and one shortcut.
constexpr const char* kYalnizKt = "8690000000043";
// Has no match in the sample index.
constexpr const char* kEslesmeyen = "8690000000999";

// A test starts a local server, installs an index whose addresses point at it, and adds cards or
// shortcut pairs to one page. Clicks then end in one of three places that the tests read: opened
// for files, browser.opened for web addresses, and the snack bar for errors. The index has to be
// installed before a widget is created.
class KubSectionTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        // Both schemes are caught: the local server uses http, and no test should start a real
        // browser for an https address either.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        // openerAnswer is read on each call through this, so a test can change it after SetUp.
        DocumentLauncher::setOpenerForTests([this](const QUrl& url) {
            opened << url;
            return openerAnswer;
        });
        shell.resize(1000, 720);
        shell.setRoot(page);
        page->setLayout(column);
        // Keeps the cards at their own height at the top, where they would otherwise spread over
        // the 720 pixels.
        column->setAlignment(Qt::AlignTop);
    }
    void TearDown() override
    {
        // This opener and the two URL handlers point into the fixture, so they have to be gone
        // before it is destroyed.
        DocumentLauncher::setOpenerForTests({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        test::DrugTest::TearDown();
    }

    // The layout gives the widget to the page, so callers do not delete it. Calls add up: earlier
    // widgets stay above the new one, and showing a visible shell again changes nothing.
    template <typename W>
    W* add(W* widget)
    {
        column->addWidget(widget);
        shell.show();
        return widget;
    }
    KubSection* card(const char* barcode) { return add(new KubSection(test::drugWithBarcode(barcode))); }
    KubKisayollari* shortcuts(const char* barcode) { return add(new KubKisayollari(test::drugWithBarcode(barcode))); }

    // A missing label gives "<yok>", which keeps it apart from a label whose text is empty.
    static QString textOf(QWidget* w, const char* name)
    {
        auto* label = w->findChild<QLabel*>(QString::fromUtf8(name));
        return label ? label->text() : QStringLiteral("<yok>");
    }
    static QStringList rowTitles(KubSection* section)
    {
        QStringList titles;
        for (BelgeSatiri* row : section->satirlar())
            titles << textOf(row, "kub-belge-baslik");
        return titles;
    }
    static QStringList labels(KubKisayollari* pair)
    {
        QStringList texts;
        for (Kisayol* k : pair->kisayollar())
            texts << k->text();
        return texts;
    }
    SnackBarHost* snacks() { return shell.snackBars(); }

    BrowserStub browser;
    QList<QUrl> opened;
    bool openerAnswer = true;
    AppShell shell;
    // SetUp hands the page to the shell and the column to the page, so the fixture does not delete
    // them itself.
    QWidget* page = new QWidget;
    QVBoxLayout* column = new QVBoxLayout;
};

// The answer depends on the address: kt-12 gives an HTML page with status 200, kt-4 gives a 503,
// and anything else a small PDF. So kub-12 still yields a PDF, because the text "kt-12" does not
// occur in it. pauseMs slows only the PDF answers.
LocalHttpServer pdfServer(int pauseMs = 0)
{
    // Captured by value, because the handler goes on running after this function has returned.
    return LocalHttpServer([pauseMs](const HttpRequestSeen& r) {
        if (r.target.contains("kt-12"))
            return test::answerWith(200, "<html>yenilendi</html>");
        if (r.target.contains("kt-4"))
            return test::answerWith(503, "meşgul");
        HttpAnswer a = test::answerWith(200);
        a.chunks = {"%PDF-1.4\n", "deneme\n%%EOF\n"};
        a.pauseMs = pauseMs;
        return a;
    });
}

// The application look, as the root view applies it.
struct ThemedLook {
    explicit ThemedLook(double scale) { test::applyTheme(scale); }
    // The style sheet and the text scale belong to the whole application, so they are reset here
    // for the next pass or test.
    ~ThemedLook()
    {
        qApp->setStyleSheet({});
        TextScale::apply(1.0);
    }
};

// Whether no visible label is shorter (or, unwrapped, narrower) than its text needs.
bool labelsFit(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Hidden labels have no settled size and empty ones nothing to cut, so neither counts.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // A wrapped label needs more height the narrower it is, so its height is worked out from
        // the current width. An unwrapped one has a fixed hint for both directions.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (label->height() < needed || (!label->wordWrap() && label->width() < label->sizeHint().width()))
            return false;
    }
    return true;
}

// No label is cut: each has at least the height its text needs at its width
// (checked once the layout has settled).
void expectNothingClipped(QWidget* root)
{
    // The result is dropped on purpose: if the wait runs out, the loop below applies the same
    // limits again and names each label that is cut.
    test::waitFor([root] { return labelsFit(root); });
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << label->text().toStdString();
        if (!label->wordWrap()) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
    }
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // Compares with the bare text width and leaves out padding, so this is a lower limit for
        // the button.
        EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(button->text()))
            << button->text().toStdString();
    }
}

} // namespace

TEST_F(KubSectionTest, TheCardShowsTheDocumentsAndHowTheyMatched)
{
    LocalHttpServer server = pdfServer();
    // Comes after the server, whose address goes into the document links of the index.
    test::installSampleKubIndex(server);

    KubSection* marka = card(kMarka);
    ASSERT_TRUE(marka->isVisible());
    EXPECT_EQ(marka->objectName(), QStringLiteral("ilac-kub"));
    EXPECT_EQ(textOf(marka, "kub-baslik"), QStringLiteral("KÜB ve Kullanma Talimatı"));
    EXPECT_EQ(rowTitles(marka),
              (QStringList{QStringLiteral("Kısa Ürün Bilgisi (KÜB)"), QStringLiteral("Kullanma Talimatı (KT)")}));
    EXPECT_EQ(textOf(marka, "kub-eslesme"),
              QStringLiteral("TİTCK'deki ürün: MARKA ÜRÜN 5 MG 28 TABLET — eşleşme: yalnız marka (TİTCK'de bu markanın "
                             "tek ürünü var) — ürünü kontrol edin."));
    // The colour marks a match that the user should check. The card matched by name further down
    // must not have it.
    EXPECT_TRUE(
        marka->findChild<QLabel*>(QStringLiteral("kub-eslesme"))->styleSheet().contains(QLatin1String("#ef6c00")));
    EXPECT_EQ(
        textOf(marka, "kub-kaynak"),
        QStringLiteral(
            "Kaynak: Deneme KÜB/KT listesi, 15.01.2025. Açılan belge cihazda saklanır, sonra internetsiz açılır."));
    const auto rows = marka->satirlar();
    // The first document has an approval date and the second has none. The second row then hides
    // its lower label instead of leaving a blank line.
    EXPECT_EQ(rows[0]->altSatir(), QStringLiteral("onay 31.01.2022"));
    EXPECT_EQ(rows[1]->altSatir(), QString());
    EXPECT_TRUE(rows[1]->findChild<QLabel*>(QStringLiteral("kub-belge-alt"))->isHidden());
    EXPECT_EQ(rows[0]->dugme()->text(), QStringLiteral("İndir ve aç"));

    KubSection* ad = card(kAd);
    EXPECT_EQ(textOf(ad, "kub-eslesme"),
              QStringLiteral("TİTCK'deki ürün: DENEME İLAÇ 10 MG 30 TABLET · Deneme Firma — eşleşme: ürün adı aynı."));
    EXPECT_FALSE(
        ad->findChild<QLabel*>(QStringLiteral("kub-eslesme"))->styleSheet().contains(QLatin1String("#ef6c00")));

    KubSection* onlyKt = card(kYalnizKt);
    EXPECT_EQ(rowTitles(onlyKt), QStringList{QStringLiteral("Kullanma Talimatı (KT)")});
    EXPECT_EQ(onlyKt->satirlar()[0]->altSatir(), QStringLiteral("onay 21.11.2023"));
    // The shortcuts follow the same index as the rows: one button for a single document, two for
    // both, none without a match.
    EXPECT_EQ(labels(shortcuts(kYalnizKt)), QStringList{QStringLiteral("KT")});
    EXPECT_EQ(labels(shortcuts(kMarka)), (QStringList{QStringLiteral("KÜB"), QStringLiteral("KT")}));
    EXPECT_TRUE(labels(shortcuts(kEslesmeyen)).isEmpty());
    // Building cards and shortcuts must not touch the network; only an opening may.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(KubSectionTest, AnUnmatchedProductOffersTheAgencysSearch)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    KubSection* none = card(kEslesmeyen);
    ASSERT_TRUE(none->isVisible());
    // No rows, but the card stays visible with its source and a search button. That differs from
    // an unusable index, where the card is hidden.
    EXPECT_TRUE(none->satirlar().empty());
    EXPECT_EQ(textOf(none, "kub-eslesmedi"),
              QStringLiteral("Bu ürün TİTCK KÜB / KT listesiyle otomatik eşleşmedi (tıbbi malzemelerde KÜB yoktur)."));
    EXPECT_TRUE(textOf(none, "kub-kaynak").startsWith(QStringLiteral("Kaynak: ")));
    auto* search = none->findChild<QPushButton*>(QStringLiteral("kub-titckde-ara"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), QStringLiteral("TİTCK'de ara"));
    QTest::mouseClick(search, Qt::LeftButton);
    // The search address goes through the http handler to the browser stub, not to
    // DocumentLauncher.
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(server.url(QStringLiteral("/kubkt")))});
}

TEST_F(KubSectionTest, AnEmptyOrUnreadableIndexShowsNothing)
{
    nlohmann::json bad = test::sampleKubIndex(QStringLiteral("https://titck.gov.tr"));
    // The file stays valid gzip and valid JSON; only this one value is a string. The other two
    // cases are bytes that are not gzip, and an index without usable entries.
    bad["eslesen"] = "5";
    for (const QByteArray& asset : {test::gzipBytes(QByteArray::fromStdString(bad.dump())), QByteArray("bozuk gzip"),
                                    test::gzipBytes("{\"ilac\": {}, \"kub\": []}")}) {
        // Drops the repository of the previous round, so that the next asset is read and not the
        // data already loaded.
        ServiceRegistry::reset(QStringLiteral("KubRepository"));
        test::installKubAsset(asset);
        KubSection* section = card(kMarka);
        KubKisayollari* pair = shortcuts(kMarka);
        EXPECT_FALSE(section->isVisible());
        // Nothing at all is built inside, so no empty heading can show up if the widget is made
        // visible.
        EXPECT_TRUE(section->findChildren<QWidget*>().isEmpty());
        EXPECT_FALSE(pair->isVisible());
        EXPECT_TRUE(pair->kisayollar().empty());
    }
}

TEST_F(KubSectionTest, ADocumentIsDownloadedOnceAndThenOpenedFromTheDevice)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    const QString address = server.url(QStringLiteral("/belge/kub-3.pdf"));
    BelgeSatiri* row = card(kAd)->satirlar()[0];
    ASSERT_EQ(row->adres(), address);
    QTest::mouseClick(row->dugme(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !row->mesgul(); }));
    // The expected path is built from the address alone. The same address therefore always leads
    // to the same file, which is how a later start finds it again.
    const QString stored = KubRepository::klasor() + QLatin1Char('/') + KubRepository::dosyaAdi(address);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(stored)});
    // The name is forty lowercase hex digits and ".pdf", so no part of the address has to be a
    // valid file name.
    EXPECT_TRUE(QFileInfo(stored).fileName().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{40}\\.pdf$"))));
    EXPECT_TRUE(row->cihazda());
    EXPECT_EQ(row->dugme()->text(), QStringLiteral("Aç"));
    EXPECT_EQ(row->altSatir(), QStringLiteral("onay 05.03.2024 · cihazda"));
    EXPECT_EQ(server.requests().size(), 1);

    // After a restart the row knows the stored file and opens it without a request.
    ServiceRegistry::reset(QStringLiteral("KubRepository"));
    // A new card on a new repository: the state "cihazda" can now come only from the file on disk,
    // not from the earlier click.
    BelgeSatiri* again = card(kAd)->satirlar()[0];
    EXPECT_TRUE(again->cihazda());
    EXPECT_EQ(again->dugme()->text(), QStringLiteral("Aç"));
    EXPECT_EQ(again->altSatir(), QStringLiteral("onay 05.03.2024 · cihazda"));
    QTest::mouseClick(again->dugme(), Qt::LeftButton);
    // Waits for the second call of the opener. An idle row would meet a check of mesgul() at once,
    // even if the click had done nothing.
    ASSERT_TRUE(test::waitFor([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(stored));
    // Still the one request from the first download, so the second opening used the stored file.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(snacks()->isShowingMessage());
}

TEST_F(KubSectionTest, DownloadErrorsAreShownWithTheSearchWhereItHelps)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    // The KT of row 12 answers with an HTML page.
    BelgeSatiri* renewed = card(kMarka)->satirlar()[1];
    // Calls the opening routine directly to see its result, false for a failure. The same document
    // is tried again through the button further down.
    EXPECT_FALSE(test::runTask(kubBelgesiniAc(renewed, KubRepository::instance(), renewed->adres())));
    EXPECT_EQ(snacks()->currentText(),
              QStringLiteral("TİTCK PDF yerine başka bir sayfa döndürdü; belge yenilenmiş olabilir."));
    EXPECT_EQ(snacks()->currentActionLabel(), QStringLiteral("TİTCK'de ara"));
    // A message with an action stays until it is used, since the user needs time to reach the
    // button.
    EXPECT_TRUE(snacks()->isStaying());
    EXPECT_TRUE(test::saveScreenshot(&shell, QStringLiteral("kub_snack_search")));
    // The action opens the search in the browser and also closes the message, which otherwise
    // would stay.
    QTest::mouseClick(snacks()->findChild<QPushButton*>(QStringLiteral("snackBarAction")), Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(server.url(QStringLiteral("/kubkt")))});
    EXPECT_FALSE(snacks()->isShowingMessage());

    // The button's row stays "İndir ve aç" and is free again.
    QTest::mouseClick(renewed->dugme(), Qt::LeftButton);
    // The message was closed just above, so one that shows now must come from this click. Both
    // conditions are needed, because the row is idle before the click as well.
    ASSERT_TRUE(test::waitFor([&] { return !renewed->mesgul() && snacks()->isShowingMessage(); }));
    EXPECT_FALSE(renewed->cihazda());
    EXPECT_EQ(renewed->dugme()->text(), QStringLiteral("İndir ve aç"));

    // The KT of row 4 answers 503: no search, the notice hides by itself.
    BelgeSatiri* busy = card(kYalnizKt)->satirlar()[0];
    QTest::mouseClick(busy->dugme(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !busy->mesgul(); }));
    EXPECT_EQ(snacks()->currentText(), QStringLiteral("TİTCK yanıtı: 503. Biraz sonra yeniden deneyin."));
    EXPECT_EQ(snacks()->currentActionLabel(), QString());
    EXPECT_FALSE(snacks()->isStaying());
    // None of the three failed attempts reached the opener or left a file behind, so a bad answer
    // cannot later pass for a stored document.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(test::storedKubFiles().isEmpty());
}

TEST_F(KubSectionTest, AnOpenerRefusalIsShownAndTheFileStays)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    // Makes the opener refuse after a download that succeeds, which separates this error from the
    // download errors.
    openerAnswer = false;
    BelgeSatiri* row = card(kAd)->satirlar()[0];
    QTest::mouseClick(row->dugme(), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !row->mesgul(); }));
    EXPECT_EQ(snacks()->currentText(), QStringLiteral("PDF açılamadı: Dosyayı açacak bir uygulama bulunamadı."));
    // The file is complete even though nothing could show it. Keeping it means the next try needs
    // no download.
    EXPECT_TRUE(row->cihazda());
    EXPECT_EQ(test::storedKubFiles().size(), 1);
}

TEST_F(KubSectionTest, AFileThatCannotBeWrittenIsReportedAtTheButton)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    // Opened before the click, so the error entry has a box to go to and can be read back below.
    auto usage = BoxStore::openBox(kUsageStatsBox);
    // A file where the folder should be; the support folder stands in for the home folder.
    QFile blocker(KubRepository::klasor());
    // Opening for writing creates an ordinary file at the folder's path, so the folder cannot be
    // made there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray home = qgetenv("HOME");
    // With the home folder set to the support folder, the message can shorten the path to "~/kub"
    // and the expected text does not depend on the machine.
    qputenv("HOME", AppPaths::supportDir().toUtf8());

    BelgeSatiri* row = card(kAd)->satirlar()[0];
    QTest::mouseClick(row->dugme(), Qt::LeftButton);
    const bool settled = test::waitFor([&] { return !row->mesgul(); });
    const QString shown = snacks()->currentText();
    const Record errors = usage->get(QStringLiteral("errors")).value_or(Record::array());
    // The results are collected first and HOME is restored before the first assertion. A failed
    // ASSERT leaves the test at once and would otherwise pass the changed HOME on to later tests.
    qputenv("HOME", home);

    ASSERT_TRUE(settled);
    EXPECT_EQ(shown, QStringLiteral("Belge kaydedilemedi: ~/kub klasörü oluşturulamadı."));
    EXPECT_EQ(row->dugme()->text(), QStringLiteral("İndir ve aç"));
    EXPECT_TRUE(row->dugme()->isVisible());
    // Checked with ASSERT because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["m"], "~/kub klasörü oluşturulamadı.");
    EXPECT_EQ(errors[0]["w"], "KubSection");
}

TEST_F(KubSectionTest, TheShortcutPairWaitsForOneOpeningAtATime)
{
    // The pause of 150 ms keeps the first opening under way while the busy state is checked and
    // photographed.
    LocalHttpServer server = pdfServer(150);
    test::installSampleKubIndex(server);
    KubKisayollari* pair = shortcuts(kAd);
    const auto buttons = pair->kisayollar();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Kısa Ürün Bilgisi — onay 05.03.2024"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Kullanma Talimatı — onay 06.03.2024"));
    EXPECT_EQ(buttons[0]->size(), QSize(46, 26));

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // Set by the click itself, before any answer arrives. Otherwise a second tap could slip in
    // between.
    EXPECT_EQ(pair->acilan(), server.url(QStringLiteral("/belge/kub-3.pdf")));
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled());
    EXPECT_TRUE(buttons[0]->aciliyor());
    // Both buttons are locked, but only the tapped one shows that it is opening.
    EXPECT_FALSE(buttons[1]->aciliyor());
    EXPECT_TRUE(test::saveScreenshot(pair, QStringLiteral("kub_shortcuts_busy"), 20));
    // A tap on the other one while the first opens does nothing.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // acilan() is empty again once the opening has ended, and that releases both buttons.
    ASSERT_TRUE(test::waitFor([&] { return !pair->acilan(); }));
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_TRUE(buttons[1]->isEnabled());
    EXPECT_FALSE(buttons[0]->aciliyor());
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("KÜB"));
    // One request and one opened file show that the tap on the locked button was neither carried
    // out nor kept for later.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(opened.size(), 1);

    // A loose match: orange, and each tooltip names the product to check.
    const auto loose = shortcuts(kMarka)->kisayollar();
    const QString check = QStringLiteral("\nTİTCK'deki ürün: MARKA ÜRÜN 5 MG 28 TABLET — ürünü kontrol edin");
    EXPECT_EQ(loose[0]->toolTip(), QStringLiteral("Kısa Ürün Bilgisi — onay 31.01.2022") + check);
    // This document has no approval date, so the dash and the date are left out and the product
    // line follows the title directly.
    EXPECT_EQ(loose[1]->toolTip(), QStringLiteral("Kullanma Talimatı") + check);
    EXPECT_TRUE(loose[0]->styleSheet().contains(QLatin1String("#ef6c00")));
    EXPECT_FALSE(buttons[0]->styleSheet().contains(QLatin1String("#ef6c00")));
}

TEST_F(KubSectionTest, LooksRightWideAndNarrowWithLargerText)
{
    LocalHttpServer server = pdfServer();
    test::installSampleKubIndex(server);
    // A stored document, so that both button texts show.
    test::runTask(KubRepository::instance().indir(server.url(QStringLiteral("/belge/kub-12.pdf"))));
    for (const auto& [scale, width, name] :
         {std::tuple{1.0, 1000, "kub_section_wide"}, std::tuple{1.3, 360, "kub_section_narrow_130"}}) {
        // Declared before the window, so it is destroyed after it: the widgets are gone before the
        // application look is reset.
        ThemedLook look(scale);
        // As on the drug card: the sections in a scrolled column.
        auto* scroll = new QScrollArea;
        // Ties the content to the width of the view. At 360 pixels the texts then have to wrap,
        // and anything that cannot shrink shows up in the checks below.
        scroll->setWidgetResizable(true);
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(new KubSection(test::drugWithBarcode(kMarka)));
        // The unmatched card comes along for its search button and its longer text, so both forms
        // of the card are measured.
        layout->addWidget(new KubSection(test::drugWithBarcode(kEslesmeyen)));
        auto* listRow = new QWidget;
        auto* rowLayout = new QHBoxLayout(listRow);
        auto* drugName = new QLabel(QStringLiteral("DENEME İLAÇ 10 MG 30 TABLET"));
        drugName->setWordWrap(true);
        // The name takes the width that the shortcuts leave over and wraps within it, as the
        // buttons cannot give way.
        rowLayout->addWidget(drugName, 1);
        rowLayout->addWidget(new KubKisayollari(test::drugWithBarcode(kMarka)));
        layout->addWidget(listRow);
        layout->addStretch(1);
        scroll->setWidget(screen);
        AppShell window;
        window.setRoot(scroll);
        window.resize(width, 720);
        window.show();
        // Lets the layouts run before anything is measured.
        test::processEventsFor(30);
        expectNothingClipped(screen);
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                // Maps the right edge of each visible widget into the column. A widget at x 300
                // with a width of 80 would end at 380 and fail in a column 360 wide.
                EXPECT_LE(w->mapTo(screen, QPoint(w->width(), 0)).x(), screen->width())
                    << w->objectName().toStdString();
            }
        }
        EXPECT_TRUE(test::saveScreenshot(&window, QString::fromLatin1(name)));
    }
}

#include "kub_section_test.moc"
