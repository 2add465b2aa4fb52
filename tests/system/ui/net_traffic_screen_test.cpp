/*
 * Checks the internet traffic screen against a real log box in the documents directory. Entries
 * arrive either through store, which writes the stored list directly with chosen times, or through
 * NetLog::record, which adds one as the application would. The tests then find widgets by object
 * name and compare figures, rows and messages with what the log holds. Log and screen meet only in
 * the box, so a test fills it before building the screen, or asks for a refresh afterwards.
 */
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "system/net_log.h"
#include "system/system_boxes.h"
#include "system/ui/net_traffic_screen.h"
#include "widgets/app_bar.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

class NetTrafficScreenTest : public ::testing::Test {
protected:
    // The log box must be open before a test records anything or builds a screen; the handle is
    // kept so that store can write to it.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        box = BoxStore::openBox(kNetLogBox);
    }
    // Closes the boxes after each test, so that the next SetUp opens them again and no handle is
    // carried over.
    void TearDown() override { BoxStore::closeAll(); }

    // Stores entries directly, oldest first.
    void store(const std::vector<NetLogEntry>& entries)
    {
        // The whole list sits under one key, so this replaces earlier entries instead of adding to
        // them. Callers pass the oldest first, the order in which the log appends.
        Record list = Record::array();
        for (const auto& e : entries)
            list.push_back(e.toMap());
        box->put(QStringLiteral("entries"), list);
    }

    static QString figure(NetTrafficScreen& s, const char* name)
    {
        // The label has to exist, since the result is used directly. A renamed object name in the
        // screen must be changed in the tests too.
        return s.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Answers the open confirmation with the button of that text.
    static void answer(NetTrafficScreen& s, const QString& button)
    {
        // The dialog may open a little after the click, so it is polled for. Checking visibility
        // skips a dialog of an earlier answer that is already hidden but still a child of the
        // screen.
        QMessageBox* dialog = nullptr;
        test::waitFor([&] {
            for (QMessageBox* box : s.findChildren<QMessageBox*>(QStringLiteral("trafik-silinsin-mi")))
                if (box->isVisible())
                    dialog = box;
            return dialog != nullptr;
        });
        // A failed ASSERT leaves only this helper, not the test that called it. The checks after
        // the call still run.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Trafik kaydı silinsin mi?"));
        EXPECT_EQ(dialog->informativeText(),
                  QStringLiteral("Yalnızca tanı kaydı silinir; ayarlar ve veriler etkilenmez."));
        for (QAbstractButton* b : dialog->buttons())
            if (b->text() == button)
                QTest::mouseClick(b, Qt::LeftButton);
        // Waits for the dialog to close and then gives the event loop 50 ms, so that the screen
        // can act on the answer before the caller looks at the log.
        ASSERT_TRUE(test::waitFor([&] { return !dialog->isVisible(); }));
        test::processEventsFor(50);
    }

    std::shared_ptr<Box> box;
};

// Builds an entry whose status follows from the error: 404 when one is given, 200 otherwise. Host,
// path and duration are fixed because the tests do not depend on them.
NetLogEntry entry(const QDateTime& at, const QString& job, qint64 bytes, std::optional<QString> error = {})
{
    NetLogEntry e;
    e.at = at;
    e.job = job;
    e.host = QStringLiteral("veri.example");
    e.path = QStringLiteral("/x");
    e.status = error ? std::optional<int>(404) : std::optional<int>(200);
    e.bytes = bytes;
    e.ms = 120;
    e.error = std::move(error);
    return e;
}

} // namespace

TEST_F(NetTrafficScreenTest, KeepsTheNewest400AndShows80Rows)
{
    const QUrl url(QStringLiteral("https://veri.example/paket"));
    std::vector<NetLogEntry> first;
    for (int i = 0; i < 400; ++i)
        first.push_back(entry(QDateTime::currentDateTime(), QStringLiteral("iş %1").arg(i), 1024));
    store(first);
    // The 401st entry goes through record, which enforces the limit: "iş 0" drops out and 400
    // remain.
    NetLog::instance().record(QStringLiteral("iş 400"), 5, 200, url, 1024);
    ASSERT_EQ(NetLog::instance().all().size(), 400u);
    NetTrafficScreen screen;
    screen.resize(420, 900);
    EXPECT_EQ(figure(screen, "sayi-istek"), QStringLiteral("400")); // 7 days: all are from now
    // Period 0 means no time limit. The figures still cover all 400 entries although far fewer
    // rows are drawn.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("trafik-donem-0")), Qt::LeftButton);
    EXPECT_EQ(screen.periodDays(), 0);
    EXPECT_EQ(figure(screen, "sayi-istek"), QStringLiteral("400"));
    // 400 entries of 1024 bytes each make exactly 400 KB.
    EXPECT_EQ(figure(screen, "sayi-indirilen"), QStringLiteral("400 KB"));
    const auto rows = screen.findChildren<QWidget*>(QStringLiteral("trafik-satir"));
    ASSERT_EQ(rows.size(), 80);
    // Rows run newest first, opposite to the stored order, so the entry recorded last is on top.
    // The job is the second label of a row.
    EXPECT_EQ(rows.front()->findChildren<QLabel*>()[1]->text(), QStringLiteral("iş 400"));
}

TEST_F(NetTrafficScreenTest, PeriodsAndTheLastError)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The three ages separate the periods: 10 days falls outside the default 7, while 23 hours and
    // one minute fall inside both 7 days and 1 day. The failure is on the oldest entry, so it
    // appears only without a limit.
    store({entry(now.addDays(-10), QStringLiteral("duyuru"), 10, QStringLiteral("Sunucu 404 döndürdü.")),
           entry(now.addSecs(-23 * 3600), QStringLiteral("oda haberleri"), 2048),
           entry(now.addSecs(-60), QStringLiteral("duyuru"), 1024)});
    NetTrafficScreen screen;
    EXPECT_EQ(screen.periodDays(), 7);
    EXPECT_EQ(figure(screen, "sayi-istek"), QStringLiteral("2"));
    // With no failure in the period the figure reads "0", not blank, it has no warning colour, and
    // there is no last-error part.
    EXPECT_EQ(figure(screen, "sayi-basarisiz"), QStringLiteral("0"));
    EXPECT_FALSE(figure(screen, "sayi-basarisiz").isEmpty());
    EXPECT_FALSE(
        screen.findChild<QLabel*>(QStringLiteral("sayi-basarisiz"))->styleSheet().contains(QLatin1String("color")));
    EXPECT_EQ(screen.findChild<QWidget*>(QStringLiteral("son-hata")), nullptr);

    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("trafik-donem-1")), Qt::LeftButton);
    EXPECT_EQ(figure(screen, "sayi-istek"), QStringLiteral("2")); // also the previous calendar day
    // 2048 + 1024 = 3072 bytes, which is 3.0 KB, written with a decimal comma.
    EXPECT_EQ(figure(screen, "sayi-indirilen"), QStringLiteral("3,0 KB"));

    // Sets the period directly instead of clicking. The ten-day-old failure now counts, which
    // turns the figure red and brings up the last-error part.
    screen.setPeriodDays(0);
    EXPECT_EQ(figure(screen, "sayi-istek"), QStringLiteral("3"));
    EXPECT_EQ(figure(screen, "sayi-basarisiz"), QStringLiteral("1"));
    EXPECT_TRUE(
        screen.findChild<QLabel*>(QStringLiteral("sayi-basarisiz"))->styleSheet().contains(QLatin1String("#B3261E")));
    // Gives the event loop a turn before the last-error part is looked up.
    test::processEventsFor(10);
    auto* lastError = screen.findChild<QWidget*>(QStringLiteral("son-hata"));
    ASSERT_NE(lastError, nullptr);
    QStringList texts;
    for (auto* l : lastError->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Son hata · duyuru")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Sunucu 404 döndürdü.")));

    QStringList all;
    for (auto* l : screen.findChildren<QLabel*>())
        all << l->text();
    EXPECT_TRUE(all.contains(QStringLiteral("KAYNAĞA GÖRE")));
    EXPECT_TRUE(all.contains(QStringLiteral("SON İSTEKLER")));
}

TEST_F(NetTrafficScreenTest, SilEmptiesTheLogAndVazgecKeepsIt)
{
    NetLog::instance().record(QStringLiteral("duyuru"), 5, 200, QUrl(QStringLiteral("https://veri.example/")), 10);
    NetTrafficScreen screen;
    screen.show();
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("trafik-bos")), nullptr);

    QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("trafik-temizle")), Qt::LeftButton);
    answer(screen, QStringLiteral("Vazgeç"));
    // "Vazgeç" must leave both the stored entry and its row in place, so log and screen are
    // checked separately.
    EXPECT_EQ(NetLog::instance().all().size(), 1u);
    EXPECT_EQ(screen.findChildren<QWidget*>(QStringLiteral("trafik-satir")).size(), 1);

    QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("trafik-temizle")), Qt::LeftButton);
    answer(screen, QStringLiteral("Sil"));
    // Waits for both effects together, since the log may be empty a moment before the screen shows
    // its empty text.
    EXPECT_TRUE(test::waitFor(
        [&] { return NetLog::instance().all().empty() && screen.findChild<QLabel*>(QStringLiteral("trafik-bos")); }));
    auto* empty = screen.findChild<QLabel*>(QStringLiteral("trafik-bos"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(),
              QStringLiteral("Henüz kayıt yok. Uygulama internete her çıktığında buraya bir satır eklenir."));
    EXPECT_TRUE(screen.findChildren<QWidget*>(QStringLiteral("trafik-satir")).isEmpty());
}

TEST_F(NetTrafficScreenTest, RefreshReloadsAndServiceRowAsksForTheHealthScreen)
{
    NetTrafficScreen screen;
    screen.resize(420, 700);
    screen.show();
    EXPECT_NE(screen.findChild<QLabel*>(QStringLiteral("trafik-bos")), nullptr);
    // Recorded after the screen was built, so the row can be expected only once the refresh button
    // is pressed.
    NetLog::instance().record(QStringLiteral("duyuru"), 5, 200, QUrl(QStringLiteral("https://veri.example/")), 10);
    QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("trafik-yenile")), Qt::LeftButton);
    EXPECT_TRUE(
        test::waitFor([&] { return screen.findChildren<QWidget*>(QStringLiteral("trafik-satir")).size() == 1; }));

    // The spy has to be connected before the click. The screen only emits the request; opening the
    // health screen is left to whoever listens.
    QSignalSpy spy(&screen, &NetTrafficScreen::serviceHealthRequested);
    auto* row = screen.findChild<QWidget*>(QStringLiteral("trafik-servis-durumu"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(NetTrafficScreenTest, HasTheAppBarOfEveryScreenWithItsActions)
{
    test::applyTheme(1.0);
    const test::ThemedLook look(1.0);
    NetTrafficScreen screen;
    screen.resize(800, 600);
    screen.show();
    test::processEventsFor(30);
    auto* bar = screen.findChild<AppBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("İnternet Trafiği"));
    // Finding the buttons is not enough: they must sit inside the bar, not elsewhere on the
    // screen.
    for (const char* action : {"trafik-yenile", "trafik-temizle"})
        EXPECT_TRUE(bar->isAncestorOf(screen.findChild<QToolButton*>(QString::fromLatin1(action)))) << action;
    // Drawn in the theme's app-bar colour, as every other screen's bar.
    const QImage shot = screen.grab().toImage();
    // The picture is of the whole screen, so the point is converted from bar to screen
    // coordinates. It lies near the top edge of the bar and has to hit plain background, because a
    // title or icon there would change the colour.
    const QPoint inBar = bar->mapTo(&screen, QPoint(80, 6));
    EXPECT_EQ(shot.pixelColor(inBar), AppTheme::current().scheme.primary);
    test::saveScreenshot(&screen, QStringLiteral("net_traffic_app_bar"));
}

TEST_F(NetTrafficScreenTest, RendersToAPicture)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Mixes a failure without any bytes with two successes of different size, so that the picture
    // shows both kinds of row.
    store({entry(now.addSecs(-7200), QStringLiteral("duyuru"), 0, QStringLiteral("Sunucu zamanında yanıt vermedi.")),
           entry(now.addSecs(-3600), QStringLiteral("oda haberleri"), 183500),
           entry(now.addSecs(-60), QStringLiteral("RUDO merkezî hizmet"), 2300)});
    NetTrafficScreen screen;
    screen.resize(440, 1000);
    screen.show();
    EXPECT_TRUE(test::saveScreenshot(&screen, QStringLiteral("net_traffic_screen"), 30));
}
