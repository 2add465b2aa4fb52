// The events calendar and the event form.
#include "accounts/auth_controller.h"
#include "central/central_boxes.h"
#include "central/events_service.h"
#include "central/ui/event_form_screen.h"
#include "central/ui/events_screen.h"
#include "common/print_qstring.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "core/url_launcher.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Later than the built-in events of 2026 and 2027, so a test sees just its own events unless it
// moves the clock or ticks the box for past ones.
const QDate kToday(2030, 6, 15);

// A small but complete event: a congress in Türkiye, verified on 1 January 2030, with no city,
// address, note or source set. Tests change the fields they are about.
PharmaEvent event(const QString& id, const QString& title, QDate start, QDate end)
{
    PharmaEvent e;
    e.id = id;
    e.title = title;
    e.kind = EventKind::kongre;
    e.start = start;
    e.end = end;
    e.country = u"Türkiye"_s;
    e.verifiedAt = QDate(2030, 1, 1);
    return e;
}

// Runs the calendar on real boxes. Events reach the screen from three sides: the built-in ones,
// those setRemote() writes into the meta box, and local ones kept in the settings box, which
// EventsService reads. A test stores its events and sets the clock first, then calls open(), and
// checks the page by object name. The form tests further down build on this class.
class EventsScreenTest : public ::testing::Test {
protected:
    // The store needs its directory before a box can be opened, and the clock is fixed before any
    // page reads the date.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        meta = BoxStore::openBox(kDataPackMetaBoxName);
        TrClock::setNow(QDateTime(kToday, QTime(10, 0)));
        shell = window.addShell();
    }
    // The shell closes while the boxes are still open, so no page is left working on a closed
    // store.
    void TearDown() override
    {
        window.closeShell();
        BoxStore::closeAll();
    }

    // Stores the whole list as JSON text under the key the screen reads, replacing what was there.
    // Call it before open().
    void setRemote(const std::vector<PharmaEvent>& events)
    {
        Record list = Record::array();
        for (const PharmaEvent& e : events)
            list.push_back(e.toMap());
        meta->put(kNoticeEventsKey, list.dump());
    }

    // There is no wait here: the tests read the list right after this returns, so it has to be
    // filled by then.
    EventsScreen* open()
    {
        screen = new EventsScreen;
        shell->setRoot(screen);
        window.show();
        return screen;
    }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return screen->findChild<T*>(name);
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const PharmaEvent& e : screen->shownEvents())
            ids << e.id;
        return ids;
    }
    // Object names of the month headers and cards, top to bottom.
    QStringList rows() const
    {
        QStringList names;
        QWidget* list = child(u"events-list"_s);
        // Layout items that hold no widget, such as a stretch, are skipped.
        for (int i = 0; i < list->layout()->count(); ++i)
            if (QWidget* w = list->layout()->itemAt(i)->widget())
                names << w->objectName();
        return names;
    }
    QString chipText(const QString& name) const
    {
        auto* label = child<QLabel>(name);
        return label ? label->text() : u"<yok>"_s;
    }
    // Sends a real press and release to the widget, so it works for the cards, which are looked up
    // as plain widgets, as well as for the chips.
    void click(const QString& name) const
    {
        QWidget* w = child(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Waits for a details dialog to become visible and returns null if none does, so callers check
    // the result first. Looking at visibility matters because a dialog closed earlier may still be
    // a child of the window.
    QDialog* details()
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(u"event-details"_s))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // The action buttons of the detail dialog.
    static int actions(QDialog* d)
    {
        int n = 0;
        // Counts by the "event-" prefix: copy alone gives 1, copy and open give 2. Buttons with
        // other names are left out.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            n += b->objectName().startsWith(u"event-"_s) ? 1 : 0;
        return n;
    }
    // A card is named after its event id, so the id alone finds it.
    QDialog* openDetails(const QString& id)
    {
        click(u"event-"_s + id);
        return details();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    EventsScreen* screen = nullptr;
    std::shared_ptr<Box> settings;
    std::shared_ptr<Box> meta;
};

} // namespace

TEST_F(EventsScreenTest, CountdownsPastEventsAndMonthHeaders)
{
    // Around 15 June the ranges are 12–14, 13–15, 16, and 17–18 June, then 20 July. An event is
    // past once its end lies before today, so the first is hidden while the one ending today still
    // runs.
    setRemote({event(u"dun"_s, u"Dün biten"_s, kToday.addDays(-3), kToday.addDays(-1)),
               event(u"bugun"_s, u"Bugün biten"_s, kToday.addDays(-2), kToday),
               event(u"yarin"_s, u"Yarın"_s, kToday.addDays(1), kToday.addDays(1)),
               event(u"iki"_s, u"İki gün"_s, kToday.addDays(2), kToday.addDays(3)),
               event(u"temmuz"_s, u"Temmuz"_s, QDate(2030, 7, 20), QDate(2030, 7, 20))});
    open();
    // The built-in events of 2026 and 2027 are past as well.
    EXPECT_EQ(shownIds(), (QStringList{u"bugun"_s, u"yarin"_s, u"iki"_s, u"temmuz"_s}));
    // The number in the name is the position in the shown list. A running event gets the
    // highlighted chip; the others count the days to their start.
    EXPECT_EQ(chipText(u"countdown-0"_s), u"Devam ediyor"_s);
    EXPECT_TRUE(child(u"countdown-0"_s)->property("highlighted").toBool());
    EXPECT_EQ(chipText(u"countdown-1"_s), u"Yarın"_s);
    EXPECT_FALSE(child(u"countdown-1"_s)->property("highlighted").toBool());
    EXPECT_EQ(chipText(u"countdown-2"_s), u"2 gün kaldı"_s);
    // A month header stands once before the first event of its month, and the month is that of the
    // start.
    EXPECT_EQ(rows(), (QStringList{u"month-Haziran 2030"_s, u"event-bugun"_s, u"event-yarin"_s, u"event-iki"_s,
                                   u"month-Temmuz 2030"_s, u"event-temmuz"_s}));

    child<QCheckBox>(u"events-past"_s)->setChecked(true);
    const QStringList ids = shownIds();
    // The five events set above plus the five built-in ones.
    ASSERT_EQ(ids.size(), 10);
    // With past events included the order turns round, latest first, so the oldest built-in event
    // comes last.
    EXPECT_EQ(ids.mid(0, 5), (QStringList{u"temmuz"_s, u"iki"_s, u"yarin"_s, u"bugun"_s, u"dun"_s}));
    EXPECT_EQ(ids.last(), u"cphi-milan-2026"_s);
    EXPECT_EQ(chipText(u"countdown-4"_s), u"Sona erdi"_s);
    EXPECT_TRUE(child(u"event-dun"_s)->property("past").toBool());
    EXPECT_FALSE(child(u"event-bugun"_s)->property("past").toBool());
    // The prefix "month-" has six characters, so mid(6) leaves "Temmuz 2030" and the like.
    QStringList months;
    for (const QString& name : rows())
        if (name.startsWith(u"month-"_s))
            months << name.mid(6);
    // Ten events share five headers; the four June events stand under one of them.
    EXPECT_EQ(months,
              (QStringList{u"Temmuz 2030"_s, u"Haziran 2030"_s, u"Eylül 2027"_s, u"Mart 2027"_s, u"Ekim 2026"_s}));
    saveScreenshot(&window, u"events_screen_past"_s);
}

// The two events are opposites, a domestic online congress and a fair abroad, so each filter has
// one to keep and one to drop.
TEST_F(EventsScreenTest, SearchPlaceAndKindFilters)
{
    PharmaEvent izmir = event(u"izmir"_s, u"Ege Eczacılık Günleri"_s, kToday.addDays(5), kToday.addDays(5));
    izmir.city = u"İzmir"_s;
    izmir.note = u"zeytinyağı"_s;
    izmir.online = true;
    PharmaEvent abroad = event(u"yurtdisi"_s, u"Pharma Expo"_s, kToday.addDays(6), kToday.addDays(6));
    abroad.international = true;
    abroad.kind = EventKind::fuar;
    abroad.country = u"Almanya"_s;
    setRemote({izmir, abroad});
    open();
    auto* search = child<QLineEdit>(u"events-search"_s);
    search->setText(u"izmir"_s);
    EXPECT_EQ(shownIds(), QStringList{u"izmir"_s});
    // Capital dotted İ, outer spaces and punctuation make no difference to the search.
    search->setText(u"  İZMİR!!!"_s);
    EXPECT_EQ(shownIds(), QStringList{u"izmir"_s});
    search->setText(u"zeytinyağı"_s); // only in the note
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_TRUE(child(u"events-empty"_s)->isVisible());
    search->clear();
    EXPECT_FALSE(child(u"events-empty"_s)->isVisible());

    // The İzmir event is both domestic and online, so it appears under both scopes.
    const struct {
        QString chip;
        QStringList ids;
    } scopes[] = {
        {u"scope-domestic"_s, {u"izmir"_s}},
        {u"scope-online"_s, {u"izmir"_s}},
        {u"scope-abroad"_s, {u"yurtdisi"_s}},
        {u"scope-all"_s, {u"izmir"_s, u"yurtdisi"_s}},
    };
    // Each click replaces the scope before it. The row for all comes last on purpose: the kind
    // filter below needs both events to start from.
    for (const auto& s : scopes) {
        click(s.chip);
        EXPECT_EQ(shownIds(), s.ids) << s.chip.toStdString();
        EXPECT_TRUE(child<QToolButton>(s.chip)->isChecked());
    }

    click(u"kind-fuar"_s);
    EXPECT_EQ(shownIds(), QStringList{u"yurtdisi"_s});
    click(u"kind-fuar"_s); // the selected kind again: every kind
    EXPECT_EQ(shownIds(), (QStringList{u"izmir"_s, u"yurtdisi"_s}));
    EXPECT_FALSE(child<QToolButton>(u"kind-fuar"_s)->isChecked());
}

// Nothing is stored here, so the page shows the built-in events alone.
TEST_F(EventsScreenTest, BuiltInEventsAndRangeLabels)
{
    // Moves the clock back to a day before all five built-in events, and does so before the page
    // is built.
    TrClock::setNow(QDateTime(QDate(2026, 10, 1), QTime(9, 0)));
    open();
    EXPECT_EQ(shownIds().size(), 5);
    EXPECT_NE(child(u"unverified-fip-kuala-lumpur-2027"_s), nullptr);
    EXPECT_EQ(child(u"unverified-tuked-2027"_s), nullptr);
    {
        ThemedLook look(1.0);
        window.resize(1000, 720);
        saveScreenshot(&window, u"events_screen"_s);
    }
    {
        ThemedLook look(1.3);
        saveScreenshot(&window, u"events_screen_13"_s);
    }

    // One day gives a single date, and days in one month share month and year. Once the month
    // differs both dates are written in full, even when the year is the same.
    const struct {
        QDate start;
        QDate end;
        QString label;
    } ranges[] = {
        {QDate(2026, 10, 6), QDate(2026, 10, 6), u"6 Ekim 2026"_s},
        {QDate(2026, 10, 6), QDate(2026, 10, 8), u"6–8 Ekim 2026"_s},
        {QDate(2027, 3, 31), QDate(2027, 4, 4), u"31 Mart 2027 – 4 Nisan 2027"_s},
        {QDate(2026, 12, 30), QDate(2027, 1, 2), u"30 Aralık 2026 – 2 Ocak 2027"_s},
    };
    for (const auto& r : ranges)
        EXPECT_EQ(EventsScreen::rangeLabel(event(u"x"_s, u"x"_s, r.start, r.end)), r.label);
}

// The first event has its optional fields removed and the second has an address and a source, so
// the dialog is seen with and without them.
TEST_F(EventsScreenTest, DetailDialogOpensCopiesAndReportsAFailedLaunch)
{
    PharmaEvent plain = event(u"yalin"_s, u"Yalın"_s, kToday.addDays(3), kToday.addDays(3));
    plain.country.clear();
    plain.source.clear();
    plain.verifiedAt.reset();
    PharmaEvent linked = event(u"bagli"_s, u"Bağlantılı"_s, kToday.addDays(4), kToday.addDays(4));
    linked.url = u"https://ornek.test/kongre"_s;
    linked.source = u"Kongre sitesi"_s;
    setRemote({plain, linked});
    open();

    QDialog* d = openDetails(u"yalin"_s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QPushButton*>(u"event-open"_s), nullptr);
    // The cleared source and the missing verification date are both spelled out instead of being
    // left blank.
    EXPECT_EQ(d->findChild<QLabel*>(u"event-source"_s)->text(), u"Kaynak: belirtilmemiş · Doğrulanmadı"_s);
    d->findChild<QPushButton*>(u"event-copy"_s)->click();
    // Just two lines: the country was cleared and there is no address. Three days after 15 June is
    // the 18th.
    EXPECT_EQ(QApplication::clipboard()->text(), u"Yalın\n18 Haziran 2030"_s);
    EXPECT_EQ(SnackBarHost::of(d)->currentText(), u"Etkinlik bilgisi kopyalandı."_s);
    // Without the publishing right only the two buttons show.
    EXPECT_EQ(actions(d), 1);
    // The dialog is closed and its events are processed before the next one opens, so details()
    // finds the new one.
    d->reject();
    processEventsFor(5);

    QList<QUrl> opened;
    // Answers that the launch failed but still records the address, so both the request and the
    // message can be checked.
    UrlLauncher::setAnsweringOpenerForTests([&](const QUrl& url) {
        opened << url;
        return false;
    });
    d = openDetails(u"bagli"_s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(u"event-source"_s)->text(), u"Kaynak: Kongre sitesi · Son doğrulama: 01.01.2030"_s);
    // The address adds the open button to the copy button.
    EXPECT_EQ(actions(d), 2);
    {
        ThemedLook look(1.0);
        saveScreenshot(d, u"events_details"_s);
    }
    d->findChild<QPushButton*>(u"event-open"_s)->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://ornek.test/kongre"_s)});
    EXPECT_EQ(SnackBarHost::of(d)->currentText(), u"Bağlantı açılamadı."_s);
    d->findChild<QPushButton*>(u"event-copy"_s)->click();
    // One line each for title, date, country and address; the empty city leaves no gap.
    EXPECT_EQ(QApplication::clipboard()->text(), u"Bağlantılı\n19 Haziran 2030\nTürkiye\nhttps://ornek.test/kongre"_s);
    d->reject();
}

// The whole round trip: a built-in event is edited, stored as a local event under the same id,
// shown in place of the built-in one, and then deleted, which brings the built-in one back.
TEST_F(EventsScreenTest, APublisherEditsABuiltInEventIntoALocalCopyAndDeletesIt)
{
    // Granted before the page is opened; with it the details dialog offers editing.
    AuthController::instance().setPublishRightForTests(true);
    TrClock::setNow(QDateTime(QDate(2026, 10, 1), QTime(9, 0)));
    open();
    QDialog* d = openDetails(u"tuked-2027"_s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QPushButton*>(u"event-edit"_s)->text(), u"Düzenle (yerel kopya)"_s);
    // There is no local copy yet, so there is nothing to delete.
    EXPECT_EQ(d->findChild<QPushButton*>(u"event-delete"_s), nullptr);
    d->findChild<QPushButton*>(u"event-edit"_s)->click();

    EventFormScreen* form = nullptr;
    // The form arrives after the click has returned. The condition assigns the pointer, so once
    // the wait succeeds it holds the page.
    ASSERT_TRUE(waitFor([&] { return (form = qobject_cast<EventFormScreen*>(shell->currentPage())) != nullptr; }));
    auto* title = form->findChild<QLineEdit*>(u"ev-title"_s);
    EXPECT_EQ(title->text(), u"12. Ulusal Hastane ve Kurum Eczacıları Kongresi (TÜKED 2027)"_s);
    title->setText(u"TÜKED 2027 (güncel)"_s);
    form->findChild<QPushButton*>(u"ev-save"_s)->click();
    // Two things have to happen, in whichever order: the form gives way to the calendar, and the
    // event is stored.
    ASSERT_TRUE(
        waitFor([&] { return shell->currentPage() == screen && EventsService::instance().local().size() == 1; }));
    // The list may be rebuilt after the event is stored, so the new title gets its own wait.
    ASSERT_TRUE(waitFor([&] { return screen->shownEvents()[3].title == u"TÜKED 2027 (güncel)"_s; }));
    const QStringList ids = shownIds();
    EXPECT_EQ(ids.indexOf(u"tuked-2027"_s), 3); // in its place
    EXPECT_EQ(screen->shownEvents()[3].title, u"TÜKED 2027 (güncel)"_s);
    // The copy keeps the id of the built-in event, which is why it replaces that event and does
    // not add a sixth.
    EXPECT_EQ(EventsService::instance().localIds(), QSet<QString>{u"tuked-2027"_s});

    d = openDetails(u"tuked-2027"_s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QPushButton*>(u"event-edit"_s)->text(), u"Düzenle"_s);
    d->findChild<QPushButton*>(u"event-delete"_s)->click();
    // The old title returns because the built-in event was covered by the copy, not changed.
    ASSERT_TRUE(waitFor([&] { return screen->shownEvents()[3].title.startsWith(u"12. Ulusal"_s); }));
    EXPECT_TRUE(EventsService::instance().local().empty());
}

// ---- the form ----

class EventFormTest : public EventsScreenTest {
protected:
    // Opens the form on top of the calendar: for a new event when given nullopt, else for editing
    // the given one. Clearing the result lets a second form in the same test be waited for without
    // seeing the answer of the first.
    EventFormScreen* openForm(std::optional<PharmaEvent> e)
    {
        open();
        form = new EventFormScreen(std::move(e), QDateTime(kToday, QTime(10, 0)));
        result.reset();
        // The coroutine does not finish until the form is closed, so it runs detached and the test
        // goes on to work with the open form.
        startDetached(push(form));
        waitFor([&] { return shell->currentPage() == form; });
        return form;
    }
    // Fills the result when the page closes. The optional around the QVariant keeps "not closed
    // yet" apart from "closed with an empty value".
    QCoro::Task<> push(QWidget* page)
    {
        const QVariant r = co_await shell->push(page);
        result = r;
    }
    void set(const QString& key, const QString& text) { form->findChild<QLineEdit*>(u"ev-"_s + key)->setText(text); }
    // A label that exists but is hidden counts as no message. Visibility is taken relative to the
    // form, so the state of the window around it does not matter.
    QString label(const QString& name) const
    {
        auto* l = form->findChild<QLabel*>(name);
        return l && l->isVisibleTo(form) ? l->text() : QString();
    }
    void save() { form->findChild<QPushButton*>(u"ev-save"_s)->click(); }
    // Goes through the real date dialog: open it, choose the day, press OK, wait until it is gone.
    // The last few milliseconds let the form take over the date. The key is the full object name
    // here, while set() adds the prefix itself.
    void pick(const QString& key, const QDate& day)
    {
        form->findChild<QPushButton*>(key)->click();
        DatePickerDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (DatePickerDialog* d : window.findChildren<DatePickerDialog*>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        dialog->calendar()->setSelectedDate(day);
        dialog->okButton()->click();
        waitFor([&] { return !dialog->isVisible(); });
        processEventsFor(5);
    }

    EventFormScreen* form = nullptr;
    std::optional<QVariant> result;
};

// Two kinds of refusal: messages beside a field, and messages about the event as a whole in
// errorText(). After each of them the settings must still hold no local events.
TEST_F(EventFormTest, ValidatorsAndReaderMessagesStoreNothing)
{
    openForm(std::nullopt);
    set(u"title"_s, u"  ab  "_s);
    set(u"url"_s, u"ornek.com"_s);
    save();
    // "  ab  " has six characters but two without the spaces, which is below the minimum of three.
    // "ornek.com" is refused because it has no http or https in front.
    EXPECT_EQ(label(u"ev-title-error"_s), u"Ad en az 3 karakter olmalı."_s);
    EXPECT_EQ(label(u"ev-url-error"_s), u"Geçerli bir http(s) adresi girin."_s);
    EXPECT_FALSE(settings->containsKey(kLocalEventsKey));
    const auto field = [&](const QString& key) { return form->findChild<QLineEdit*>(u"ev-"_s + key); };
    EXPECT_TRUE(hasFieldError(field(u"title"_s)));
    EXPECT_TRUE(hasFieldError(field(u"url"_s)));
    EXPECT_FALSE(hasFieldError(field(u"city"_s)));

    // The frame goes with the message, on input or on the next save.
    set(u"title"_s, u"Bahar Sempozyumu"_s);
    // Typing clears the title's frame at once. The frame of the address is checked after the next
    // save, where the emptied field is accepted.
    EXPECT_FALSE(hasFieldError(field(u"title"_s)));
    set(u"url"_s, QString());
    // One day before the start, which is still today.
    pick(u"ev-end"_s, kToday.addDays(-1));
    save();
    EXPECT_FALSE(hasFieldError(field(u"url"_s)));
    EXPECT_EQ(form->errorText(), u"bitiş tarihi başlangıçtan önce olamaz"_s);
    EXPECT_FALSE(settings->containsKey(kLocalEventsKey));

    // Puts the end right again, so that the note, one character over its limit of 500, is the one
    // thing left to refuse.
    pick(u"ev-end"_s, kToday);
    form->findChild<QPlainTextEdit*>(u"ev-note"_s)->setPlainText(QString(501, QLatin1Char('n')));
    save();
    EXPECT_EQ(form->errorText(), u"\"note\" en çok 500 karakter olabilir"_s);
    EXPECT_FALSE(settings->containsKey(kLocalEventsKey));
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, u"event_form"_s);
    }
    {
        ThemedLook look(1.3);
        saveScreenshot(&window, u"event_form_13"_s);
    }
}

TEST_F(EventFormTest, ANewEventTakesItsDefaultsAndAPickedStartMovesTheEnd)
{
    openForm(std::nullopt);
    EXPECT_EQ(form->findChild<QLineEdit*>(u"ev-country"_s)->text(), u"Türkiye"_s);
    EXPECT_EQ(form->findChild<QComboBox*>(u"ev-kind"_s)->currentText(), u"Kongre"_s);
    // Comparing with a box styled here means the test need not repeat the style text and follows
    // any change to it.
    QComboBox filled; // the drop-down look of the other forms
    styleFilledComboBox(&filled);
    EXPECT_EQ(form->findChild<QComboBox*>(u"ev-kind"_s)->styleSheet(), filled.styleSheet());
    EXPECT_EQ(form->findChild<QPushButton*>(u"ev-start"_s)->text(), u"Başlangıç: 15.06.2030"_s);
    EXPECT_EQ(form->findChild<QPushButton*>(u"ev-end"_s)->text(), u"Bitiş: 15.06.2030"_s);

    // The start passes the end of 15 June, so the end moves along to 1 July.
    pick(u"ev-start"_s, QDate(2030, 7, 1));
    EXPECT_EQ(form->end(), QDate(2030, 7, 1));
    pick(u"ev-start"_s, QDate(2030, 6, 20)); // an earlier start keeps the end
    EXPECT_EQ(form->end(), QDate(2030, 7, 1));

    set(u"title"_s, u"Yaz Okulu"_s);
    form->findChild<QCheckBox*>(u"ev-verified"_s)->setChecked(true);
    save();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    // A saved form closes with true.
    EXPECT_TRUE(result->toBool());
    const std::vector<PharmaEvent> local = EventsService::instance().local();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_TRUE(local[0].id.startsWith(u'y'));
    // 10^15 microseconds is a date in 2001, so a present-day stamp lies above it, while the same
    // moment in milliseconds, about 10^12, would fail.
    EXPECT_GT(local[0].id.mid(1).toLongLong(), 1000000000000000LL); // microseconds
    EXPECT_EQ(local[0].kind, EventKind::kongre);
    EXPECT_EQ(local[0].start, QDate(2030, 6, 20));
    // Ticking the box records today's date, not just a yes.
    EXPECT_EQ(local[0].verifiedAt, kToday);
}

// The box starts ticked for an event that has a date, and saving must not renew that date. Ticking
// it on an event without one sets today.
TEST_F(EventFormTest, VerificationKeepsAnEarlierDate)
{
    PharmaEvent verified = event(u"d"_s, u"Doğrulanmış"_s, kToday, kToday);
    verified.verifiedAt = QDate(2029, 5, 5);
    openForm(verified);
    EXPECT_TRUE(form->findChild<QCheckBox*>(u"ev-verified"_s)->isChecked());
    save();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(EventsService::instance().local().at(0).verifiedAt, QDate(2029, 5, 5));

    PharmaEvent unverified = event(u"u"_s, u"Doğrulanmamış"_s, kToday, kToday);
    unverified.verifiedAt.reset();
    openForm(unverified);
    form->findChild<QCheckBox*>(u"ev-verified"_s)->setChecked(true);
    save();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    // The second event is stored after the first, hence position 1; at() throws if it is missing.
    EXPECT_EQ(EventsService::instance().local().at(1).verifiedAt, kToday);
}
