// The generic record list: search, empty texts, row menus, delete, toggles.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/completer.h"
#include "core/storage_error.h"
#include "core/tr_date.h"
#include "locked_box.h"
#include "personal/ui/entity_list_scaffold.h"
#include "personal/ui/record_row_delegate.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// An add or edit that is over as soon as it is awaited.
QCoro::Task<> nothing() { co_return; }

// The smallest record the list can show. `id` identifies it when a callback must find it again in
// the store, and `paid` picks the toggle's glyph.
struct Firm {
    QString id;
    QString name;
    bool paid = false;
};

// `firms` plays the storage: the spec's load copies it, the tests' callbacks change it, and the
// list shows a change only after it has loaded again. Much of what is tested here is therefore
// whether and when the list reloads.
class EntityListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell = window.addShell();
        window.show();
        // The first two names start with the dotted and the dotless capital I, the letters that
        // ordinary case folding gets wrong in Turkish. The third holds no "is" in any spelling.
        firms = {{QStringLiteral("1"), QStringLiteral("İSTANBUL ECZA")},
                 {QStringLiteral("2"), QStringLiteral("ISPARTA")},
                 {QStringLiteral("3"), QStringLiteral("Ankara Depo")}};
    }
    void TearDown() override { window.closeShell(); }

    // Reads `firms`; rows without actions unless the test adds them.
    EntityListSpec<Firm> spec()
    {
        EntityListSpec<Firm> s;
        s.load = [this] {
            // Counting the loads shows a reload even when the records come back unchanged.
            ++loads;
            return firms;
        };
        s.row = [](const Firm& f) {
            RecordRow r;
            r.key = QStringLiteral("kayit-") + f.id;
            r.glyph = QStringLiteral("store");
            r.title = f.name;
            r.lines = {{QStringLiteral("Depo"), {}}};
            r.toggleGlyph = f.paid ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked");
            r.toggleTooltip = QStringLiteral("Ödendi");
            return r;
        };
        s.searchText = [](const Firm& f) { return f.name; };
        s.label = [](const Firm& f) { return f.name; };
        return s;
    }
    EntityListScaffold* open(EntityListSpec<Firm> s)
    {
        auto* list = new EntityListScaffold(texts, std::move(s));
        shell->setRoot(list);
        // Row positions and clicks need a list that is both loaded and on screen; the short run of
        // events afterwards lets the layout settle.
        waitFor([list] { return list->isLoaded() && list->isVisible(); });
        processEventsFor(10);
        return list;
    }
    // Reads the titles from the model in row order, so records filtered out by the search are
    // missing here.
    static QStringList shown(EntityListScaffold* list)
    {
        QStringList out;
        for (int i = 0; i < list->listModel()->rowCount(); ++i)
            out << list->listModel()->index(i).data().toString();
        return out;
    }
    // Skips dialogs that are closed but still children of the window, since one test opens this
    // dialog three times. Null means that none came up in time.
    QDialog* confirmDialog()
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("silme-onayi")))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Finds the button by its caption; if no caption matches, nothing is clicked and the dialog
    // stays open.
    static void press(QDialog* d, const QString& text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text)
                b->click();
    }
    // Empty while no message is showing.
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    // The tests find the last three again on the page as the empty text, the add button's tool tip
    // and the search field's placeholder, so the order of these strings matters.
    const EntityListTexts texts{QStringLiteral("Depo/Firma Listesi"), QStringLiteral("Henüz depo eklenmedi."),
                                QStringLiteral("Yeni Depo"), QStringLiteral("Depo ara")};
    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::vector<Firm> firms;
    int loads = 0;
};

} // namespace

// Types several spellings of one search, then one without a match, and expects the full list back
// once the field is cleared.
TEST_F(EntityListTest, SearchFoldsTurkishCaseAndTellsWhenNothingMatches)
{
    EntityListScaffold* list = open(spec());
    EXPECT_TRUE(list->searchField()->isVisible());
    EXPECT_EQ(list->searchField()->objectName(), QStringLiteral("liste-arama"));
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Depo ara"));
    EXPECT_EQ(shown(list).size(), 3);
    EXPECT_EQ(list->listModel()->index(1).data(EntityListModel::KeyRole), QStringLiteral("kayit-2"));

    const QStringList both{QStringLiteral("İSTANBUL ECZA"), QStringLiteral("ISPARTA")};
    // Strict Turkish casing pairs i with İ and ı with I, so "is" would find only İSTANBUL and "ıs"
    // only ISPARTA. The search treats all four letters as one, and both queries find both. The
    // last query shows that blanks around the text are ignored.
    for (const QString& query : {QStringLiteral("is"), QStringLiteral("ıs"), QStringLiteral(" IS ")}) {
        SCOPED_TRACE(query.toStdString());
        list->searchField()->setText(query);
        EXPECT_EQ(shown(list), both);
    }
    list->searchField()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Aramanıza uyan kayıt yok."));
    // The field has to stay when nothing matches, or the user could not clear the search. It is
    // absent only when there are no records at all, as the next test shows.
    EXPECT_TRUE(list->searchField()->isVisible());
    list->searchField()->clear();
    EXPECT_EQ(shown(list).size(), 3);
    EXPECT_EQ(list->shownEmptyText(), QString());
}

TEST_F(EntityListTest, WithoutRecordsThereIsNoSearchFieldAndTheEmptyTextIsCentred)
{
    // Emptied before the list is opened, so that its very first load finds nothing.
    firms.clear();
    EntityListScaffold* list = open(spec());
    EXPECT_FALSE(list->searchField()->isVisible());
    EXPECT_EQ(list->shownEmptyText(), QStringLiteral("Henüz depo eklenmedi."));
    auto* empty = list->findChild<QLabel*>(QStringLiteral("liste-bos"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->alignment() & Qt::AlignCenter);
    EXPECT_FALSE(list->addButton()->isVisible()); // no onAdd given
}

// The list's boxes: "be_banks" stands locked, "be_loans" opens. The rows the
// open box gives stay, with the locked text above them; with none the text
// stands in the empty text's place. Either way nothing can be added.
TEST_F(EntityListTest, ALockedBoxIsSaidAboveTheOtherBoxsRowsOrInPlaceOfTheEmptyTextAndNothingIsAdded)
{
    // The fixture opens no storage, so this test initialises it here and closes it at its end.
    BoxStore::init(AppPaths::documentsDir());
    test::openWithLockedBox(QStringLiteral("be_banks"));
    const QString part = QStringLiteral("Bu bölümün kayıtlarının bir kısmı açılamadı (şifreleme anahtarı okunamadı). "
                                        "Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar "
                                        "geri gelene kadar buraya yeni kayıt eklenemez.");
    int adds = 0;
    EntityListSpec<Firm> s = spec();
    s.boxes = {QStringLiteral("be_banks"), QStringLiteral("be_loans")};
    s.onAdd = [&adds] {
        ++adds;
        return nothing();
    };
    // Passed as a copy, because the spec is used again below with another set of boxes.
    EntityListScaffold* list = open(s);
    EXPECT_EQ(shown(list).size(), 3);
    auto* note = list->findChild<QLabel*>(QStringLiteral("liste-kilitli"));
    ASSERT_NE(note, nullptr);
    // isVisibleTo asks whether the widget itself is hidden within the list, whatever the state of
    // the window around it.
    EXPECT_TRUE(note->isVisibleTo(list));
    EXPECT_EQ(note->text(), part);
    EXPECT_FALSE(list->addButton()->isVisibleTo(list));
    test::saveScreenshot(&window, QStringLiteral("entity_list_partly_locked"));
    // The button is hidden already; calling add() directly shows that the refusal lies in add()
    // too and that onAdd is not reached.
    test::runTask(list->add());
    EXPECT_EQ(adds, 0);

    firms.clear();
    // The records were changed behind the list's back, so it has to be told to load again. With no
    // rows left, the locked text moves from the note to the empty text's place and is not shown
    // twice.
    list->reload();
    EXPECT_EQ(list->shownEmptyText(), part);
    EXPECT_FALSE(note->isVisibleTo(list));
    // A module's own empty text does not cover it.
    list->setEmptyText(QStringLiteral("Bu türde kayıt yok."));
    EXPECT_EQ(list->shownEmptyText(), part);

    // Every box of the list locked: the whole section's records.
    s.boxes = {QStringLiteral("be_banks")};
    list = open(s);
    // The wording depends on how many of the list's boxes are locked: one of two speaks of a part
    // of the records, one of one speaks of the section's records as a whole.
    EXPECT_TRUE(list->shownEmptyText().startsWith(QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme")));
    BoxStore::closeAll();
}

TEST_F(EntityListTest, RowMenusHoldTheGivenActionsInOrderAndRowsWithoutActionsHaveNone)
{
    // The plain spec has no edit, delete or extra actions, so its rows get no menu and opening one
    // gives null.
    EntityListScaffold* plain = open(spec());
    EXPECT_FALSE(plain->listModel()->hasMenu(0));
    EXPECT_EQ(plain->openRowMenu(0, QPoint()), nullptr);

    EntityListSpec<Firm> s = spec();
    int edits = 0;
    QString called;
    s.onEdit = [&](Firm) {
        ++edits;
        return nothing();
    };
    s.onDelete = [](const Firm&) {};
    s.extraActions = [&](const Firm& f) {
        // The action runs later, when the menu entry is triggered, so the firm is captured by
        // value; the reference passed in need not last that long.
        return std::vector<EntityRowAction>{{QStringLiteral("Ödendi"), [&called, f] { called = f.name; }}};
    };
    EntityListScaffold* list = open(std::move(s));
    ASSERT_TRUE(list->listModel()->hasMenu(0));

    // A real click on the ⋮ of the second row opens its menu.
    const QModelIndex second = list->listModel()->index(1);
    // The ⋮ is painted by the row delegate and is no widget of its own, so the place to click is
    // worked out from the row's rectangle.
    const QRect menuRect = list->rowDelegate()->parts(list->listView()->visualRect(second), second).menu;
    ASSERT_FALSE(menuRect.isEmpty());
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, menuRect.center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        menu = list->findChild<QMenu*>(QStringLiteral("satir-menusu"));
        return menu && menu->isVisible();
    }));
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    // Extra actions stand between edit and delete, whatever the order in which the spec was
    // filled.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Düzenle"), QStringLiteral("Ödendi"), QStringLiteral("Sil")}));
    menu->actions()[1]->trigger();
    // trigger() runs the action without closing the menu, so it is closed by hand before the next
    // one is opened.
    menu->close();
    EXPECT_EQ(called, QStringLiteral("ISPARTA"));

    // Taken before the edit, since the opening loads have been counted already and only a further
    // one proves the reload.
    const int before = loads;
    menu = list->openRowMenu(0, QPoint(10, 10));
    menu->actions()[0]->trigger();
    EXPECT_TRUE(waitFor([&] { return edits == 1 && loads > before; })); // the list reloads after the edit
    menu->close();
}

// Goes through three answers on the same list: cancelled, confirmed with a failing delete, and
// confirmed with a working one.
TEST_F(EntityListTest, DeleteAsksFirstAndAFailureKeepsTheRowWithItsMessage)
{
    EntityListSpec<Firm> s = spec();
    int deletes = 0;
    bool fail = false;
    s.onDelete = [&](const Firm& f) {
        ++deletes;
        // Thrown before anything is erased, so the store still holds the record when the list is
        // checked.
        if (fail)
            throw StorageError(QStringLiteral("Disk dolu."));
        std::erase_if(firms, [&](const Firm& g) { return g.id == f.id; });
    };
    // Optional text for the confirmation; it is added after a blank line below the sentence that
    // names the record.
    s.deleteNote = [](const Firm&) { return std::optional<QString>(QStringLiteral("Ekleri de silinir.")); };
    EntityListScaffold* list = open(std::move(s));

    // Cancelled: nothing is called.
    auto cancelled = list->confirmDelete(0);
    // The delete is now waiting for an answer. The dialog must be found and pressed before the
    // task is run to its end, otherwise the wait would not finish. The two rounds below keep the
    // same order.
    QDialog* d = confirmDialog();
    ASSERT_NE(d, nullptr);
    QStringList texts;
    for (QLabel* l : d->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("\"İSTANBUL ECZA\" kalıcı olarak silinecek.\n\nEkleri de silinir.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Silinsin mi?")));
    press(d, QStringLiteral("Vazgeç"));
    test::runTask(std::move(cancelled));
    EXPECT_EQ(deletes, 0);

    // Failing: the row stays and the message names it.
    fail = true;
    auto failing = list->confirmDelete(1);
    press(confirmDialog(), QStringLiteral("Sil"));
    test::runTask(std::move(failing));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(shown(list).size(), 3);
    EXPECT_EQ(notice(), QStringLiteral("\"ISPARTA\" silinemedi: Disk dolu."));

    fail = false;
    auto done = list->confirmDelete(1);
    press(confirmDialog(), QStringLiteral("Sil"));
    test::runTask(std::move(done));
    // Nobody called reload() here: the list loads again by itself after a successful delete.
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("İSTANBUL ECZA"), QStringLiteral("Ankara Depo")}));
}

TEST_F(EntityListTest, AddAndTogglesReloadAndAFailingToggleShowsTheStoredState)
{
    EntityListSpec<Firm> s = spec();
    // Stands for an add form that stays open until the test completes it.
    Completer<> formClosed;
    s.onAdd = [&] { return formClosed.future(); };
    bool fail = false;
    s.onToggle = [&](const Firm& f) {
        if (fail)
            throw StorageError(QStringLiteral("Disk dolu."));
        // The callback gets a const record, so the change is made to the stored one with the same
        // id.
        for (Firm& g : firms)
            if (g.id == f.id)
                g.paid = !g.paid;
    };
    EntityListScaffold* list = open(std::move(s));
    EXPECT_EQ(list->addButton()->objectName(), QStringLiteral("liste-ekle"));
    EXPECT_EQ(list->addButton()->toolTip(), QStringLiteral("Yeni Depo"));
    ASSERT_TRUE(list->addButton()->isVisible());

    // The add button awaits the form, then reloads.
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    // The record is in the store while the form is still open. Three rows on screen show that the
    // list has not reloaded early; the fourth appears once the form is closed.
    firms.push_back({QStringLiteral("4"), QStringLiteral("Yeni Ecza")});
    processEventsFor(20);
    EXPECT_EQ(shown(list).size(), 3);
    formClosed.complete();
    EXPECT_TRUE(waitFor([&] { return shown(list).size() == 4; }));

    // A real click on the toggle glyph of the first row.
    const QModelIndex first = list->listModel()->index(0);
    // Like the menu, the toggle is painted, so its place comes from the delegate.
    const QRect toggle = list->rowDelegate()->parts(list->listView()->visualRect(first), first).toggle;
    ASSERT_FALSE(toggle.isEmpty());
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, toggle.center());
    // No waiting is needed: the toggle callback has run by the time the click returns.
    EXPECT_TRUE(firms[0].paid);
    EXPECT_EQ(list->listModel()->row(0).toggleGlyph, QStringLiteral("check_circle"));

    fail = true;
    // This attempt throws before `paid` is flipped, so the store still says paid. The glyph must
    // stay checked, not show the state the user asked for.
    list->toggle(0);
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_EQ(list->listModel()->row(0).toggleGlyph, QStringLiteral("check_circle"));
}

TEST_F(EntityListTest, LooksRightWideAndNarrowAtLargerText)
{
    EntityListSpec<Firm> s = spec();
    s.onAdd = [] { return nothing(); };
    s.onDelete = [](const Firm&) {};
    // Ids 10 to 21 with long names, which make the titles compete with the chip and the buttons
    // for room and give the list 15 rows.
    for (int i = 0; i < 12; ++i)
        firms.push_back({QString::number(10 + i), QStringLiteral("Bölge Ecza Deposu Anonim Şirketi Şube %1").arg(i)});
    // Replaces the plain row with one that fills every part, as the containment check below needs
    // them all.
    s.row = [](const Firm& f) {
        RecordRow r;
        r.key = QStringLiteral("kayit-") + f.id;
        r.glyph = QStringLiteral("local_shipping");
        r.title = f.name;
        r.lines = {{QStringLiteral("Muayene: 12 Mart 2026"), {}},
                   {QStringLiteral("Trafik sigortası bitiyor"), QColor(0xFB, 0x8C, 0x00), true}};
        // Offsets by id give a mix of past and coming deadlines: 1 to 3 lie four to two days back,
        // 10 to 21 lie 5 to 16 days ahead. They count from the clock's now, so the picture does
        // not depend on the day of the run.
        r.chip = deadlineStatus(TrClock::now().addDays(f.id.toInt() % 40 - 5), 30, 7);
        r.toggleGlyph = QStringLiteral("check_circle");
        return r;
    };
    s.onToggle = [](const Firm&) {};
    EntityListScaffold* list = open(std::move(s));
    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        // Every part of a row lies inside its card.
        const QModelIndex index = list->listModel()->index(0);
        const RecordRowDelegate::Parts parts = list->rowDelegate()->parts(list->listView()->visualRect(index), index);
        // QRect::contains is false for a null rectangle, so a part that was not laid out fails as
        // well as one that sticks out. The toggle and chip come from the row above, the menu from
        // onDelete.
        for (const QRect& r : {parts.text, parts.chip, parts.toggle, parts.menu})
            EXPECT_TRUE(parts.card.contains(r)) << r.x() << "," << r.width();
        // Lying inside the card is not enough, since text squeezed to nothing would pass that too.
        EXPECT_GT(parts.text.width(), 60);
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("entity_list_narrow_1_3")
                                                            : QStringLiteral("entity_list")));
    }
}
