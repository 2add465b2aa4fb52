// The named-type lists (tracking types) and the payment reminder settings.
#include "common/failing_box.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "locked_box.h"
#include "personal/payment_settings_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/special_tracking_type_repository.h"
#include "personal/ui/payment_reminder_settings_screen.h"
#include "personal/ui/record_row_delegate.h"
#include "personal/ui/special_tracking_type_list_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Drives the named-type list screens and the payment reminder settings through a real shell
// window, with records kept in boxes that each test opens itself. SetUp prepares the box store
// before the shell exists, and a test has to open its box before it pushes a screen. push() keeps
// the pushed page's task in a shared member, so a test can act on the screen first and later run
// that task to get the page's result. The other helpers read what the user would see: the row
// texts, the open type dialog and the current notice.
class NamedTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        shell = window.addShell();
        window.showBlank();
    }
    // The shell closes first, so no page is left on it when the boxes under the pages are closed.
    void TearDown() override
    {
        window.closeShell();
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }

    // Puts a screen on the shell and returns once it is visible. Emplacing the new task destroys
    // the one held before, so a test that wants an earlier page's result must move that task out
    // before pushing again.
    template <typename S>
    S* push(S* screen)
    {
        pushed.emplace(shell->push(screen));
        waitFor([screen] { return screen->isVisible(); });
        processEventsFor(10);
        return screen;
    }
    static QStringList shown(EntityListScaffold* list)
    {
        QStringList out;
        for (int i = 0; i < list->listModel()->rowCount(); ++i)
            out << list->listModel()->index(i).data().toString();
        return out;
    }
    // Waits for a type dialog to be open and returns null if none appears, so callers assert on it
    // before use. The visibility check matters because a dialog that was closed earlier can still
    // be a child of the window.
    QDialog* editor()
    {
        QDialog* found = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("tur-dialogu")))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    static QString title(QDialog* d) { return d->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(); }
    // Clicks by exact button text. If no button matches, nothing happens, and the failure shows
    // only in the expectations that follow.
    static void press(QDialog* d, const QString& text)
    {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == text)
                b->click();
    }
    // An empty string means that no message is showing at this moment; it does not wait for one.
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    // Declared after the window, so it is destroyed before it.
    std::optional<QCoro::Task<QVariant>> pushed;
};

} // namespace

// Follows one list through its whole life: the seeded rows, a refused blank name, an add, a rename
// by tapping the row, and finally the look at two sizes.
TEST_F(NamedTypeTest, TheTrackingTypesListAddsRenamesAndRefusesABlankName)
{
    BoxStore::openBox(kSpecialTrackingTypesBox);
    test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty());
    auto* list = push(new SpecialTrackingTypeListScreen);
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Takip Türü Listesi"));
    EXPECT_EQ(shown(list), (QStringList{QStringLiteral("Genel"), QStringLiteral("İlaç")}));
    EXPECT_EQ(list->listModel()->row(0).glyph, QStringLiteral("label_outline"));
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Türe göre ara"));
    EXPECT_EQ(list->addButton()->toolTip(), QStringLiteral("Yeni Takip Türü"));
    EXPECT_TRUE(list->listModel()->hasMenu(0));

    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    QDialog* d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(title(d), QStringLiteral("Yeni Takip Türü"));
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("tur-adi"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Takip Türü Adı"));
    // Focus reaches the field through the event loop, so it is waited for rather than read at
    // once.
    EXPECT_TRUE(waitFor([&] { return field->hasFocus(); }));
    // Three spaces count as no name: the dialog stays open with the error text, and the field
    // itself is marked.
    field->setText(QStringLiteral("   "));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("tur-adi-hatasi"))->text(), QStringLiteral("Zorunlu alan"));
    EXPECT_TRUE(hasFieldError(field));
    field->setText(QStringLiteral(" aspirin "));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(waitFor([&] { return shown(list).size() == 3; }));
    // The surrounding spaces are gone. The front position also shows that rows are not in plain
    // character-code order, where lower-case a (97) would come after the G (71) of Genel.
    EXPECT_EQ(shown(list).front(), QStringLiteral("aspirin"));

    // A tap on a row opens the edit dialog.
    const QModelIndex first = list->listModel()->index(0);
    // The delegate's own text rectangle gives the click point, so the tap lands on the text and
    // not on the menu that the row also has.
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                      list->rowDelegate()->parts(list->listView()->visualRect(first), first).text.center());
    d = editor();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(title(d), QStringLiteral("Takip Türünü Düzenle"));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("tur-adi"))->text(), QStringLiteral("aspirin"));
    d->findChild<QLineEdit*>(QStringLiteral("tur-adi"))->setText(QStringLiteral("Vitamin"));
    press(d, QStringLiteral("Kaydet"));
    EXPECT_TRUE(waitFor([&] { return shown(list).contains(QStringLiteral("Vitamin")); }));

    // The edit title puts the type's label in the accusative, Türü becoming Türünü, while the
    // title for a new entry only puts Yeni in front. The flag is true for a new entry.
    EXPECT_EQ(NamedTypeListScreen::editorTitle(QStringLiteral("Masraf Türü"), false),
              QStringLiteral("Masraf Türünü Düzenle"));
    EXPECT_EQ(NamedTypeListScreen::editorTitle(QStringLiteral("Masraf Türü"), true),
              QStringLiteral("Yeni Masraf Türü"));

    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("tracking_types_narrow_1_3")
                                                            : QStringLiteral("tracking_types")));
    }
}

// In pick mode the page's result is the chosen type. Each round pushes a fresh picker, because a
// choice ends the page and its task is moved out to read the result.
TEST_F(NamedTypeTest, PickModeReturnsATappedOrANewlyAddedTypeAtOnce)
{
    BoxStore::openBox(kSpecialTrackingTypesBox);
    test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty());
    auto* picker = push(new SpecialTrackingTypeListScreen(true));
    EXPECT_EQ(picker->appBar()->title(), QStringLiteral("Takip Türü Seç"));
    EXPECT_FALSE(picker->listModel()->hasMenu(0));
    EXPECT_EQ(picker->listModel()->row(0).trailingGlyph, QStringLiteral("chevron_right"));
    // Row 1 is İlaç, after Genel in row 0. The tap runs detached, and its outcome is read from the
    // page's task instead.
    startDetached(picker->tap(1), QStringLiteral("test"));
    const auto tapped = pickedNamedType(test::runTask(std::move(*pushed)));
    ASSERT_TRUE(tapped.has_value());
    EXPECT_EQ(tapped->name, QStringLiteral("İlaç"));

    picker = push(new SpecialTrackingTypeListScreen(true));
    QTest::mouseClick(picker->addButton(), Qt::LeftButton);
    QDialog* d = editor();
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("tur-adi"))->setText(QStringLiteral("Aşı"));
    press(d, QStringLiteral("Kaydet"));
    const auto added = pickedNamedType(test::runTask(std::move(*pushed)));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->name, QStringLiteral("Aşı"));
    // The returned type is also the stored one: looking up its id gives an equal record.
    EXPECT_EQ(SpecialTrackingTypeRepository().byId(added->id), added);

    // Left without a choice: nothing.
    push(new SpecialTrackingTypeListScreen(true));
    shell->pop();
    EXPECT_FALSE(pickedNamedType(test::runTask(std::move(*pushed))).has_value());
}

// Covers both the plain list and pick mode, since neither may offer a type or a way to add one
// while the box cannot be read.
TEST_F(NamedTypeTest, WithTheBoxLockedTheListSaysWhyAndOffersNoType)
{
    test::openWithLockedBox(kSpecialTrackingTypesBox);
    // Seeding has to get through a locked box quietly, without throwing.
    EXPECT_NO_THROW(test::runTask(SpecialTrackingTypeRepository::seedDefaultsIfEmpty()));
    for (const bool pick : {false, true}) {
        auto* list = push(new SpecialTrackingTypeListScreen(pick));
        EXPECT_EQ(list->shownEmptyText(),
                  QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar silinmedi; "
                                 "nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar buraya "
                                 "yeni kayıt eklenemez."));
        EXPECT_FALSE(list->addButton()->isVisibleTo(list));
        // Calls add() directly because its button is hidden. The task must finish by itself,
        // without opening a dialog that would wait for input.
        test::runTask(list->add());
        EXPECT_TRUE(window.findChildren<QDialog*>(QStringLiteral("tur-dialogu")).isEmpty());
        EXPECT_EQ(list->listModel()->rowCount(), 0);
        shell->pop();
    }
}

// Checks that each click on a day writes the full list of ticked days, then that a reopened
// screen, a failed write and an empty selection all read back correctly.
TEST_F(NamedTypeTest, PaymentDaysTicksStoreTheWholeSelectionLargestFirst)
{
    auto settings = BoxStore::openBox(kSettingsBox);
    auto* screen = push(new PaymentReminderSettingsScreen);
    // Walks the offered days in the screen's own order, so the expected lists below also fix that
    // order.
    const auto ticked = [](PaymentReminderSettingsScreen* s) {
        QList<int> on;
        for (const int d : PaymentReminderSettingsScreen::kDays)
            if (s->dayBox(d)->isChecked())
                on << d;
        return on;
    };
    EXPECT_EQ(ticked(screen), (QList<int>{3, 2, 1, 0}));
    EXPECT_EQ(screen->dayBox(7)->text(), QStringLiteral("7 gün kala"));
    EXPECT_EQ(screen->dayBox(0)->text(), QStringLiteral("Ödeme günü"));
    // A QCheckBox reacts only inside the click area its style gives it, so the click goes near the
    // left edge, at half height, and not to the middle of a wide row.
    for (const int d : {3, 2, 1})
        QTest::mouseClick(screen->dayBox(d), Qt::LeftButton, {}, QPoint(8, screen->dayBox(d)->height() / 2));
    EXPECT_EQ(settings->get(QStringLiteral("payment_reminder_days")), Record::array({0}));
    screen->dayBox(7)->click();
    // Day 7 was ticked after day 0 but is stored before it: the order comes from size, not from
    // the clicks.
    EXPECT_EQ(settings->get(QStringLiteral("payment_reminder_days")), Record::array({7, 0}));
    // Unticked again, which leaves [0] stored for the reopened screen below.
    screen->dayBox(7)->click();

    for (const double scale : {1.0, 1.3}) {
        test::ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(30);
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("payment_days_narrow_1_3")
                                                            : QStringLiteral("payment_days")));
    }
    shell->pop();
    test::runTask(std::move(*pushed));
    screen = push(new PaymentReminderSettingsScreen);
    EXPECT_EQ(ticked(screen), (QList<int>{0}));

    // A failed write: the message, and the rows show what is stored.
    test::FailingBox::install(kSettingsBox);
    screen->dayBox(5)->click();
    EXPECT_EQ(notice(), QStringLiteral("Kaydedilemedi: Disk dolu."));
    EXPECT_EQ(ticked(screen), (QList<int>{0}));
    // Puts the working box back, so that the next click is really stored.
    BoxStore::registerBox(kSettingsBox, settings);

    // Every row unticked stores [], which reads back as the default.
    screen->dayBox(0)->click();
    EXPECT_EQ(settings->get(QStringLiteral("payment_reminder_days")), Record::array());
    EXPECT_EQ(PaymentSettingsRepository().reminderDays(), (std::vector<int>{3, 2, 1, 0}));
}
