/*
 * Drives the registration page of the pharmacy program the way a user would, and checks what it
 * shows, what it holds in its registration data and what ends up in the user store. A fixture
 * pushes the page on a real shell and keeps the push result, which stays empty until the page
 * closes; its helpers find inputs and messages by object name, click through the pickers and wait
 * for the asynchronous parts to settle. The tests therefore follow one path: open, fill in or
 * choose, submit, then look at messages, stored users, login and shell. Shared state such as the
 * asset root, the clock and the text scale is set before the page or dialog that reads it is
 * created.
 */
#include "common/account_test_support.h"
#include "common/failing_box.h"

#include "accounts/pharmacy_faculties.h"
#include "accounts/ui/faculty_picker_dialog.h"
#include "accounts/ui/register_screen.h"
#include "accounts/ui/tap_field.h"
#include "central/tr_geo.h"
#include "common/themed_look.h"
#include "core/asset_store.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {
// Surrounding spaces and mixed case are deliberate: the valid form must store this as a trimmed,
// lower-case user name.
const QString kEmail = QStringLiteral("  Ayse.Yilmaz@Example.com ");
const QString kRegisterPassword = QStringLiteral("parola123");
// Exactly 13 digits, the length the input allows and the rule demands.
const QString kGln = QStringLiteral("8690123456789");

// Takes pointers because the coroutine is suspended for as long as the page is open, so shell and
// result must outlive that wait. The result is written when the push ends, which lets a test tell
// "still open" (no value) from "closed with a value".
QCoro::Task<> awaitPush(AppShell* shell, QWidget* page, std::optional<QVariant>* result)
{
    *result = co_await shell->push(page);
}

// A box view whose writes fail with a message naming a file in the home folder.
class RegisterHomePathFailingBox : public test::FailingBox {
public:
    using FailingBox::FailingBox;
    void put(const BoxKey&, const Record&) override
    {
        // The message carries the absolute home path so that a test can check that both the snack
        // bar and the error log hide it.
        throw StorageError(QDir::homePath() + QStringLiteral("/RUDO/app_users.hive yazılamadı."));
    }
};

// Owns the shell of one test and offers the steps a user takes on the page. Helpers that use
// ASSERT_ return from themselves on failure, not from the calling test, so the test goes on with
// its next line.
class RegisterScreenTest : public AccountFixture {
protected:
    void SetUp() override { AccountFixture::SetUp(); }
    void TearDown() override
    {
        // The shell goes first, while the result member and the base fixture's stores still exist;
        // a push that ends during its destruction then still has somewhere to write. The events
        // processed next let deferred work finish before the base fixture is torn down.
        shell.reset();
        processEventsFor(5);
        // Drops the asset folder a test may have set, so the next test reads the normal assets
        // again.
        AssetStore::setRootOverride({});
        AccountFixture::TearDown();
    }

    // The page pushed on a shell of the given size.
    RegisterScreen* open(QSize size = QSize(1000, 720))
    {
        // Replaces any earlier shell. Screen is set anew below, but result is not cleared, so a
        // value from an earlier page in the same test would still be there.
        shell = std::make_unique<AppShell>();
        shell->setRoot(new QWidget);
        shell->resize(size);
        shell->show();
        screen = new RegisterScreen;
        // The push is not awaited, since it would not return before the page closes. The events
        // processed after it give the page time to appear.
        startDetached(awaitPush(shell.get(), screen, &result));
        processEventsFor(5);
        return screen;
    }

    // Finds an input by its object name, "f-" plus the key. The type matters as well:
    // "hintQuestion" names both a combo box and a line edit, and T decides which of the two comes
    // back. A miss records a failure and returns null.
    template <typename T = QWidget>
    T* field(const QString& key) const
    {
        T* widget = screen->findChild<T*>(QStringLiteral("f-") + key);
        EXPECT_NE(widget, nullptr) << key.toStdString();
        return widget;
    }
    QLineEdit* edit(const QString& key) const { return field<QLineEdit>(key); }
    QComboBox* provinces() const { return field<QComboBox>(QStringLiteral("province")); }
    // The district list carries the chosen province in its name, such as "f-district-Adana", or
    // just "f-district-" before a choice, so it is searched by prefix. Expecting exactly one match
    // also catches an old list left beside the new one. Call it again after each change of
    // province instead of keeping the pointer.
    QComboBox* districts() const
    {
        const auto boxes = screen->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^f-district-")));
        EXPECT_EQ(boxes.size(), 1);
        // Unlike at(0), value(0) yields null for an empty list, so a missing box does not read out
        // of range here.
        return boxes.value(0);
    }
    // The message shown under an input, or empty when none is shown.
    QString shownError(const QString& labelName) const
    {
        auto* label = screen->findChild<QLabel*>(labelName);
        EXPECT_NE(label, nullptr) << labelName.toStdString();
        // Visibility is asked relative to the page, so the answer depends on whether the label
        // itself or a parent inside the page is hidden. Text left in a hidden label counts as no
        // message.
        return label && label->isVisibleTo(screen) ? label->text() : QString();
    }
    // Submitting runs asynchronously, so the click alone proves nothing; the helper returns once
    // the page is no longer busy. To look at the page while it is busy, call submit() directly
    // instead.
    void clickSubmit()
    {
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }));
    }

    // Clicks a tap field and polls until a dialog of type D is visible somewhere below the shell.
    // Hidden dialogs are skipped, because one closed earlier may still exist as a child. If none
    // appears in time the result is null, so callers check it before use.
    template <typename D>
    D* openDialog(const QString& key)
    {
        QTest::mouseClick(field(key), Qt::LeftButton);
        D* dialog = nullptr;
        waitFor([&] {
            for (D* d : shell->findChildren<D*>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }
    // Sets a date through the real dialog. Every key other than "birthDate" is checked against the
    // graduation date, so a third date field would need its own case here.
    void pickDate(const QString& key, const QDate& date)
    {
        auto* dialog = openDialog<DatePickerDialog>(key);
        ASSERT_NE(dialog, nullptr);
        dialog->calendar()->setSelectedDate(date);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The form takes the date once the dialog's result has come back.
        ASSERT_TRUE(waitFor([&] {
            const auto& r = screen->registration();
            // An optional without a value never equals a date, so the wait goes on until the form
            // has stored this one.
            return (key == QStringLiteral("birthDate") ? r.birthDate : r.graduationDate) == date;
        })) << key.toStdString();
    }
    // Picks by a click on the row, with no OK button involved. The list is not scrolled first, so
    // the name has to be among the rows in view.
    void pickFaculty(const QString& name)
    {
        auto* dialog = openDialog<FacultyPickerDialog>(QStringLiteral("faculty"));
        ASSERT_NE(dialog, nullptr);
        const int row = dialog->shownFaculties().indexOf(name);
        ASSERT_GE(row, 0);
        QListView* list = dialog->listView();
        // visualRect() gives viewport coordinates, which is why the click goes to the viewport and
        // not to the list itself.
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(waitFor([&] { return field<TapField>(QStringLiteral("faculty"))->text() == name; }));
    }
    // The match is exact and case-sensitive. Setting the index sends the box's change signal only
    // when the index differs, so choosing the current entry again triggers nothing in the form.
    void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // Every field filled in acceptably.
    void fillValidForm()
    {
        // The order matters in one place: the province comes before the district, because choosing
        // a province refills the district list and empties its choice. The other inputs are
        // independent of each other, apart from the password and its repeat, which must be
        // identical.
        edit(QStringLiteral("firstName"))->setText(QStringLiteral("Ayşe"));
        edit(QStringLiteral("lastName"))->setText(QStringLiteral("Yılmaz"));
        pickDate(QStringLiteral("birthDate"), QDate(1990, 3, 5));
        edit(QStringLiteral("birthPlace"))->setText(QStringLiteral("İzmir"));
        edit(QStringLiteral("email"))->setText(kEmail);
        pickDate(QStringLiteral("graduationDate"), QDate(2013, 7, 1));
        pickFaculty(pharmacyFaculties().at(1));
        edit(QStringLiteral("pharmacyName"))->setText(QStringLiteral("Şifa Eczanesi"));
        QTest::keyClicks(edit(QStringLiteral("gln")), kGln);
        choose(provinces(), QStringLiteral("İzmir"));
        choose(districts(), QStringLiteral("Karşıyaka"));
        edit(QStringLiteral("password"))->setText(kRegisterPassword);
        edit(QStringLiteral("password2"))->setText(kRegisterPassword);
        choose(field<QComboBox>(QStringLiteral("hintQuestion")), RegisterScreen::hintQuestions().at(4));
        edit(QStringLiteral("hintAnswer"))->setText(QStringLiteral("Deva"));
        edit(QStringLiteral("hint"))->setText(QStringLiteral("ilk iş yeri"));
        field<QCheckBox>(QStringLiteral("consent"))->setChecked(true);
    }

    // Declared before result and so destroyed after it by default; TearDown() resets it by hand to
    // reverse that order.
    std::unique_ptr<AppShell> shell;
    RegisterScreen* screen = nullptr;
    // Empty while the page is open; tests read "no value" as "the form did not close".
    std::optional<QVariant> result;
};

using test::applyTheme;
} // namespace

TEST_F(RegisterScreenTest, ShowsTheFormWithItsLabelsAndInputs)
{
    open();
    EXPECT_EQ(screen->findChild<AppBar*>()->title(), QStringLiteral("Üye Ol"));
    QStringList texts;
    // The consent sentence is looked for here too, because it is a label beside the check box and
    // not the box's own text.
    for (auto* label : screen->findChildren<QLabel*>())
        texts << label->text();
    for (const char* text : {"Kişisel bilgiler",
                             "Mesleki bilgiler",
                             "Hesap ve şifre",
                             "Şifre hatırlatma",
                             "Adı",
                             "Soyadı",
                             "Doğum tarihi",
                             "Doğum yeri",
                             "E-posta adresi (giriş için kullanılır)",
                             "Mezuniyet tarihi",
                             "Mezun olduğu fakülte",
                             "Eczane adı",
                             "GLN numarası (13 haneli)",
                             "İl",
                             "İlçe",
                             "Şifre (en az 8 karakter, harf ve rakam)",
                             "Şifre (tekrar)",
                             "Şifre hatırlatma sorusu",
                             "Kendi sorunuz",
                             "Şifre hatırlatma cevabı",
                             "Şifre hatırlatma ipucu (şifrenizi içermemeli)",
                             "Aydınlatma metnini okudum, kişisel verilerimin bu şekilde işlenmesini onaylıyorum."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    for (const char* key : {"firstName", "lastName", "birthPlace", "email", "pharmacyName", "gln", "password",
                            "password2", "hintQuestion", "hintAnswer", "hint"})
        EXPECT_NE(screen->findChild<QLineEdit*>(QStringLiteral("f-") + QLatin1String(key)), nullptr) << key;
    for (const char* key : {"birthDate", "graduationDate", "faculty"})
        EXPECT_NE(screen->findChild<TapField*>(QStringLiteral("f-") + QLatin1String(key)), nullptr) << key;
    for (const char* key : {"province", "hintQuestion"})
        EXPECT_NE(screen->findChild<QComboBox*>(QStringLiteral("f-") + QLatin1String(key)), nullptr) << key;
    EXPECT_EQ(districts()->objectName(), QStringLiteral("f-district-"));
    // A plain combo box styled by the shared helper serves as the reference, so the check follows
    // the helper when its style changes.
    QComboBox filled;
    styleFilledComboBox(&filled);
    for (QComboBox* box : {provinces(), districts(), field<QComboBox>(QStringLiteral("hintQuestion"))})
        EXPECT_EQ(box->styleSheet(), filled.styleSheet()) << box->objectName().toStdString();
    EXPECT_NE(screen->findChild<QCheckBox*>(QStringLiteral("f-consent")), nullptr);

    EXPECT_EQ(field<TapField>(QStringLiteral("birthDate"))->text(), QStringLiteral("Seçin"));
    EXPECT_EQ(field<TapField>(QStringLiteral("graduationDate"))->text(), QStringLiteral("Seçin"));
    EXPECT_EQ(field<TapField>(QStringLiteral("faculty"))->text(), QStringLiteral("Listeden seçin"));
    EXPECT_EQ(edit(QStringLiteral("gln"))->maxLength(), 13);
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_EQ(screen->submitButton()->text(), QStringLiteral("Üye Ol"));

    // The eye flips both password fields; a crossed-out eye is not asserted, its tooltip is.
    EXPECT_EQ(edit(QStringLiteral("password"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit(QStringLiteral("password2"))->echoMode(), QLineEdit::Password);
    // One trigger has to change both inputs; they start hidden, as checked just above.
    screen->revealAction()->trigger();
    EXPECT_EQ(edit(QStringLiteral("password"))->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit(QStringLiteral("password2"))->echoMode(), QLineEdit::Normal);

    // The question list: the six questions, then the own-question option.
    auto* questions = field<QComboBox>(QStringLiteral("hintQuestion"));
    ASSERT_EQ(questions->count(), 7);
    EXPECT_EQ(questions->itemText(0), QStringLiteral("İlk evcil hayvanınızın adı nedir?"));
    EXPECT_EQ(questions->itemText(6), QStringLiteral("Kendi sorumu yazacağım"));
    // Index -1 means nothing is preselected, so a user who skips the question gets a message
    // instead of a silent default.
    EXPECT_EQ(questions->currentIndex(), -1);

    // A tap on the consent text ticks the box.
    auto* consentText = screen->findChild<QLabel*>(QStringLiteral("consentText"));
    QTest::mouseClick(consentText, Qt::LeftButton);
    EXPECT_TRUE(field<QCheckBox>(QStringLiteral("consent"))->isChecked());
}

TEST_F(RegisterScreenTest, AnEmptyFormShowsEveryMessageUnderItsInputAndStoresNothing)
{
    open();
    clickSubmit();
    const std::pair<const char*, const char*> expected[] = {
        {"e-firstName", "Ad boş bırakılamaz."},
        {"e-lastName", "Soyad boş bırakılamaz."},
        {"e-birthDate", "Doğum tarihi seçin."},
        {"e-birthPlace", "Doğum yeri boş bırakılamaz."},
        {"e-email", "E-posta adresi boş bırakılamaz."},
        {"e-graduationDate", "Mezuniyet tarihi seçin."},
        {"e-faculty", "Mezun olunan fakülte zorunlu."},
        {"e-pharmacyName", "Eczane adı boş bırakılamaz."},
        {"e-gln", "GLN numarası boş bırakılamaz."},
        {"e-province", "İl boş bırakılamaz."},
        {"e-district", "İlçe boş bırakılamaz."},
        {"e-password", "Şifre en az 8 karakter olmalı."},
        {"e-hintQuestion", "Şifre hatırlatma sorusu boş bırakılamaz."},
        {"e-hintAnswer", "Cevap en az 2 karakter olmalı."},
        {"e-hint", "Şifre ipucu boş bırakılamaz."},
        {"e-consent", "Devam etmek için aydınlatma metnini onaylamalısınız."},
    };
    for (const auto& [label, message] : expected)
        EXPECT_EQ(shownError(QString::fromLatin1(label)), QString::fromUtf8(message)) << label;
    // Both password inputs are empty and therefore equal, so the repeat has nothing to report; the
    // length message stands under the first one alone.
    EXPECT_EQ(shownError(QStringLiteral("e-password2")), QString());
    // The inputs with a message are framed in the error colour (a check box has no frame).
    for (const auto& [label, message] : expected) {
        // Cuts off the "e-" of the label name: "e-firstName" becomes "firstName", the key of the
        // input it belongs to.
        const QString key = QString::fromLatin1(label).mid(2);
        if (key == QStringLiteral("consent"))
            continue;
        // The district list has the province in its name, so it cannot be found by the plain key.
        QWidget* input = key == QStringLiteral("district") ? districts() : field<QWidget>(key);
        EXPECT_TRUE(hasFieldError(input)) << label;
    }
    EXPECT_FALSE(hasFieldError(edit(QStringLiteral("password2"))));
    EXPECT_TRUE(users->isEmpty());
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(screen->submitButton()->isEnabled());

    // A field's message goes as soon as the user changes that field; the others stay.
    QTest::keyClicks(edit(QStringLiteral("firstName")), QStringLiteral("Ayse"));
    field<QCheckBox>(QStringLiteral("consent"))->setChecked(true);
    EXPECT_EQ(shownError(QStringLiteral("e-firstName")), QString());
    EXPECT_EQ(shownError(QStringLiteral("e-consent")), QString());
    EXPECT_EQ(shownError(QStringLiteral("e-lastName")), QStringLiteral("Soyad boş bırakılamaz."));
    EXPECT_FALSE(hasFieldError(edit(QStringLiteral("firstName"))));
    EXPECT_TRUE(hasFieldError(edit(QStringLiteral("lastName"))));
    // A second submit checks the whole form again: the two corrected fields must stay without a
    // message while the untouched one keeps its own.
    clickSubmit();
    EXPECT_EQ(shownError(QStringLiteral("e-firstName")), QString());
    EXPECT_EQ(shownError(QStringLiteral("e-consent")), QString());
    EXPECT_EQ(shownError(QStringLiteral("e-lastName")), QStringLiteral("Soyad boş bırakılamaz."));
}

TEST_F(RegisterScreenTest, ProvinceListsItsDistrictsAndAnotherProvinceEmptiesTheChoice)
{
    open();
    ASSERT_TRUE(screen->geo().has_value());
    ASSERT_EQ(provinces()->count(), 81);
    EXPECT_EQ(provinces()->itemText(0), QStringLiteral("Adana"));
    // With 81 entries the last index is 80. Düzce in that place shows that the provinces are not
    // listed alphabetically.
    EXPECT_EQ(provinces()->itemText(80), QStringLiteral("Düzce"));
    EXPECT_EQ(provinces()->currentIndex(), -1);
    EXPECT_EQ(districts()->count(), 0);

    choose(provinces(), QStringLiteral("Adana"));
    EXPECT_EQ(districts()->objectName(), QStringLiteral("f-district-Adana"));
    ASSERT_EQ(districts()->count(), 15);
    EXPECT_EQ(districts()->itemText(0), QStringLiteral("Aladağ"));
    // Ç is sorted next to C: by plain code points Çukurova would come after the names that begin
    // with an unaccented letter, not third.
    EXPECT_EQ(districts()->itemText(2), QStringLiteral("Çukurova"));
    EXPECT_EQ(districts()->currentIndex(), -1);
    choose(districts(), QStringLiteral("Seyhan"));
    EXPECT_EQ(screen->registration().province, QStringLiteral("Adana"));
    EXPECT_EQ(screen->registration().district, QStringLiteral("Seyhan"));

    choose(provinces(), QStringLiteral("İstanbul"));
    EXPECT_EQ(districts()->objectName(), QStringLiteral("f-district-İstanbul"));
    EXPECT_EQ(districts()->currentIndex(), -1);
    EXPECT_TRUE(districts()->findText(QStringLiteral("Kadıköy")) >= 0);
    // The new province must also clear the district in the registration data, or Seyhan would be
    // stored as a district of İstanbul.
    EXPECT_EQ(screen->registration().district, QString());

    // Taking the province back to "none" empties the district list and the stored province as
    // well.
    provinces()->setCurrentIndex(-1);
    EXPECT_EQ(districts()->count(), 0);
    EXPECT_EQ(screen->registration().province, QString());
}

TEST_F(RegisterScreenTest, WithoutTheTableTheListsStayEmptyAndTheProvinceRuleRefuses)
{
    const QString root = test::tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root);
    // Must be set before open(), so that the page is created with an asset folder that lacks the
    // table.
    AssetStore::setRootOverride(root); // no asset at all
    open();
    EXPECT_FALSE(screen->geo().has_value());
    EXPECT_EQ(provinces()->count(), 0);
    EXPECT_EQ(districts()->count(), 0);
    clickSubmit();
    EXPECT_EQ(shownError(QStringLiteral("e-province")), QStringLiteral("İl boş bırakılamaz."));
    EXPECT_EQ(shownError(QStringLiteral("e-district")), QStringLiteral("İlçe boş bırakılamaz."));
    // Closes the first page before the table file is written; the second open() then starts from a
    // new page.
    shell.reset();

    // An array in place of the object: the same.
    QFile f(root + QStringLiteral("/il_ilce.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This is well-formed JSON of the wrong shape, so what is tested is the check for an object
    // and not a parse error.
    f.write(R"(["Adana", "Bolu"])");
    f.close();
    open();
    EXPECT_FALSE(screen->geo().has_value());
    EXPECT_EQ(provinces()->count(), 0);
}

TEST_F(RegisterScreenTest, OwnQuestionTakesTheQuestionAndItsMessages)
{
    open();
    auto* questions = field<QComboBox>(QStringLiteral("hintQuestion"));
    // The own-question input shares its key with the combo box; the line edit type selects it.
    auto* own = edit(QStringLiteral("hintQuestion"));
    EXPECT_FALSE(own->isVisibleTo(screen));
    choose(questions, RegisterScreen::hintQuestions().at(2));
    EXPECT_EQ(screen->registration().hintQuestion, QStringLiteral("Annenizin kızlık soyadı nedir?"));

    choose(questions, RegisterScreen::kOwnQuestion);
    EXPECT_TRUE(own->isVisibleTo(screen));
    // The option's own text must not be taken as the question; the value stays empty until the
    // user writes one.
    EXPECT_EQ(screen->registration().hintQuestion, QString());
    clickSubmit();
    // While the own question is active, its message moves to the label under that input and the
    // one under the list stays hidden.
    EXPECT_EQ(shownError(QStringLiteral("e-hintQuestion-own")),
              QStringLiteral("Şifre hatırlatma sorusu boş bırakılamaz."));
    EXPECT_EQ(shownError(QStringLiteral("e-hintQuestion")), QString());

    // Four characters, one below the minimum of five.
    own->setText(QStringLiteral("abcd"));
    clickSubmit();
    EXPECT_EQ(shownError(QStringLiteral("e-hintQuestion-own")),
              QStringLiteral("Şifre hatırlatma sorusu en az 5 karakter olmalı."));
    own->setText(QStringLiteral("Dedemin köyü?"));
    EXPECT_EQ(screen->registration().hintQuestion, QStringLiteral("Dedemin köyü?"));
    // The rest of the form is still empty, so this submit is refused as well; what counts is that
    // the question no longer has a message.
    clickSubmit();
    EXPECT_EQ(shownError(QStringLiteral("e-hintQuestion-own")), QString());

    // Back to a built-in question: the own field goes away.
    choose(questions, RegisterScreen::hintQuestions().at(0));
    EXPECT_FALSE(own->isVisibleTo(screen));
    // The text is still in the hidden input, yet the chosen built-in question is what counts.
    EXPECT_EQ(screen->registration().hintQuestion, RegisterScreen::hintQuestions().at(0));
}

TEST_F(RegisterScreenTest, ExactPasswordRepeatAndAGlnCutAtThirteenCharacters)
{
    open();
    edit(QStringLiteral("password"))->setText(kRegisterPassword);
    // The trailing space makes the repeat differ, which shows that passwords are compared without
    // trimming.
    edit(QStringLiteral("password2"))->setText(kRegisterPassword + QLatin1Char(' '));
    // Three digits, a space and ten digits make 14 characters. The input cuts off the last one,
    // leaving 13 characters but just 12 digits, so the length limit is met and the digit rule
    // still refuses it.
    QTest::keyClicks(edit(QStringLiteral("gln")), QStringLiteral("869 0123456789"));
    EXPECT_EQ(edit(QStringLiteral("gln"))->text(), QStringLiteral("869 012345678"));
    clickSubmit();
    EXPECT_EQ(shownError(QStringLiteral("e-password2")), QStringLiteral("Şifreler eşleşmiyor."));
    EXPECT_EQ(shownError(QStringLiteral("e-password")), QString());
    EXPECT_EQ(shownError(QStringLiteral("e-gln")), QStringLiteral("GLN numarası 13 haneli olmalı."));
}

TEST_F(RegisterScreenTest, DatePickersStartByTheRuleAndACancelChangesNothing)
{
    open();
    auto* birth = openDialog<DatePickerDialog>(QStringLiteral("birthDate"));
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->windowTitle(), QStringLiteral("Doğum tarihi"));
    // With 2026 as the current year, the birth date picker starts 30 years back, on the first of
    // June 1996; the graduation picker below starts 5 years back, in 2021.
    EXPECT_EQ(birth->calendar()->selectedDate(), QDate(1996, 6, 1));
    EXPECT_EQ(birth->calendar()->minimumDate(), QDate(1920, 1, 1));
    EXPECT_EQ(birth->calendar()->maximumDate(), QDate(2026, 10, 6));
    EXPECT_EQ(birth->calendar()->locale().language(), QLocale::Turkish);
    QTest::mouseClick(birth->cancelButton(), Qt::LeftButton);
    // The cancelled result reaches the form through the event loop, so the check would come too
    // early without this.
    processEventsFor(5);
    EXPECT_EQ(field<TapField>(QStringLiteral("birthDate"))->text(), QStringLiteral("Seçin"));
    EXPECT_FALSE(screen->registration().birthDate.has_value());

    auto* graduation = openDialog<DatePickerDialog>(QStringLiteral("graduationDate"));
    ASSERT_NE(graduation, nullptr);
    EXPECT_EQ(graduation->windowTitle(), QStringLiteral("Mezuniyet tarihi"));
    EXPECT_EQ(graduation->calendar()->selectedDate(), QDate(2021, 6, 1));
    QTest::keyClick(graduation, Qt::Key_Escape);
    processEventsFor(5);
    EXPECT_EQ(field<TapField>(QStringLiteral("graduationDate"))->text(), QStringLiteral("Seçin"));

    pickDate(QStringLiteral("birthDate"), QDate(1990, 3, 5));
    EXPECT_EQ(field<TapField>(QStringLiteral("birthDate"))->text(), QStringLiteral("05.03.1990"));
    EXPECT_EQ(screen->registration().birthDate, QDate(1990, 3, 5));
    // Reopened, the picker starts at the chosen date; a cancel keeps it.
    auto* again = openDialog<DatePickerDialog>(QStringLiteral("birthDate"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->calendar()->selectedDate(), QDate(1990, 3, 5));
    // Changes the selection inside the dialog before cancelling, so the test fails if the form
    // follows the calendar instead of the confirmed result.
    again->calendar()->setSelectedDate(QDate(1980, 1, 1));
    QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
    processEventsFor(5);
    EXPECT_EQ(screen->registration().birthDate, QDate(1990, 3, 5));
}

// Tests the rule alone, without a page or fixture, and so sets the clock itself. Without a chosen
// date the start is the first of June, the given number of years back.
TEST(RegisterScreenRules, InitialPickerDateIsNeverAfterToday)
{
    TrClock::setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    EXPECT_EQ(RegisterScreen::initialPickerDate(std::nullopt, 30), QDate(1996, 6, 1));
    EXPECT_EQ(RegisterScreen::initialPickerDate(std::nullopt, 5), QDate(2021, 6, 1));
    // Zero years back would give June 2026, which lies after the clock's March day, so the result
    // is limited to today.
    EXPECT_EQ(RegisterScreen::initialPickerDate(std::nullopt, 0), QDate(2026, 3, 10));
    // A chosen date is used as it is, and the number of years plays no part; the line below shows
    // that the limit of today applies to it too.
    EXPECT_EQ(RegisterScreen::initialPickerDate(QDate(2000, 2, 29), 30), QDate(2000, 2, 29));
    EXPECT_EQ(RegisterScreen::initialPickerDate(QDate(2027, 1, 1), 30), QDate(2026, 3, 10));
}

TEST_F(RegisterScreenTest, FacultyPickerFiltersAndVazgecKeepsTheChoice)
{
    // First the dialog on its own, without shell or page, to test the search; the second half goes
    // through the form.
    FacultyPickerDialog dialog(std::nullopt);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eczacılık fakültesi"));
    EXPECT_EQ(dialog.searchField()->placeholderText(), QStringLiteral("Üniversite ara"));
    // Focus arrives with window events after show(), so it is waited for instead of read at once.
    EXPECT_TRUE(waitFor([&] { return dialog.searchField()->hasFocus(); }));
    EXPECT_EQ(dialog.shownFaculties(), pharmacyFaculties());
    EXPECT_EQ(dialog.shownFaculties().size(), 54);
    QTest::keyClicks(dialog.searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(dialog.shownFaculties().isEmpty());
    EXPECT_TRUE(dialog.emptyLabel()->isVisible());
    EXPECT_EQ(dialog.emptyLabel()->text(), QStringLiteral("Eşleşen fakülte yok."));
    // Without this the next letters would be added to "zzz" and match nothing.
    dialog.searchField()->clear();
    QTest::keyClicks(dialog.searchField(), QStringLiteral("ankara"));
    EXPECT_EQ(dialog.shownFaculties(), searchPharmacyFaculties(QStringLiteral("ankara")));
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_FALSE(dialog.shownFaculties().isEmpty());
    EXPECT_FALSE(dialog.emptyLabel()->isVisible());
    dialog.close();

    open();
    const QString first = pharmacyFaculties().at(3);
    pickFaculty(first);
    EXPECT_EQ(field<TapField>(QStringLiteral("faculty"))->text(), first);
    EXPECT_EQ(screen->registration().faculty, first);

    // Reopened: the choice is the current row; "Vazgeç" and Escape keep it.
    auto* picker = openDialog<FacultyPickerDialog>(QStringLiteral("faculty"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->listView()->currentIndex().data().toString(), first);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    processEventsFor(5);
    EXPECT_EQ(screen->registration().faculty, first);
    picker = openDialog<FacultyPickerDialog>(QStringLiteral("faculty"));
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Escape);
    processEventsFor(5);
    EXPECT_EQ(field<TapField>(QStringLiteral("faculty"))->text(), first);
}

TEST_F(RegisterScreenTest, AValidFormStoresTheMemberLogsInAndCloses)
{
    open();
    fillValidForm();
    clickSubmit();
    // The page being idle again does not prove that the push has ended, so the result is waited
    // for separately.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    ASSERT_EQ(users->length(), 1);
    const AppUser member = UserRepository().allUsers().front();
    // Shows the address after normalising: the spaces are gone and the capitals lowered, and it
    // serves as the user name.
    EXPECT_EQ(member.username, QStringLiteral("ayse.yilmaz@example.com"));
    EXPECT_EQ(users->get(member.id).value()["role"], "user");
    ASSERT_TRUE(member.profile.has_value());
    EXPECT_EQ(member.profile->province, QStringLiteral("İzmir"));
    EXPECT_EQ(member.profile->district, QStringLiteral("Karşıyaka"));
    EXPECT_EQ(member.profile->faculty, pharmacyFaculties().at(1));
    // The profile keeps the date as ISO text, unlike the day-first form shown on the page.
    EXPECT_EQ(member.profile->birthDate, QStringLiteral("1990-03-05"));
    EXPECT_EQ(member.profile->hintQuestion, RegisterScreen::hintQuestions().at(4));
    EXPECT_EQ(AuthController::instance().currentUserId(), member.id);
    // The message belongs to the shell and not to the page, so it can still be read after the page
    // has closed.
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Üyeliğiniz oluşturuldu. Hoş geldiniz!"));
    // A depth of one means that just the root widget is left.
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(RegisterScreenTest, AnEmailTakenMeanwhileShowsUnderTheEmail)
{
    open();
    fillValidForm();
    // Calls submit() directly because clickSubmit() would wait until it is done. The coroutine
    // runs up to its first suspension before this returns, which leaves a gap between the form's
    // check and the write in which the address can be taken.
    startDetached(screen->submit());
    // The form passed its check and waits to store; another account takes the address.
    ASSERT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->submitButton()->isEnabled());
    addUser(QStringLiteral("ayse.yilmaz@example.com"), QStringLiteral("baska123"));
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }));
    EXPECT_EQ(shownError(QStringLiteral("e-email")), QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
    // The one account is the one added above; the form must not have written a second.
    EXPECT_EQ(users->length(), 1);
    EXPECT_FALSE(AuthController::instance().currentUser().has_value());
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(screen->submitButton()->isEnabled());
}

TEST_F(RegisterScreenTest, AFailingWriteIsShownMaskedAndKeepsTheForm)
{
    open();
    fillValidForm();
    // Wraps the real box and takes its place under the same name before the submit. The fixture's
    // own handle is used below to see that nothing was stored.
    BoxStore::registerBox(kUsersBox, std::make_shared<RegisterHomePathFailingBox>(BoxStore::box(kUsersBox)));
    clickSubmit();
    // The home folder in the exception text has to appear as "~".
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Kaydedilemedi: ~/RUDO/app_users.hive yazılamadı."));
    EXPECT_TRUE(screen->submitButton()->isEnabled());
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(users->isEmpty());
    EXPECT_FALSE(AuthController::instance().currentUser().has_value());
    EXPECT_EQ(edit(QStringLiteral("firstName"))->text(), QStringLiteral("Ayşe"));
    EXPECT_EQ(screen->registration().district, QStringLiteral("Karşıyaka"));
    // If nothing was logged, an empty record is dumped, so the search for the source name fails
    // instead of the test crashing.
    const std::string errors = usage->get(QStringLiteral("errors")).value_or(Record()).dump();
    EXPECT_NE(errors.find("RegisterScreen.submit"), std::string::npos) << errors;
    // The log is held to the same rule as the snack bar: no absolute home path.
    EXPECT_EQ(errors.find(QDir::homePath().toStdString()), std::string::npos);
}

// Takes pictures of the page and its pickers in two setups, wide at normal text size and narrow at
// 1.3 times, and checks the scrolling of each.
TEST_F(RegisterScreenTest, Screenshots)
{
    // Applied before open(), so that the page is built with this text scale.
    applyTheme(1.0);
    open(QSize(1000, 720));
    clickSubmit();
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("register_errors_1000x720")));
    auto* area = screen->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0); // the form scrolls
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("register_errors_1000x720_end")));

    auto* faculty = openDialog<FacultyPickerDialog>(QStringLiteral("faculty"));
    ASSERT_NE(faculty, nullptr);
    EXPECT_TRUE(test::saveScreenshot(faculty, QStringLiteral("register_faculty_picker")));
    QTest::keyClicks(faculty->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(test::saveScreenshot(faculty, QStringLiteral("register_faculty_picker_empty")));
    faculty->reject();
    // Lets the page take in the rejected dialog before the next one is opened.
    processEventsFor(5);
    auto* date = openDialog<DatePickerDialog>(QStringLiteral("birthDate"));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(test::saveScreenshot(date, QStringLiteral("register_date_picker")));
    date->reject();
    // The page built at the normal scale goes away before the scale changes.
    shell.reset();

    applyTheme(1.3);
    open(QSize(400, 720));
    fillValidForm();
    choose(field<QComboBox>(QStringLiteral("hintQuestion")), RegisterScreen::hintQuestions().at(3));
    screen->findChild<QScrollArea*>()->ensureWidgetVisible(field(QStringLiteral("hintQuestion")));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("register_narrow_1_3x_question")));
    choose(field<QComboBox>(QStringLiteral("hintQuestion")), RegisterScreen::kOwnQuestion);
    // Makes the filled form invalid again, as does the own question left blank. A valid form would
    // be stored and close the page, leaving nothing to picture.
    edit(QStringLiteral("firstName"))->clear();
    clickSubmit();
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("register_narrow_1_3x")));
    // Fetched again because the earlier pointer belonged to the page of the first shell.
    area = screen->findChild<QScrollArea*>();
    // Nothing sticks out sideways in the narrow window.
    EXPECT_LE(area->widget()->width(), area->viewport()->width());
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing keeps the steps exact: for a maximum of 1000 they are 250,
        // 500, 750 and 1000, and the last one reaches the very end.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() * step / 4);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("register_narrow_1_3x_%1").arg(step)));
    }
    faculty = openDialog<FacultyPickerDialog>(QStringLiteral("faculty"));
    ASSERT_NE(faculty, nullptr);
    EXPECT_TRUE(test::saveScreenshot(faculty, QStringLiteral("register_faculty_picker_1_3x")));
    faculty->reject();
    processEventsFor(5);
    date = openDialog<DatePickerDialog>(QStringLiteral("graduationDate"));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(test::saveScreenshot(date, QStringLiteral("register_date_picker_1_3x")));
    date->reject();
    // The text scale outlives the shell, so it is set back for whatever runs next.
    TextScale::apply(1.0);
}
