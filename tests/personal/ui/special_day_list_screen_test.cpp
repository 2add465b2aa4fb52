// "Özel Günler" and the special-day and birthday forms.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "personal/special_day.h"
#include "personal/special_tracking_type_repository.h"
#include "personal/ui/date_fields.h"
#include "personal/ui/named_type_list_screen.h"
#include "personal/ui/special_day_form_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "storage/box.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using namespace Qt::Literals::StringLiterals;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Tests the list that shows special days and birthdays together, and the two forms that edit them,
// with the clock held at 15 April 2026. Tests write records through the repositories or by filling
// in a form, then read either the list's rows or the raw stored record. A list that is already
// open needs reload() after a direct repository write. Forms are pushed on the shell, and their
// tasks become ready when a save has gone through, which is the signal to look into the box.
const QDateTime kDaysNow(QDate(2026, 4, 15), QTime(10, 0));

// Local midnight, the form in which the dates are handed to the repositories and compared with
// what comes back.
QDateTime day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

class SpecialDayListTest : public ::testing::Test {
protected:
    // Every box the tests touch is opened before a screen exists, and the clock is set before any
    // text such as "7 gün sonra" is built from it.
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        for (const QString& box :
             {kSpecialDaysBox, kBirthdaysBox, kSpecialTrackingTypesBox, kDashboardHiddenRemindersBox})
            BoxStore::openBox(box);
        TrClock::setNow(kDaysNow);
        shell = window.addShell();
        window.show();
    }
    void TearDown() override
    {
        window.closeShell();
        BoxStore::closeAll();
        // Takes the fixed date away again, so that it does not carry over into tests that run
        // later in the same process.
        TrClock::setNow({});
    }

    // Makes a new list the shell's root page and waits until it has both loaded and become
    // visible, so rows can be read straight away.
    SpecialDayListScreen* open()
    {
        auto* list = new SpecialDayListScreen;
        shell->setRoot(list);
        waitFor([list] { return list->isLoaded() && list->isVisible(); });
        processEventsFor(10);
        return list;
    }
    // Row keys in the order shown, which lets tests check order and presence without depending on
    // the texts.
    static QStringList keys(SpecialDayListScreen* list)
    {
        QStringList out;
        for (int i = 0; i < list->listModel()->rowCount(); ++i)
            out << list->listModel()->index(i).data(EntityListModel::KeyRole).toString();
        return out;
    }
    // The record must be in the list under the current filter; for an absent key indexOf gives -1,
    // which is no row.
    static RecordRow rowOf(SpecialDayListScreen* list, const QString& reminderId)
    {
        return list->listModel()->row(int(keys(list).indexOf(u"kayit-"_s + reminderId)));
    }
    // The caller owns the task, so it can see when a save has closed the form. A form needs a page
    // beneath it, so an empty root is set if the shell has none; a list opened earlier stays in
    // place.
    template <typename F>
    F* pushForm(F* form, std::optional<QCoro::Task<QVariant>>& pushed)
    {
        if (!shell->currentPage())
            shell->setRoot(new QWidget);
        pushed.emplace(shell->push(form));
        waitFor([form] { return form->isVisible(); });
        return form;
    }
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    // Returns null if no visible dialog of this name turns up in time, so callers assert before
    // using it.
    QDialog* visibleDialog(const QString& name)
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
};

} // namespace

// Goes from empty boxes to four records, then to a filter that matches nothing, to tell the two
// empty texts apart.
TEST_F(SpecialDayListTest, RowsOrderCardsAndEmptyTexts)
{
    SpecialDayListScreen* list = open();
    EXPECT_FALSE(list->header()->isVisible());
    EXPECT_EQ(list->shownEmptyText(), u"Henüz özel gün ya da doğum günü eklenmedi."_s);

    const SpecialDayRepository days;
    // Every 3 weeks from 1 April gives 22 April (1 + 21), which is 7 days after the clock's 15
    // April. The day and month arguments, 1 and 1, play no part in the text expected below.
    const SpecialDay coming = days.add(u"İlaç yenileme"_s, u"Eczaneden al"_s, {}, SpecialDayRepeatMode::periodic, 1, 1,
                                       {}, day(2026, 4, 1), PeriodUnit::hafta, 3);
    const SpecialDay past = days.add(u"Kongre"_s, {}, {}, SpecialDayRepeatMode::oneTime, 10, 4, 2026, {}, {}, 1);
    // The two birthdays lie on either side of a limit: 22 April is 7 days away and gets the cake,
    // 23 April is 8 days away and does not.
    const Birthday in7 = BirthdayRepository().add(u"Ayşe Yılmaz"_s, day(1990, 4, 22), {});
    const Birthday in8 = BirthdayRepository().add(u"Can Demir"_s, day(1985, 4, 23), {});
    list->reload();
    EXPECT_TRUE(list->header()->isVisible());
    EXPECT_EQ(keys(list).first(), u"kayit-"_s + past.reminderId()); // its date is behind us

    const RecordRow pastRow = rowOf(list, past.reminderId());
    // A one-time day that has passed stays in the list, but is drawn faded.
    EXPECT_DOUBLE_EQ(pastRow.opacity, 0.6);
    EXPECT_EQ(pastRow.lines[0].text, u"10 Nisan · 2026 · Geçti"_s);
    const RecordRow periodicRow = rowOf(list, coming.reminderId());
    EXPECT_EQ(periodicRow.lines[0].text, u"22 Nisan · Her 3 haftada bir · 7 gün sonra"_s);
    ASSERT_EQ(periodicRow.lines.size(), 2u);
    EXPECT_EQ(periodicRow.lines[1].text, u"Eczaneden al"_s);
    const RecordRow cake = rowOf(list, in7.reminderId());
    // Born on 22 April 1990, the person is still 35 on 15 April 2026 and turns 36 a week later, so
    // the two lines show different ages.
    EXPECT_EQ(cake.lines[0].text, u"Doğum günü · 22 Nisan 1990 · Şu an 35 yaşında"_s);
    EXPECT_EQ(cake.lines[1].text, u"Bir sonraki: 22 Nisan 2026 (7 gün sonra, 36 yaşında olacak) 🎂"_s);
    EXPECT_FALSE(rowOf(list, in8.reminderId()).lines[1].text.contains(u"🎂"_s));

    QTest::mouseClick(list->findChild<QToolButton*>(u"tur-dogumGunu"_s), Qt::LeftButton);
    EXPECT_EQ(keys(list).size(), 2);
    // Removing both birthdays while their filter is on empties the view but not the boxes. The
    // header has to stay, since two special days remain and it holds the way back to them.
    BirthdayRepository().remove(in7.id);
    BirthdayRepository().remove(in8.id);
    list->reload();
    EXPECT_EQ(list->shownEmptyText(), u"Bu türde kayıt yok."_s);
    EXPECT_TRUE(list->header()->isVisible());
}

// A periodic day's unit takes the locative by its own vowels, in lower case
// and without an apostrophe: it is a common noun.
TEST(SpecialDayModeTextTest, APeriodicDayReadsAsTurkishForEveryUnit)
{
    struct Case {
        std::optional<PeriodUnit> unit;
        int interval;
        QString expected;
    };
    // The ü of gün takes -de, while the a of hafta and of ay takes -da.
    const Case cases[] = {
        {PeriodUnit::gun, 3, u"Her 3 günde bir"_s},
        {PeriodUnit::hafta, 2, u"Her 2 haftada bir"_s},
        {PeriodUnit::ay, 6, u"Her 6 ayda bir"_s},
        {std::nullopt, 10, u"Her 10 günde bir"_s}, // no unit: days
    };
    // Only the mode, unit and interval are set: the text needs neither a title nor a date.
    for (const Case& c : cases) {
        SpecialDay d;
        d.repeatMode = SpecialDayRepeatMode::periodic;
        d.periodUnit = c.unit;
        d.periodInterval = c.interval;
        EXPECT_EQ(SpecialDayListScreen::modeText(d), c.expected);
    }
}

// Switching modes leaves values behind in fields that the final mode does not use. These saves
// show which of them reach the box, and which missing values stop a save.
TEST_F(SpecialDayListTest, TheFormStoresOnlyWhatTheModeUses)
{
    std::optional<QCoro::Task<QVariant>> pushed;
    auto* form = pushForm(new SpecialDayFormScreen, pushed);
    EXPECT_EQ(form->yearBox()->count(), 26);
    QComboBox filled; // the drop-down look of the other forms
    styleFilledComboBox(&filled);
    // Covers every combo box in the form, so one added later must have the same look too.
    for (QComboBox* box : form->findChildren<QComboBox*>())
        EXPECT_EQ(box->styleSheet(), filled.styleSheet()) << box->objectName().toStdString();
    form->titleField()->setText(u"Bayram"_s);
    // A year is picked in one-time mode and the mode is then changed to yearly: the chosen 2027
    // must not be stored.
    form->modeButton(SpecialDayRepeatMode::oneTime)->click();
    form->yearBox()->setCurrentIndex(form->yearBox()->findData(2027));
    form->modeButton(SpecialDayRepeatMode::yearly)->click();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed->isReady(); }));
    Record stored = *BoxStore::box(kSpecialDaysBox)->get(form->record()->id);
    EXPECT_EQ(stored["repeatMode"], "yearly");
    EXPECT_TRUE(stored["year"].is_null());

    form = pushForm(new SpecialDayFormScreen, pushed);
    form->titleField()->setText(u"İlaç"_s);
    form->modeButton(SpecialDayRepeatMode::periodic)->click();
    // Its example reads as the list does.
    bool example = false;
    for (const QLabel* l : form->findChildren<QLabel*>())
        example = example
                  || (l->isVisibleTo(form)
                      && l->text().startsWith(u"Örn. \"3 günde bir\" veya \"2 haftada bir\" — "_s));
    EXPECT_TRUE(example);
    // The interval is chosen by its value, but the unit by its position in the box, so the latter
    // depends on the order of the units.
    form->intervalBox()->setCurrentIndex(form->intervalBox()->findData(5));
    form->unitBox()->setCurrentIndex(2);
    // A periodic day cannot be saved without a start date. The form stays open with a notice, and
    // the same form is used again below.
    form->startField()->setValue(std::nullopt);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return notice() == u"Lütfen periyodun başlangıç tarihini seçin."_s; }));
    // Yearly mode does not ask for a start date, so the same input now saves.
    form->modeButton(SpecialDayRepeatMode::yearly)->click();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed->isReady(); }));
    stored = *BoxStore::box(kSpecialDaysBox)->get(form->record()->id);
    EXPECT_TRUE(stored["periodStartDate"].is_null());
    EXPECT_TRUE(stored["periodUnit"].is_null());
    // Unlike the start date and the unit, the interval keeps its chosen value in yearly mode.
    EXPECT_EQ(stored["periodInterval"], 5);

    // A stored year outside the offered ones survives a save.
    const SpecialDay old = SpecialDayRepository().add(u"Açılış"_s, {}, {}, SpecialDayRepeatMode::oneTime, 3, 9, 1998,
                                                      {}, {}, 1);
    // The form must take the stored year into its choices; otherwise saving without touching
    // anything would change the record.
    form = pushForm(new SpecialDayFormScreen(old), pushed);
    EXPECT_EQ(form->yearBox()->currentData().toInt(), 1998);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed->isReady(); }));
    EXPECT_EQ((*BoxStore::box(kSpecialDaysBox)->get(old.id))["year"], 1998);

    auto* birthday = pushForm(new BirthdayFormScreen, pushed);
    birthday->nameField()->setText(u"Ali Kaya"_s);
    QTest::mouseClick(birthday->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return notice() == u"Lütfen doğum tarihini seçin."_s; }));
    // The earliest date on offer is 1 January, 100 years before the clock's 2026.
    EXPECT_EQ(birthday->dateField()->firstDate(), QDate(1926, 1, 1));
    birthday->dateField()->setValue(QDate(1980, 5, 1));
    QTest::mouseClick(birthday->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed->isReady(); }));
    EXPECT_EQ(BirthdayRepository().all().front().birthDate, day(1980, 5, 1));
}

// A special day holds only the id of its tracking type, so the type can be removed while the id
// stays in the record. The list and the form both have to cope with that.
TEST_F(SpecialDayListTest, TrackingTypesComeBackSelectedAndAGoneTypeIsDropped)
{
    const SpecialTrackingTypeRepository types;
    const NamedType kept = types.add(u"Aile"_s);
    const NamedType gone = types.add(u"Kaldırılan"_s);
    const SpecialDay withGone = SpecialDayRepository().add(u"Nikah"_s, {}, gone.id, SpecialDayRepeatMode::yearly, 5, 5,
                                                           {}, {}, {}, 1);
    // From here on withGone carries an id that leads to no type.
    types.remove(gone.id);

    SpecialDayListScreen* list = open();
    EXPECT_FALSE(rowOf(list, withGone.reminderId()).lines[0].text.contains(u"Kaldırılan"_s));
    EXPECT_EQ(SpecialDayListScreen::searchTextFor(CombinedSpecialDays().all().front(), {}), u"Nikah   Özel gün"_s);

    std::optional<QCoro::Task<QVariant>> pushed;
    auto* form = pushForm(new SpecialDayFormScreen(withGone), pushed);
    EXPECT_FALSE(form->selectedTypeId().has_value());
    // Only Aile is left to choose; the removed type gets no entry of its own.
    EXPECT_EQ(form->typeBox()->count(), 1);

    // "Yeni Takip Türü Ekle": a type added in the picker comes back selected.
    form->newTypeButton()->click();
    NamedTypeListScreen* picker = nullptr;
    ASSERT_TRUE(waitFor([&] { return (picker = qobject_cast<NamedTypeListScreen*>(shell->currentPage())); }));
    EXPECT_TRUE(picker->isPickMode());
    // Started detached because the editor waits for input that this test gives only afterwards;
    // waiting for it here would never end.
    startDetached(picker->openEditor(std::nullopt));
    QDialog* d = visibleDialog(u"tur-dialogu"_s);
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>(u"tur-adi"_s)->setText(u"İlaç takibi"_s);
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == u"Kaydet"_s)
            b->click();
    // The form selects the type once the picker's push has completed.
    ASSERT_TRUE(waitFor([&] { return shell->currentPage() == form && form->selectedTypeId().has_value(); }));
    EXPECT_EQ(form->typeBox()->currentText(), u"İlaç takibi"_s);
    EXPECT_EQ(form->typeBox()->count(), 2);

    // Saving without a type stores null.
    form->typeBox()->setCurrentIndex(-1);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pushed->isReady(); }));
    // The record is updated under its own id, and the old id of the removed type is replaced by
    // null.
    EXPECT_TRUE((*BoxStore::box(kSpecialDaysBox)->get(withGone.id))["trackingTypeId"].is_null());
    (void)kept;
}

// Saves pictures of each page at normal size and in a narrow window with text at 1.3. The long
// title, note and name are there to put the narrow layout under strain.
TEST_F(SpecialDayListTest, LooksRightWideAndNarrowWithLargeText)
{
    const NamedType type = SpecialTrackingTypeRepository().add(u"İlaç"_s);
    // Every 2 months from 1 March comes round next on 1 May, so this entry is still ahead of the
    // clock.
    SpecialDayRepository().add(u"Tansiyon ilacının reçetesini yenilet"_s,
                               u"Aile hekimine randevu al, eski kutuyu götür"_s, type.id,
                               SpecialDayRepeatMode::periodic, 1, 1, {}, day(2026, 3, 1), PeriodUnit::ay, 2);
    SpecialDayRepository().add(u"Kongre"_s, {}, {}, SpecialDayRepeatMode::oneTime, 10, 4, 2026, {}, {}, 1);
    SpecialDayRepository().add(u"Evlilik Yıldönümü"_s, {}, {}, SpecialDayRepeatMode::yearly, 20, 6, {}, {}, {}, 1);
    BirthdayRepository().add(u"Ayşe Yılmaz Karaosmanoğlu"_s, day(1990, 4, 18), {});
    for (const double scale : {1.0, 1.3}) {
        // The theme stays in force after the pass, which is why it is set back to 1.0 after the
        // loop.
        test::applyTheme(scale);
        window.resize(scale > 1 ? QSize(420, 720) : QSize(1000, 720));
        const QString suffix = scale > 1 ? u"_narrow"_s : QString();
        SpecialDayListScreen* list = open();
        EXPECT_TRUE(test::saveScreenshot(shell, u"special_day_list"_s + suffix));
        // The add button first asks what to add; the form opens as a page only after the choice in
        // that dialog.
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        QDialog* d = visibleDialog(u"secimDialogu"_s);
        ASSERT_TRUE(d);
        EXPECT_TRUE(test::saveScreenshot(d, u"special_day_add_dialog"_s + suffix));
        d->findChild<QPushButton*>(u"ekle-ozelgun"_s)->click();
        SpecialDayFormScreen* form = nullptr;
        ASSERT_TRUE(waitFor([&] { return (form = qobject_cast<SpecialDayFormScreen*>(shell->currentPage())); }));
        form->modeButton(SpecialDayRepeatMode::oneTime)->click();
        EXPECT_TRUE(test::saveScreenshot(shell, u"special_day_form_one_time"_s + suffix));
        form->modeButton(SpecialDayRepeatMode::periodic)->click();
        EXPECT_TRUE(test::saveScreenshot(shell, u"special_day_form_periodic"_s + suffix));
        // Leaves the form before the birthday form is pushed, so each picture starts from the
        // list.
        shell->pop();
        processEventsFor(10);
        // The task lives for this pass only, so the form is popped and events are processed before
        // it goes out of scope.
        std::optional<QCoro::Task<QVariant>> pushed;
        pushForm(new BirthdayFormScreen(BirthdayRepository().all().front()), pushed);
        EXPECT_TRUE(test::saveScreenshot(shell, u"birthday_form"_s + suffix));
        shell->pop();
        processEventsFor(10);
    }
    test::applyTheme(1.0);
}
