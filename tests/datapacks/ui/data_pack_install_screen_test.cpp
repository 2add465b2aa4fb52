// The first-run install screen over packs written for each case into a test
// assets folder.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/data_pack_test_fixture.h"
#include "datapacks/ui/data_pack_install_app.h"
#include "drugs/drug_boxes.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_theme.h"

#include "pack_writer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace rudo;
using namespace rudo::test;

namespace {

using Json = PackWriter::Json;

// A pack of `menus` menu lines and `others` lines of an unknown kind, whose
// header expects `expected` menus. Stored uncompressed with long lines, so that
// the first progress report (line 500) comes after the installer's first pause.
QByteArray pack(int menus, int others, int expected, bool cutShort = false)
{
    // Level 0 keeps the stored size close to the written size, so the long lines really fill the
    // installer's buffers. With compression the repeated text would shrink to very little.
    PackWriter::Options o;
    o.level = 0;
    o.cutShort = cutShort;
    PackWriter w(o);
    // Only menus get a non-zero expectation, so `expected` alone is what progress is measured
    // against. Passing 0 leaves nothing to divide by.
    w.header({{"format", "rudo-data-pack"},
              {"version", "2000.01.01-deneme"},
              {"counts", {{"menus", expected}, {"contents", 0}, {"drugs", 0}, {"codes", 0}}}});
    // Ids run m0, m1 and so on without repeats, so a complete install leaves exactly `menus`
    // entries in the menu box.
    for (int i = 0; i < menus; ++i)
        w.record("m",
                 {{"id", QStringLiteral("m%1").arg(i).toStdString()},
                  {"title", "Menü"},
                  {"parentId", nullptr},
                  {"sortOrder", i},
                  {"isPublished", true}},
                 200);
    // These lines move the progress on but store no menu, which is how a pack can go past its own
    // expected count.
    for (int i = 0; i < others; ++i)
        w.record("zz", {{"i", i}}, 200);
    return w.finish();
}

// A picture of the screen as it stands, without letting the running install go on.
void snapshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("RUDO_SCREENSHOT_DIR");
    // grab() paints the widget directly and does not turn the event loop, so the picture shows the
    // state at the moment of the call. It is taken even when no folder is set, so painting is
    // exercised on each run.
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    // Without RUDO_SCREENSHOT_DIR, or when the folder cannot be made, the picture is dropped and
    // the test goes on.
    if (!dir.isEmpty() && QDir().mkpath(dir))
        picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Each case writes its pack with writePack(), then calls show(), which starts the run, and then
// runToEnd(), which turns the event loop until the screen stops running. A pack written after
// show() would come too late for that run.
class InstallScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        openDataPackTestBoxes();
        useTestDocumentsFolder();
        // writePack() builds its path from this folder, so it has to be set before a test body
        // runs.
        m_root = useTempAssetRoot();
    }
    void TearDown() override
    {
        // The screen goes first, so that nothing reported by a run that is still going can reach
        // it during the wait below.
        host.reset();
        // A run still going when the screen was dropped ends before the boxes close.
        waitFor([] { return !DataPackService::instance().isBusy(); });
        closeDataPackTestBoxes();
    }

    void writePack(const QByteArray& bytes) const
    {
        // WriteOnly empties an existing file, so a second call replaces the earlier pack. The file
        // is flushed and closed when `f` leaves the scope, so the pack is whole before show() is
        // called.
        QFile f(m_root + QStringLiteral("/data/rudo_data_pack.ndjson.gz"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Shows the install host in a window of the given size; the run starts there.
    DataPackInstallScreen* show(int width = 1000, int height = 720)
    {
        // Assigning here also destroys an earlier host. The callback only counts, so a test can
        // tell one hand-over from two.
        host = std::make_unique<DataPackInstallApp>([this] { ++handOvers; });
        host->resize(width, height);
        host->show();
        // The screen belongs to the host; the pointer is dead after host.reset() or another
        // show().
        return host->screen();
    }

    // Spins until the run ended (handed over or failed), calling `watch` on every redraw.
    bool runToEnd(DataPackInstallScreen* screen, const std::function<void()>& watch = {})
    {
        // Stays an empty connection when no `watch` is given; disconnecting that does nothing.
        QMetaObject::Connection c;
        if (watch)
            c = QObject::connect(screen, &DataPackInstallScreen::stateChanged, screen, watch);
        const bool ended = waitFor([&] { return !screen->isRunning(); }, 20000);
        // `watch` usually refers to local variables of the test, so it must not be called by a
        // state change that comes after this function has returned.
        QObject::disconnect(c);
        return ended;
    }

    static bool percentShown(DataPackInstallScreen* s)
    {
        // isHidden() tells whether the label itself was hidden, whatever the state of its parents.
        // An empty text counts as not shown too.
        return !s->percentLabel()->isHidden() && !s->percentLabel()->text().isEmpty();
    }
    static bool indeterminate(DataPackInstallScreen* s)
    {
        // A QProgressBar whose minimum and maximum are both 0 draws a busy bar without a value.
        return s->progressBar()->minimum() == 0 && s->progressBar()->maximum() == 0;
    }

    std::unique_ptr<DataPackInstallApp> host;
    int handOvers = 0;
    QString m_root;
};

} // namespace

TEST_F(InstallScreenTest, PercentTextIsRoundedAndCappedAtAHundred)
{
    const struct {
        // 0.425 is 42.5 percent and rounds up to 43, while 0.004 is 0.4 percent and rounds down to
        // 0. 0.999 reaches 100 by rounding, 3.7 by the cap.
        double fraction;
        const char* text;
    } cases[] = {{0.0, "%0"}, {0.004, "%0"}, {0.425, "%43"}, {0.999, "%100"}, {1.0, "%100"}, {3.7, "%100"}};
    for (const auto& c : cases)
        EXPECT_EQ(DataPackInstallScreen::percentText(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
}

TEST_F(InstallScreenTest, InstallShowsTheBarAndANeverOverfullPercentageThenHandsOverOnce)
{
    // 600 records expected but 1,500 lines: the fraction reaches 2.5.
    writePack(pack(600, 900, 600));
    DataPackInstallScreen* screen = show();
    // No wait lies between show() and these checks, so they see the screen before the first
    // progress report.
    EXPECT_TRUE(screen->isRunning());
    EXPECT_EQ(screen->labelText(), QStringLiteral("Veriler hazırlanıyor"));
    EXPECT_TRUE(indeterminate(screen));
    EXPECT_FALSE(percentShown(screen));
    EXPECT_TRUE(screen->retryButton()->isHidden() || !screen->retryButton()->isVisible());

    QStringList percents;
    bool shot = false;
    ASSERT_TRUE(runToEnd(screen, [&] {
        if (!percentShown(screen))
            return;
        // The state can change without a new text, so only a text that differs from the last one
        // is kept.
        if (percents.isEmpty() || percents.last() != screen->percentLabel()->text())
            percents << screen->percentLabel()->text();
        // One picture is enough, and the first report with a percentage is also where the bar must
        // have got a real range.
        if (!shot) {
            shot = true;
            EXPECT_FALSE(indeterminate(screen));
            snapshot(host.get(), QStringLiteral("data_pack_install_running_1000x720"));
        }
    }));
    ASSERT_FALSE(percents.isEmpty());
    // mid(1) drops the leading percent sign, so "%43" is compared as 43.
    for (const QString& p : percents)
        EXPECT_LE(p.mid(1).toInt(), 100) << p.toStdString();
    EXPECT_EQ(screen->percentLabel()->text(), QStringLiteral("%100"));
    EXPECT_EQ(screen->progressBar()->value(), screen->progressBar()->maximum());
    EXPECT_FALSE(screen->isFailed());
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(DataPackService::instance().installedVersion(), QStringLiteral("2000.01.01-deneme"));
    // The 900 lines of the unknown kind were counted as progress but left nothing in the menu box.
    EXPECT_EQ(BoxStore::box(kMenuBox)->length(), 600);
}

// The first install explains what is loaded; the install again of damaged
// data says a damaged reference file was found, names it and says the
// pharmacist's own records stay.
TEST_F(InstallScreenTest, ARepairOfDamagedDataSaysSoInPlaceOfTheFirstInstallText)
{
    const struct {
        bool damaged;
        const char* note;
    } cases[] = {
        {false, "İlk kurulumda menüler, içerikler ve ilaç veritabanı cihaza yüklenir. Bu işlem birkaç dakika "
                "sürebilir."},
        {true, "Bozuk dosya: Menüler (menu_nodes.hive). Uygulamayla gelen veri paketi yeniden kuruluyor; kişisel "
               "kayıtlarınız, şerhleriniz ve favorileriniz korunur. Bu işlem birkaç dakika sürebilir."},
    };
    // The undamaged case comes first, while the service has no damage noted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        writePack(pack(600, 0, 600));
        // The damage has to be noted before show(), because the note and the heading are read
        // straight after it.
        if (c.damaged) {
            BoxStore::box(kDataPackMetaBox)->put(DataPackService::kInstalledVersionKey, "2000.01.01-deneme");
            DataPackService::instance().noteDamagedBox(kMenuBox);
            DataPackService::instance().keepRepairNotice();
        }
        DataPackInstallScreen* screen = show();
        const auto* note = screen->findChild<QLabel*>(QStringLiteral("note"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note));
        const auto* heading = screen->findChild<QLabel*>(QStringLiteral("repairHeading"));
        EXPECT_EQ(heading != nullptr, c.damaged);
        // EXPECT_EQ above does not stop the test, so a missing heading must not be dereferenced
        // here.
        if (heading) {
            EXPECT_EQ(heading->text(),
                      QStringLiteral("Bozuk bir referans veri dosyası bulundu; veriler yeniden kuruluyor."));
            EXPECT_TRUE(heading->isVisible());
            snapshot(host.get(), QStringLiteral("data_pack_install_repair_1000x720"));
        }
        ASSERT_TRUE(runToEnd(screen));
        EXPECT_FALSE(screen->isFailed());
        // A finished repair must also clear the mark that the data is incomplete.
        EXPECT_FALSE(DataPackService::instance().installIncomplete());
        // Drops the old screen before the next round writes its pack and notes the damage. show()
        // alone would replace it only after those steps.
        host.reset();
    }
}

TEST_F(InstallScreenTest, APackExpectingNoRecordsShowsOnlyTheIndeterminateBar)
{
    writePack(pack(0, 1500, 0));
    DataPackInstallScreen* screen = show();
    // Starts with the state right after show() and can only turn false, so a percentage seen at
    // one redraw fails the test even if it disappears again.
    bool alwaysIndeterminate = indeterminate(screen) && !percentShown(screen);
    ASSERT_TRUE(runToEnd(
        screen, [&] { alwaysIndeterminate = alwaysIndeterminate && indeterminate(screen) && !percentShown(screen); }));
    EXPECT_TRUE(alwaysIndeterminate);
    EXPECT_TRUE(indeterminate(screen));
    EXPECT_FALSE(percentShown(screen));
    EXPECT_EQ(handOvers, 1);
}

TEST_F(InstallScreenTest, ADamagedPackShowsWhyRetryStartsCleanAndContinuingHandsOverOnce)
{
    // Cut short after 700 of 1,000 expected menus: a percentage, then the failure.
    writePack(pack(700, 0, 1000, true));
    DataPackInstallScreen* screen = show();
    bool sawPercent = false;
    // The failed state is left out, so the flag proves that a percentage was on screen while the
    // run was still going.
    ASSERT_TRUE(runToEnd(screen, [&] { sawPercent = sawPercent || (percentShown(screen) && !screen->isFailed()); }));
    EXPECT_TRUE(sawPercent);
    ASSERT_TRUE(screen->isFailed());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Gzip verisi eksik: dosya yarıda kesilmiş."));
    EXPECT_TRUE(screen->retryButton()->isVisible());
    EXPECT_TRUE(screen->continueButton()->isVisible());
    EXPECT_FALSE(screen->progressBar()->isVisible());
    EXPECT_EQ(handOvers, 0);
    // A pack that was cut short must not be recorded as installed.
    EXPECT_FALSE(DataPackService::instance().installedVersion());
    saveScreenshot(host.get(), QStringLiteral("data_pack_install_failed_1000x720"));

    // The retry clears the error and the percentage before the new run reports.
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isFailed());
    EXPECT_TRUE(screen->isRunning());
    EXPECT_TRUE(screen->progressBar()->isVisible());
    EXPECT_TRUE(indeterminate(screen));
    EXPECT_FALSE(percentShown(screen));
    // The file on disk is still the cut one, so the second run ends in the same failure.
    ASSERT_TRUE(runToEnd(screen));
    ASSERT_TRUE(screen->isFailed());

    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    // The second click checks that a screen that has already handed over does not do so again.
    QTest::mouseClick(screen->continueButton(), Qt::LeftButton);
    EXPECT_EQ(handOvers, 1);
}

TEST_F(InstallScreenTest, ReportsAndFailuresAfterTheScreenIsGoneAreIgnored)
{
    writePack(pack(700, 0, 1000, true));
    show();
    // The run is still going here: show() started it and nothing has waited for it.
    host.reset();
    // There is no screen left to ask, so the service itself tells when the run has ended.
    ASSERT_TRUE(waitFor([] { return !DataPackService::instance().isBusy(); }, 20000));
    // Gives events still queued at the end of the run a chance to arrive before the count is read.
    processEventsFor(20);
    EXPECT_EQ(handOvers, 0);
}

TEST_F(InstallScreenTest, BothStatesFitANarrowWindowAtLargeText)
{
    const double factor = TextScale::factor();
    // Set before show(), so the screen is built with the large text from the start.
    TextScale::apply(1.3);
    writePack(pack(700, 0, 1000, true));
    DataPackInstallScreen* screen = show(360, 640);
    bool shot = false;
    ASSERT_TRUE(runToEnd(screen, [&] {
        if (!shot && percentShown(screen) && !screen->isFailed()) {
            shot = true;
            snapshot(host.get(), QStringLiteral("data_pack_install_running_narrow_1_3x"));
        }
    }));
    // Without this the narrow running state could be skipped unnoticed, as the picture is taken
    // only when a percentage appears.
    EXPECT_TRUE(shot);
    ASSERT_TRUE(screen->isFailed());
    saveScreenshot(host.get(), QStringLiteral("data_pack_install_failed_narrow_1_3x"));
    // Nothing of the failed state runs past the window's width.
    for (QWidget* w : {static_cast<QWidget*>(screen->retryButton()), static_cast<QWidget*>(screen->continueButton())})
        EXPECT_LE(w->mapTo(host.get(), QPoint(w->width(), 0)).x(), host->width());
    TextScale::apply(factor);
}
