// The stock-expiry list: tiles, history, search, the row menu and its dialog,
// copying, and what it shows when be_expiry cannot be used.
#include "common/failing_box.h"
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "expiry_test_support.h"
#include "office/expiry_repository.h"
#include "office/ui/expiry_form_screen.h"
#include "office/ui/expiry_screen.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rudo;

namespace {

// The day that every "days left" below is counted from. A record expires at the end of its month:
// 05/2026 ends on 31 May, 25 days after 6 May.
const QDateTime kExpiryNow(QDate(2026, 5, 6), QTime(10, 0));

class ExpiryScreenTest : public test::ExpiryTest {
protected:
    // The clock is set before a test opens the screen, so the tiles and the texts count from the
    // fixed day.
    void SetUp() override
    {
        test::ExpiryTest::SetUp();
        test::applyTheme(1.0);
        TrClock::setNow(kExpiryNow);
    }
    void TearDown() override
    {
        // The shell, and the screen in it, go before the base fixture is taken down. The theme is
        // reset because one test enlarges the text.
        shell.reset();
        test::applyTheme(1.0);
        test::ExpiryTest::TearDown();
    }

    // Three active records (expired, 25 days, 86 days left) and one far away.
    void seed()
    {
        // The arguments after the id are name, month, year and quantity, then lot and place if
        // there are any. The quantities 4, 2, 1 and 6 add up to the 13 that the total shows.
        put("gone", QStringLiteral("Örnek şurup"), 3, 2026, 4);
        put("soon", QStringLiteral("Yakın Tablet"), 5, 2026, 2, QStringLiteral("L5"), QStringLiteral("Raf A"));
        put("mid", QStringLiteral("Orta Krem"), 7, 2026, 1);
        // Expires at the end of 2027, beyond the 90 days, so no tile counts it while the total
        // does.
        put("late", QStringLiteral("Uzak Damla"), 12, 2027, 6);
    }

    // The list is the root page, so a shell depth of 1 means the list is on top, and an opened
    // form makes it 2.
    ExpiryScreen* open(QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new ExpiryScreen;
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(20);
        return screen;
    }

    // Gives the ids in the order of the rows, so one comparison checks both the filter and the
    // sorting.
    static QStringList rowIds(ExpiryScreen* s)
    {
        QStringList out;
        for (int r = 0; r < s->listModel()->rowCount(); ++r)
            out << s->listModel()->index(r).data(ExpiryListModel::IdRole).toString();
        return out;
    }
    // The number on a tile is a label named after the tile's key with "-count" added.
    static QString count(ExpiryScreen* s, const char* tile)
    {
        return s->findChild<QLabel*>(QString::fromUtf8(tile) + QStringLiteral("-count"))->text();
    }
    static QWidget* tile(ExpiryScreen* s, const char* key) { return s->findChild<QWidget*>(QString::fromUtf8(key)); }
    QString snack() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    // Opens a row's menu with a click on its button area.
    static QMenu* openMenu(ExpiryScreen* s, const QString& id)
    {
        // The row is looked up by id at the moment of the click, since filters and saves move the
        // rows.
        const int row = s->listModel()->rowOf(id);
        QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {}, s->listView()->menuRectOf(row).center());
        // The outcome of the wait is not looked at here. If the menu never opens, the pointer
        // returned can be null, and the callers check it.
        test::waitFor([&] { return s->rowMenu() != nullptr && s->rowMenu()->isVisible(); });
        return s->rowMenu();
    }

    // Picks a reason from a row's menu; yields the dialog that asks.
    QDialog* openResolveDialog(ExpiryScreen* s, const QString& id, int entry)
    {
        QMenu* menu = openMenu(s, id);
        if (!menu)
            return nullptr;
        // The entry is a position in the menu: 0 used or sold, 1 returned, 2 destroyed. Entry 3
        // deletes without a dialog, so it is no use here.
        menu->actions().at(entry)->trigger();
        QDialog* dialog = nullptr;
        // The dialog is found by name below the shell. An earlier one must be gone before this is
        // called again, or the old one would be found.
        test::waitFor([&] { return (dialog = shell->findChild<QDialog*>(QStringLiteral("exp-resolve-dialog"))); });
        return dialog;
    }

    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(ExpiryScreenTest, TilesCountTheActiveRecordsAndFilterTheRows)
{
    seed();
    ExpiryScreen* s = open();
    // The tiles do not overlap: the record with 25 days left counts under 30 and not again under
    // 90, where the one with 86 days stands alone.
    EXPECT_EQ(count(s, "stat-expired"), QStringLiteral("1"));
    EXPECT_EQ(count(s, "stat-30"), QStringLiteral("1"));
    EXPECT_EQ(count(s, "stat-90"), QStringLiteral("1"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("exp-total"))->text(), QStringLiteral("Stokta 4 kayıt · 13 adet"));
    // The earliest expiry comes first.
    EXPECT_EQ(rowIds(s), QStringList({"gone", "soon", "mid", "late"}));
    const QModelIndex soon = s->listModel()->index(1);
    EXPECT_EQ(soon.data(ExpiryListModel::KeyRole).toString(), QStringLiteral("exp-soon"));
    EXPECT_EQ(soon.data(ExpiryListModel::MenuKeyRole).toString(), QStringLiteral("exp-menu-soon"));
    // Lot and place are added at the end when the record has them. The next check is on a record
    // with neither, and its text stops at the quantity.
    EXPECT_EQ(soon.data(ExpiryListModel::SubtitleRole).toString(),
              QStringLiteral("SKT 05/2026 · 25 gün kaldı · 2 adet · Lot L5 · Raf A"));
    // 31 March to 6 May is 36 days: 30 in April and 6 in May.
    EXPECT_EQ(s->listModel()->index(0).data(ExpiryListModel::SubtitleRole).toString(),
              QStringLiteral("SKT 03/2026 · SKT 36 gün önce doldu · 4 adet"));
    EXPECT_EQ(s->listModel()->index(0).data(ExpiryListModel::ColorRole).value<QColor>(), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_list")));

    // A real click on a tile selects its filter; a second click returns to all.
    QTest::mouseClick(tile(s, "stat-expired"), Qt::LeftButton);
    EXPECT_EQ(s->filter(), ExpiryFilter::expired);
    EXPECT_EQ(rowIds(s), QStringList({"gone"}));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_list_filter")));
    QTest::mouseClick(tile(s, "stat-expired"), Qt::LeftButton);
    EXPECT_EQ(s->filter(), ExpiryFilter::all);
    QTest::mouseClick(tile(s, "stat-90"), Qt::LeftButton);
    // Choosing another tile replaces the filter, and the record with 25 days left is not among
    // these rows.
    EXPECT_EQ(rowIds(s), QStringList({"mid"}));

    // With the history switch on, a tap turns it off and toggles the filter as before.
    s->findChild<QAbstractButton*>(QStringLiteral("exp-history"))->click();
    EXPECT_TRUE(s->history());
    // Nothing has been resolved yet, so the history is empty, while the tile below still counts
    // the active records.
    EXPECT_EQ(s->emptyText(), QStringLiteral("Geçmiş kayıt yok."));
    EXPECT_EQ(count(s, "stat-90"), QStringLiteral("1"));
    QTest::mouseClick(tile(s, "stat-90"), Qt::LeftButton);
    EXPECT_FALSE(s->history());
    EXPECT_FALSE(s->findChild<QAbstractButton*>(QStringLiteral("exp-history"))->isChecked());
    // The filter was on the 90-day tile before the history opened, so this tap toggles it back to
    // all.
    EXPECT_EQ(s->filter(), ExpiryFilter::all);
    // Sets the 30-day filter, within which the searches below run.
    QTest::mouseClick(tile(s, "stat-30"), Qt::LeftButton);

    // The search narrows within the filter; nothing left shows the empty text. Its
    // field is the application's filled text field, as the other search fields.
    EXPECT_TRUE(s->searchField()->styleSheet().isEmpty());
    // Found in the place "Raf A", whatever the case of the letters.
    QTest::keyClicks(s->searchField(), QStringLiteral("raf a"));
    EXPECT_EQ(rowIds(s), QStringList({"soon"}));
    // "Orta Krem" matches the text but has 86 days left, so the 30-day filter keeps it out and the
    // list is empty.
    s->searchField()->setText(QStringLiteral("orta"));
    EXPECT_EQ(s->emptyText(), QStringLiteral("Gösterilecek kayıt yok."));
}

TEST_F(ExpiryScreenTest, TheMenuResolvesAfterAskingAndDeletesAtOnce)
{
    seed();
    ExpiryScreen* s = open();
    QMenu* menu = openMenu(s, "gone");
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    // openResolveDialog picks its entry by position, so this order is also what the later calls
    // rely on.
    EXPECT_EQ(entries, QStringList({"Kullanıldı/satıldı", "İade edildi", "İmha edildi", "Kaydı sil"}));
    // This menu was opened to read its entries. It is closed before openResolveDialog opens one
    // for itself.
    menu->close();
    QDialog* dialog = openResolveDialog(s, "gone", 1);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("İade edildi?"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogContent"))->text(),
              QStringLiteral("\"Örnek şurup\" (4 adet) stoktan çıkarılır; geçmişte görünür."));
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("expiry_resolve_dialog")));
    dialog->reject();
    // Waits until the rejected dialog no longer exists, because the next search by name would find
    // it again.
    ASSERT_TRUE(test::waitFor([&] { return !shell->findChild<QDialog*>(QStringLiteral("exp-resolve-dialog")); }));
    EXPECT_TRUE(ExpiryRepository().all().front().isActive()) << "Vazgeç changes nothing";

    // The clock moves to the next day, so the date in the history shows the time of resolving and
    // not the time the screen was opened.
    TrClock::setNow(QDateTime(QDate(2026, 5, 7), QTime(9, 0)));
    dialog = openResolveDialog(s, "gone", 1);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("exp-confirm")), Qt::LeftButton);
    // The row leaves the list once the save is through, so its absence is what the test waits for.
    ASSERT_TRUE(test::waitFor([&] { return s->listModel()->rowOf("gone") < 0; }));
    EXPECT_EQ(count(s, "stat-expired"), QStringLiteral("0"));
    s->findChild<QAbstractButton*>(QStringLiteral("exp-history"))->click();
    ASSERT_EQ(rowIds(s), QStringList({"gone"}));
    // In the history, the reason and its date stand where the days left stood.
    EXPECT_EQ(s->listModel()->index(0).data(ExpiryListModel::SubtitleRole).toString(),
              QStringLiteral("SKT 03/2026 · İade edildi · 07.05.2026 · 4 adet"));
    EXPECT_FALSE(s->listModel()->index(0).data(ExpiryListModel::HasMenuRole).toBool());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_history")));
    // A history row reacts to no tap.
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {},
                      s->listView()->visualRect(s->listModel()->index(0)).center());
    // Gives a form the time to open if the tap had an effect; only then does a depth of 1 mean
    // something.
    test::processEventsFor(20);
    EXPECT_EQ(shell->depth(), 1);

    // "Kaydı sil" asks nothing.
    s->findChild<QAbstractButton*>(QStringLiteral("exp-history"))->click();
    // Runs the delete by its menu value, without opening the menu. The results are read straight
    // after it, with no dialog to wait for.
    s->runMenuValue("mid", QStringLiteral("sil"));
    EXPECT_FALSE(shell->findChild<QDialog*>(QStringLiteral("exp-resolve-dialog")));
    // "gone" is missing as well, because it was resolved above.
    EXPECT_EQ(rowIds(s), QStringList({"soon", "late"}));
    // The record is removed from the box itself and does not move to the history.
    EXPECT_FALSE(expiryBox()->containsKey("mid"));
}

TEST_F(ExpiryScreenTest, HistoryShowsAStoredUnknownReasonAsItStands)
{
    auto box = expiryBox();
    // put() yields the stored item, and its map is changed by hand to get a reason that the menu
    // does not offer.
    Record r = put("odd", QStringLiteral("Garip"), 3, 2027).toMap();
    r["resolution"] = "kayip";
    r["resolvedAt"] = "2026-04-01T10:00:00.000";
    // Written under the same id, so it replaces the active record and the box still holds one.
    box->put("odd", r);
    ExpiryScreen* s = open();
    s->setHistory(true);
    // The reason appears exactly as stored, while the time is shown as a date, 01.04.2026. The
    // quantity is the 1 that put() uses when none is given.
    EXPECT_EQ(s->listModel()->index(0).data(ExpiryListModel::SubtitleRole).toString(),
              QStringLiteral("SKT 03/2027 · kayip · 01.04.2026 · 1 adet"));
}

TEST_F(ExpiryScreenTest, CopyPutsTheSummaryOnTheClipboard)
{
    put("a", QStringLiteral("Örnek şurup"), 3, 2027, 4);
    ExpiryScreen* s = open();
    QTest::mouseClick(s->findChild<QToolButton*>(QStringLiteral("exp-copy")), Qt::LeftButton);
    // One record gives one line with name, expiry and quantity, and no line break after it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Örnek şurup — SKT 03/2027 — 4 adet"));
    EXPECT_EQ(snack(), QStringLiteral("Stok listesi kopyalandı."));
}

TEST_F(ExpiryScreenTest, AFailedDeleteKeepsTheRecord)
{
    seed();
    // Installed after seed(), because the records have to be written before writing starts to
    // fail.
    test::FailingBox::install(kExpiryBox);
    ExpiryScreen* s = open();
    s->runMenuValue("mid", QStringLiteral("sil"));
    EXPECT_EQ(snack(), QStringLiteral("Silinemedi: Disk dolu."));
    // The row is still there: a failed delete must not take it off the list.
    EXPECT_GE(s->listModel()->rowOf("mid"), 0);
}

TEST_F(ExpiryScreenTest, ALockedBoxShowsZerosSaysWhyAndOffersNoProduct)
{
    lockExpiryBox();
    ExpiryScreen* s = open();
    // The tiles stay in place and show 0, and the empty text below gives the reason, so the zeros
    // are not taken for an empty stock.
    EXPECT_EQ(count(s, "stat-expired"), QStringLiteral("0"));
    EXPECT_EQ(count(s, "stat-30"), QStringLiteral("0"));
    EXPECT_EQ(count(s, "stat-90"), QStringLiteral("0"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("exp-total"))->text(), QStringLiteral("Stokta 0 kayıt · 0 adet"));
    EXPECT_EQ(s->emptyText(),
              QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar silinmedi; "
                             "nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar buraya "
                             "yeni kayıt eklenemez."));
    // With the box locked, a new product could not be stored, so the add button is hidden.
    EXPECT_FALSE(s->findChild<QPushButton*>(QStringLiteral("exp-add"))->isVisibleTo(s));
}

TEST_F(ExpiryScreenTest, RowsOpenTheFormAndASaveRebuildsTheList)
{
    seed();
    ExpiryScreen* s = open();
    const int row = s->listModel()->rowOf("mid");
    // The centre of the row lies outside the menu button, so this click opens the form and not the
    // menu.
    QTest::mouseClick(s->listView()->viewport(), Qt::LeftButton, {},
                      s->listView()->visualRect(s->listModel()->index(row)).center());
    ExpiryFormScreen* form = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (form = qobject_cast<ExpiryFormScreen*>(shell->currentPage())); }));
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Orta Krem"));
    // The quantity goes from 1 to 7, so the total goes from 13 to 19 while the number of records
    // stays at 4.
    form->quantityField()->setText(QStringLiteral("7"));
    form->findChild<QPushButton*>(QStringLiteral("exp-save"))->click();
    // The form closes first and the list is rebuilt after that, so the new total gets a wait of
    // its own.
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 1; }));
    ASSERT_TRUE(test::waitFor([&] {
        return s->findChild<QLabel*>(QStringLiteral("exp-total"))->text() == QStringLiteral("Stokta 4 kayıt · 19 adet");
    }));

    // The floating button opens an empty form.
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("exp-add")), Qt::LeftButton);
    // The same pointer is filled again. The list is the current page until the new form opens, and
    // the cast gives null for it.
    ASSERT_TRUE(test::waitFor([&] { return (form = qobject_cast<ExpiryFormScreen*>(shell->currentPage())); }));
    EXPECT_TRUE(form->nameField()->text().isEmpty());
}

TEST_F(ExpiryScreenTest, TypingFiltersTheKeptRowsAndShowsChangesOfTheBox)
{
    seed();
    ExpiryScreen* s = open();
    QTest::keyClicks(s->searchField(), QStringLiteral("u"));
    // "u" is in "Örnek şurup" and, ignoring case, in "Uzak Damla". The other two have it in
    // neither name, lot nor place.
    EXPECT_EQ(rowIds(s), QStringList({"gone", "late"}));

    // Written past the screen (another writer): the next keystroke shows it,
    // with the numbers.
    put("new", QStringLiteral("Yeni Şurup"), 5, 2026, 3);
    // The search is now "ur", which "Şurup" contains and "Uzak" does not, so the late record drops
    // out and the new one comes in.
    QTest::keyClicks(s->searchField(), QStringLiteral("r"));
    EXPECT_EQ(rowIds(s), QStringList({"gone", "new"}));
    // The tile now counts "soon" and "new", although the search hides the first: the numbers cover
    // the whole box and not the rows shown.
    EXPECT_EQ(count(s, "stat-30"), QStringLiteral("2"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("exp-total"))->text(), QStringLiteral("Stokta 5 kayıt · 16 adet"));
    expiryBox()->remove(QStringLiteral("gone"));
    // Back to "u". The record removed past the screen is gone, and the late one matches again.
    QTest::keyClick(s->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(rowIds(s), QStringList({"new", "late"}));
    s->searchField()->clear();
    EXPECT_EQ(rowIds(s), QStringList({"new", "soon", "mid", "late"})); // the same month: in the box's order
    EXPECT_EQ(s->listModel()->index(0).data(ExpiryListModel::SubtitleRole).toString(),
              QStringLiteral("SKT 05/2026 · 25 gün kaldı · 3 adet"));
}

TEST_F(ExpiryScreenTest, RowHeightsFollowTheWidth)
{
    seed();
    put("long", QStringLiteral("Çok uzun adlı bir ürün: amoksisilin klavulanik asit 1000 mg film kaplı tablet"), 6,
        2026);
    ExpiryScreen* s = open(QSize(1000, 720));
    // Looks the row up by id on every call, because the search below changes the row numbers.
    const auto height = [s](const char* id) {
        return s->listView()
            ->visualRect(s->listModel()->index(s->listModel()->rowOf(QString::fromLatin1(id))))
            .height();
    };
    // At this width the long name fits on one line, so both rows have the same height.
    EXPECT_EQ(height("long"), height("mid"));
    // "o" keeps the two rows that are compared, "Çok uzun…" and "Orta Krem". The resize then has
    // to work on a filtered list, not on the full one.
    QTest::keyClicks(s->searchField(), QStringLiteral("o"));
    shell->resize(420, 720);
    // The long name wraps at 420 pixels and its row must grow. The heights follow after the
    // resize, hence the wait.
    ASSERT_TRUE(test::waitFor([&] { return height("long") > height("mid"); }));
    shell->resize(1000, 720);
    // Widening the window must bring the height back down as well, so a height kept from the
    // narrow layout would fail here.
    ASSERT_TRUE(test::waitFor([&] { return height("long") == height("mid"); }));
}

TEST_F(ExpiryScreenTest, LooksRightNarrowWithLargeText)
{
    // The larger text is set before the screen is built, so the rows are laid out with it from the
    // start.
    test::applyTheme(1.3);
    seed();
    put("long", QStringLiteral("Çok uzun adlı bir ürün: amoksisilin klavulanik asit 1000 mg film kaplı tablet"), 6,
        2026, 120, QStringLiteral("LOT-2026-ABCDEFG"), QStringLiteral("Soğuk zincir dolabı, üst raf"));
    ExpiryScreen* s = open(QSize(420, 720));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("expiry_list_narrow")));
    // The wrapped rows are tall enough for their text.
    const int row = s->listModel()->rowOf("long");
    // Row 0 is "Örnek şurup", a short record without lot or place, and serves as the measure for a
    // row that needs less room.
    EXPECT_GT(s->listView()->visualRect(s->listModel()->index(row)).height(),
              s->listView()->visualRect(s->listModel()->index(0)).height());
    // Entry 0 asks about used or sold. The long name also has to fit into the dialog in the narrow
    // window.
    QDialog* dialog = openResolveDialog(s, "long", 0);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("expiry_resolve_dialog_narrow")));
    // Closes the dialog without resolving anything, before TearDown removes the shell it belongs
    // to.
    dialog->reject();
}
