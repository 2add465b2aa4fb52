// The patient section's screens: gate, list with its locks, detail, forms and the care card.
#include "../vault_fixture.h"

#include "../../personal/locked_box.h"
#include "common/shell_window.h"
#include "common/themed_look.h"
#include "core/asset_store.h"
#include "core/background_tasks.h"
#include "notes/ui/note_pdf_print.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/ui/patient_detail_screen.h"
#include "patients/ui/patient_form_screen.h"
#include "patients/ui/patient_gate_screen.h"
#include "patients/ui/patient_list_screen.h"
#include "patients/ui/patient_visit_form_screen.h"
#include "patients/ui/section_progress.h"
#include "widgets/app_shell.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Ten characters, letters included, so the setup accepts it.
const QString kPatientPin = QStringLiteral("hasta2026x");

// Drives the patient pages in a shell window over the vault fixture's storage and clock. Most
// tests open the session by setting a PIN, store patients through the repository, push one or more
// pages and act on widgets found by object name. Results are read from visible labels, from the
// shell's depth (1 is the first screen) and from the repository, which shows whether a refused or
// failed save really left the records alone. Saving, dialogs and page changes finish later, hence
// the waits.
class PatientScreensTest : public test::VaultFixture {
protected:
    void SetUp() override
    {
        VaultFixture::SetUp();
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        window.closeShell();
        // These overrides are global, and the one in the card test refers to that test's local
        // variables. Left in place, it would be called after they are gone.
        setFileSaverOverride({});
        setNotePrintOverride({});
        VaultFixture::TearDown();
    }
    template <typename T>
    T* push(T* page)
    {
        // Tasks are collected and not replaced, because several pages can be open on top of each
        // other, such as a form over the list.
        pushes.push_back(shell->push(page));
        waitFor([page] { return page->isVisible(); });
        return page;
    }
    template <typename T = QWidget>
    static T* child(QWidget* parent, const QString& name)
    {
        return parent->findChild<T*>(name);
    }
    static QString shown(QWidget* parent, const QString& name)
    {
        QLabel* label = child<QLabel>(parent, name);
        // Text counts only while its label can be seen, so an empty result stands for "no message"
        // whether the label is missing, hidden or blank.
        return label && label->isVisible() ? label->text() : QString();
    }
    // Setting the PIN also leaves the patient session open, so tests can store patients and push
    // pages without passing the gate.
    void open() { test::runTask(PatientLockRepository().setPin(kPatientPin)); }
    Patient add(const QString& code, const QString& first = QStringLiteral("Ayşe"),
                std::optional<QDateTime> next = std::nullopt)
    {
        // Starts from the repository's own new record and returns what add() gives back. Callers
        // take the id for visits and pages from that.
        Patient p = PatientRepository().newPatient();
        p.code = code;
        p.firstName = first;
        p.lastName = QStringLiteral("Yılmaz");
        p.nextFollowUp = next;
        return PatientRepository().add(p);
    }
    void unlockWith(PatientGateScreen* gate, const QString& pin)
    {
        child<QLineEdit>(gate, QStringLiteral("unlockPin"))->setText(pin);
        QTest::mouseClick(child<QPushButton>(gate, QStringLiteral("open")), Qt::LeftButton);
        waitFor([] { return !SectionProgress::current(); }, 20000);
        processEventsFor(20);
    }
    // Searches the whole shell and not just the top page, so null means that no list exists, not
    // even under a form.
    PatientListScreen* list() const { return shell->findChild<PatientListScreen*>(); }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::vector<QCoro::Task<QVariant>> pushes;
};

} // namespace

TEST_F(PatientScreensTest, GateCountsFreeAttemptsLocksOutAndOpensTheList)
{
    open();
    PatientSession::lock();
    auto* gate = push(new PatientGateScreen);
    EXPECT_FALSE(gate->showsSetup());
    for (int left : {2, 1, 0}) {
        unlockWith(gate, QStringLiteral("yanlis-pin"));
        EXPECT_EQ(shown(gate, QStringLiteral("unlockError")),
                  QStringLiteral("Yanlış şifre. Kalan serbest deneme: %1").arg(left));
    }
    // The three free tries are used up, so this one starts the lock. One second past the minute,
    // below, the gate accepts a PIN again.
    unlockWith(gate, QStringLiteral("yanlis-pin"));
    EXPECT_EQ(shown(gate, QStringLiteral("countdown")),
              QStringLiteral("Çok fazla yanlış deneme. Kalan süre: 59 saniye"));
    test::saveScreenshot(&window, QStringLiteral("patient_gate_lockout"));
    advance(61);
    gate->refresh();
    EXPECT_EQ(shown(gate, QStringLiteral("unlockError")), QStringLiteral("Yanlış şifre. 1 dakika kilitlendi."));
    unlockWith(gate, kPatientPin);
    ASSERT_NE(list(), nullptr);
    // The list has taken the gate's place: only the first screen lies under it.
    EXPECT_EQ(shell->depth(), 2);

    // A focus loss changes nothing; hiding the application locks and returns to the first screen.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    processEventsFor(10);
    EXPECT_TRUE(PatientSession::isOpen());
    // The signal is emitted by hand because a test cannot rely on the desktop to hide the
    // application. Unlike the loss of focus above, this state has to close the session.
    emit qApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    EXPECT_FALSE(PatientSession::isOpen());
}

TEST_F(PatientScreensTest, SetupOpensTheListAndMinimisingOrGoingBackLocks)
{
    auto* gate = push(new PatientGateScreen);
    ASSERT_TRUE(gate->showsSetup());
    test::saveScreenshot(&window, QStringLiteral("patient_gate_setup"));
    // The PIN's rules stand before the first try, not one message at a time after it.
    EXPECT_EQ(shown(gate, QStringLiteral("pinRules")), QStringLiteral("En az 8 karakter ve en az bir harf içermeli."));
    EXPECT_EQ(shown(gate, QStringLiteral("pinError")), QString());
    // Eight digits satisfy the length rule, so the message must be the one about the missing
    // letter.
    child<QLineEdit>(gate, QStringLiteral("pin"))->setText(QStringLiteral("12345678"));
    child<QLineEdit>(gate, QStringLiteral("pinRepeat"))->setText(QStringLiteral("12345678"));
    QTest::mouseClick(child<QPushButton>(gate, QStringLiteral("setPin")), Qt::LeftButton);
    EXPECT_EQ(shown(gate, QStringLiteral("pinError")), QStringLiteral("En az bir harf içermeli"));
    EXPECT_EQ(shown(gate, QStringLiteral("pinRules")), QStringLiteral("En az 8 karakter ve en az bir harf içermeli."));
    child<QLineEdit>(gate, QStringLiteral("pin"))->setText(kPatientPin);
    child<QLineEdit>(gate, QStringLiteral("pinRepeat"))->setText(kPatientPin);
    QTest::mouseClick(child<QPushButton>(gate, QStringLiteral("setPin")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return list() != nullptr; }, 20000));
    EXPECT_TRUE(PatientSession::isOpen());
    EXPECT_EQ(shown(list(), QStringLiteral("emptyText")),
              QStringLiteral("Henüz hasta kaydı yok.\n\"Yeni hasta\" ile ilk kaydı ekleyin."));
    window.showMinimized();
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    EXPECT_FALSE(PatientSession::isOpen());
    window.showNormal();
    processEventsFor(20);

    // The minimised window closed the session. Setting the PIN again opens a new one, and the list
    // can be pushed without the gate.
    open();
    push(new PatientListScreen);
    shell->pop();
    // Runs the popped page's deferred deletion now, so that the session is checked after the list
    // is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PatientSession::isOpen());
    // The gate asks for the PIN again.
    gate = push(new PatientGateScreen);
    // Locking closes the session but keeps the PIN: the gate asks for it and does not offer setup
    // again.
    EXPECT_FALSE(gate->showsSetup());
    EXPECT_EQ(list(), nullptr);
}

TEST_F(PatientScreensTest, ListShowsDueCardBadgesAndIdleLockClosesAnOpenForm)
{
    open();
    // Codes run from H-0010 to H-0017, padded to four digits, and the follow-up dates from today
    // back to seven days ago, so all eight patients are due.
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("H-%1").arg(i + 10, 4, 10, QLatin1Char('0')), QStringLiteral("Hasta%1").arg(i),
            TrClock::now().addDays(-i));
    auto* screen = push(new PatientListScreen);
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("dueHeading"))->text(), QStringLiteral("Takibi gelen 8 hasta"));
    // The heading counts all eight patients, but the card lists no more than six of them.
    EXPECT_EQ(screen->findChildren<QPushButton*>(QStringLiteral("dueLine")).size(), 6);
    // Both results fit the last four characters of the code: "H-0012" gives "0012", and "H-12" is
    // shown whole.
    EXPECT_EQ(screen->model()->index(2).data(PatientListModel::Badge).toString(), QStringLiteral("0012"));
    EXPECT_EQ(patientBadgeText(QStringLiteral("H-12")), QStringLiteral("H-12"));
    test::saveScreenshot(&window, QStringLiteral("patient_list"));
    // While a search is typed the due card makes way for the results, even when there are none.
    child<QLineEdit>(screen, QStringLiteral("patient-search"))->setText(QStringLiteral("x"));
    EXPECT_FALSE(child<QWidget>(screen, QStringLiteral("due-card"))->isVisible());
    child<QLineEdit>(screen, QStringLiteral("patient-search"))->clear();

    // A form on top: key presses count as activity; 300 s without any closes every patient page.
    auto* form = push(new PatientFormScreen(std::nullopt));
    child<QLineEdit>(form, QStringLiteral("f-first"))->setText(QStringLiteral("Yeni"));
    // 290 seconds pass, a key is pressed, and 20 more follow. That is 310 since the start but 20
    // since the key, so the pages must stay: first screen, list and form make three.
    SteadyClock::advanceForTests(290000);
    QTest::keyClick(child<QLineEdit>(form, QStringLiteral("f-last")), Qt::Key_A);
    SteadyClock::advanceForTests(20000);
    // Called directly so that the test does not depend on when the page would check by itself.
    screen->checkIdle();
    EXPECT_EQ(shell->depth(), 3);
    SteadyClock::advanceForTests(PatientListScreen::kIdleLimitMs);
    screen->checkIdle();
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    EXPECT_FALSE(PatientSession::isOpen());
    EXPECT_TRUE(test::runTask(PatientLockRepository().tryUnlock(kPatientPin)));
    // Reading the patients needs the session again, hence the unlock before it. The count is still
    // eight, so closing the half-filled form stored nothing.
    EXPECT_EQ(PatientRepository().all().size(), 8u);
}

TEST_F(PatientScreensTest, PatientFormChecksNamesAndCodesAndKeepsInputOnAFailedSave)
{
    open();
    auto* form = push(new PatientFormScreen(std::nullopt));
    EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("f-code"))->text(), QStringLiteral("H-0001"));
    // Added while the form is already open, so the check at saving has to see codes stored after
    // the form suggested its own.
    add(QStringLiteral("H-0003"));
    // Differs from the stored code in case and outer spaces only and must still count as taken.
    child<QLineEdit>(form, QStringLiteral("f-code"))->setText(QStringLiteral(" h-0003 "));
    child<QLineEdit>(form, QStringLiteral("f-first"))->setText(QStringLiteral("  "));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("save-patient")), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(shown(form, QStringLiteral("codeError")), QStringLiteral("Bu Hasta ID zaten kullanılıyor"));
    EXPECT_EQ(shown(form, QStringLiteral("firstError")), QStringLiteral("Ad zorunlu"));
    EXPECT_EQ(shown(form, QStringLiteral("lastError")), QStringLiteral("Soyad zorunlu"));
    // The three fields are marked in the same attempt, so the user does not have to find the
    // mistakes one save at a time.
    for (const char* key : {"f-code", "f-first", "f-last"})
        EXPECT_TRUE(hasFieldError(child<QLineEdit>(form, QString::fromLatin1(key)))) << key;
    test::saveScreenshot(&window, QStringLiteral("patient_form"));

    // A placeholder box: "Kaydedilemedi: …", "Kaydet" enabled again, the input kept.
    BoxStore::closeAll();
    test::openWithLockedBox(kPatientsBox);
    // Drops what the repository remembers from the box that was just closed, so the form works
    // against the locked one.
    PatientRepository::clearCache();
    // A free code and both names let the input pass the form's checks, so the save gets as far as
    // the storage and fails there.
    child<QLineEdit>(form, QStringLiteral("f-code"))->setText(QStringLiteral("H-0009"));
    child<QLineEdit>(form, QStringLiteral("f-first"))->setText(QStringLiteral("Ali"));
    child<QLineEdit>(form, QStringLiteral("f-last"))->setText(QStringLiteral("Kaya"));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("save-patient")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return SnackBarHost::of(form)->isShowingMessage(); }));
    EXPECT_TRUE(SnackBarHost::of(form)->currentText().startsWith(QStringLiteral("Kaydedilemedi: ")));
    EXPECT_TRUE(child<QPushButton>(form, QStringLiteral("save-patient"))->isEnabled());
    EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("f-first"))->text(), QStringLiteral("Ali"));
    EXPECT_FALSE(hasFieldError(child<QLineEdit>(form, QStringLiteral("f-code"))));
    // A failed save must not close the form, or the typed input would be lost with it.
    EXPECT_EQ(shell->currentPage(), form);
}

TEST_F(PatientScreensTest, AnEmptySaveFromTheFootOfTheFormShowsTheFirstMessage)
{
    open();
    auto* form = push(new PatientFormScreen(std::nullopt));
    auto* first = child<QLineEdit>(form, QStringLiteral("f-first"));
    auto* message = child<QLabel>(form, QStringLiteral("firstError"));
    auto* area = form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The widget's rectangle is moved into the viewport's coordinates and must lie wholly inside
    // it, so a half-covered field does not count as seen.
    const auto inView = [&](QWidget* w) {
        return area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint()), w->size()));
    };
    // Until the form is laid out the scroll range is zero, and scrolling to its end would do
    // nothing.
    ASSERT_TRUE(waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    auto* save = child<QPushButton>(form, QStringLiteral("save-patient"));
    ASSERT_TRUE(inView(save));
    // Makes sure that the first field has really been scrolled away. Otherwise finding it in view
    // after the save would prove nothing.
    ASSERT_FALSE(inView(first));
    QTest::mouseClick(save, Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(shown(form, QStringLiteral("firstError")), QStringLiteral("Ad zorunlu"));
    EXPECT_TRUE(inView(first));
    EXPECT_TRUE(inView(message));
    // The page scrolls back and also puts the cursor into the field, so the user can type the name
    // straight away.
    EXPECT_EQ(window.focusWidget(), first);
    test::saveScreenshot(&window, QStringLiteral("patient_form_empty_save"));
    EXPECT_TRUE(PatientRepository().all().empty());
}

// At the largest text size on a 1280×800 screen every text of the form shows
// in full, the consent's long line too, and a click on that line ticks it.
TEST_F(PatientScreensTest, AtTheLargestTextSizeTheFormShowsEveryTextInFull)
{
    test::ThemedLook look(1.5);
    window.resize(1280, 800);
    open();
    auto* form = push(new PatientFormScreen(std::nullopt));
    // Collects the start of each text that does not fit. A wrapped label is cut when it is lower
    // than its text needs at its width; a check box or an unwrapped label when it is narrower than
    // its size hint. Hidden and empty labels are passed over.
    const auto cutTexts = [form] {
        QStringList cut;
        for (QCheckBox* box : form->findChildren<QCheckBox*>())
            if (box->isVisible() && box->width() < box->sizeHint().width())
                cut << box->text().left(30);
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            if (label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                  : label->width() < label->sizeHint().width())
                cut << label->text().left(30);
        }
        return cut;
    };
    // Laid out at the new size once shown: waited for, not timed.
    waitFor([&] { return cutTexts().isEmpty(); });
    // Measured once more after the wait, so that if the time ran out the failure message names the
    // texts that are cut.
    const QStringList cut = cutTexts();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    auto* consent = child<QCheckBox>(form, QStringLiteral("f-consent"));
    ASSERT_NE(consent, nullptr);
    form->findChild<QScrollArea*>()->ensureWidgetVisible(consent);
    test::saveScreenshot(&window, QStringLiteral("patient_form_150"));
    QLabel* consentText = nullptr;
    // The consent's long text is a label of its own beside the check box, so it is found by its
    // opening words. The click below goes to that label and must still tick the box.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("KVKK aydınlatma metni okutuldu")))
            consentText = label;
    ASSERT_NE(consentText, nullptr);
    QTest::mouseClick(consentText, Qt::LeftButton);
    EXPECT_TRUE(consent->isChecked());
}

TEST_F(PatientScreensTest, VisitFormValidatesMeasurementsAndOffersQuickFollowUps)
{
    open();
    Patient p = add(QStringLiteral("H-0001"));
    PatientVisit visit = PatientRepository().newVisit(p.id, QString());
    // 30 days after 31 January 2025 is 2 March: 28 days reach the end of February and two remain.
    // The button counts days and not a calendar month.
    visit.date = QDateTime(QDate(2025, 1, 31), QTime());
    auto* form = push(new PatientVisitFormScreen(p, visit));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("fu-30")), Qt::LeftButton);
    EXPECT_EQ(shown(form, QStringLiteral("followUpText")), QStringLiteral("Takip: 2 Mart 2025"));
    // Four kinds of input: a negative number and letters are refused, zero is a valid number, and
    // a decimal comma is accepted.
    child<QLineEdit>(form, QStringLiteral("m-sys"))->setText(QStringLiteral("-5"));
    child<QLineEdit>(form, QStringLiteral("m-dia"))->setText(QStringLiteral("abc"));
    child<QLineEdit>(form, QStringLiteral("m-pulse"))->setText(QStringLiteral("0"));
    child<QLineEdit>(form, QStringLiteral("m-temp"))->setText(QStringLiteral("36,6"));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("save-visit")), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(shown(form, QStringLiteral("m-error-sys")), QStringLiteral("Geçerli sayı girin"));
    EXPECT_EQ(shown(form, QStringLiteral("m-error-dia")), QStringLiteral("Geçerli sayı girin"));
    EXPECT_EQ(shown(form, QStringLiteral("m-error-pulse")), QString());
    EXPECT_TRUE(hasFieldError(child<QLineEdit>(form, QStringLiteral("m-sys"))));
    EXPECT_FALSE(hasFieldError(child<QLineEdit>(form, QStringLiteral("m-pulse"))));
    test::saveScreenshot(&window, QStringLiteral("patient_visit_form"));
    // An emptied field is no error, since measurements are optional. With these two gone, the zero
    // pulse alone stands in the way of saving.
    child<QLineEdit>(form, QStringLiteral("m-sys"))->clear();
    child<QLineEdit>(form, QStringLiteral("m-dia"))->clear();
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("save-visit")), Qt::LeftButton);
    // A pulse of 0 is a number, but no living pulse: saved only when asked to.
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (dialog = window.findChild<QDialog*>(QStringLiteral("implausibleDialog"))) && dialog->isVisible();
    }));
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("implausible-save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    const PatientVisit stored = PatientRepository().visitsOf(p.id).front();
    // The whole map is compared, so the emptied fields must be absent and not stored as zero, and
    // "36,6" must have become 36.6.
    EXPECT_EQ(stored.measurements,
              (std::map<QString, double>{{QStringLiteral("pulse"), 0}, {QStringLiteral("temp"), 36.6}}));
    // The two widths lie on either side of the limit: three columns from 560 upwards, two just
    // below it.
    EXPECT_EQ(PatientVisitFormScreen::gridColumns(560), 3);
    EXPECT_EQ(PatientVisitFormScreen::gridColumns(559), 2);
}

TEST_F(PatientScreensTest, AnImplausibleMeasurementAsksAndGoingBackKeepsTheTypedValue)
{
    open();
    Patient p = add(QStringLiteral("H-0001"));
    auto* form = push(new PatientVisitFormScreen(p, PatientRepository().newVisit(p.id, QString())));
    auto* sys = child<QLineEdit>(form, QStringLiteral("m-sys"));
    QTest::keyClicks(sys, QStringLiteral("1450"));
    QTest::keyClicks(child<QLineEdit>(form, QStringLiteral("m-dia")), QStringLiteral("90"));
    // Scrolled down to "Kaydet", as a user would be.
    QScrollArea* area = nullptr;
    // Climbs from the field to the nearest scroll area around it, which is the one that has to
    // move to bring the field back.
    for (QWidget* w = sys; w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(area, nullptr);
    const auto inView = [&] {
        // Touching the viewport is enough here, so the check below that the field is out of view
        // means that no part of it shows.
        return QRect(sys->mapTo(area->viewport(), QPoint()), sys->size()).intersects(area->viewport()->rect());
    };
    ASSERT_TRUE(waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_FALSE(inView());
    auto* save = child<QPushButton>(form, QStringLiteral("save-visit"));
    QTest::mouseClick(save, Qt::LeftButton);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (dialog = window.findChild<QDialog*>(QStringLiteral("implausibleDialog"))) && dialog->isVisible();
    }));
    // 1450 is a slip for 145. The question names the measurement, the typed value, the unit and
    // the usual range, so the user can see what is wrong without closing the dialog.
    EXPECT_EQ(shown(dialog, QStringLiteral("dialogContent")),
              QStringLiteral("Sistolik tansiyon için 1450 mmHg olağan aralığın (50–300 mmHg) çok dışında. Yine de "
                             "kaydedilsin mi?"));
    test::saveScreenshot(dialog, QStringLiteral("patient_visit_implausible"));
    // Enter goes back: the value stays as typed, selected for correcting, nothing is stored.
    QTest::keyClick(dialog, Qt::Key_Return);
    // Waits until the dialog object is gone and not merely hidden, so that the focus has returned
    // to the form before it is checked.
    ASSERT_TRUE(waitFor([&] { return !window.findChild<QDialog*>(QStringLiteral("implausibleDialog")); }));
    EXPECT_EQ(sys->text(), QStringLiteral("1450"));
    // The selection matters for the next step: typing "145" replaces the old text, where a bare
    // cursor at its end would give "1450145".
    EXPECT_EQ(sys->selectedText(), QStringLiteral("1450"));
    EXPECT_EQ(window.focusWidget(), sys);
    EXPECT_TRUE(inView());
    EXPECT_EQ(shell->depth(), 2);
    EXPECT_TRUE(PatientRepository().visitsOf(p.id).empty());

    // Corrected, it is saved without a question.
    QTest::keyClicks(sys, QStringLiteral("145"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    EXPECT_EQ(PatientRepository().visitsOf(p.id).front().measurements,
              (std::map<QString, double>{{QStringLiteral("sys"), 145}, {QStringLiteral("dia"), 90}}));
}

TEST_F(PatientScreensTest, ADiastolicPressureNotBelowTheSystolicIsRefusedAtItsField)
{
    open();
    Patient p = add(QStringLiteral("H-0001"));
    auto* form = push(new PatientVisitFormScreen(p, PatientRepository().newVisit(p.id, QString())));
    auto* sys = child<QLineEdit>(form, QStringLiteral("m-sys"));
    auto* dia = child<QLineEdit>(form, QStringLiteral("m-dia"));
    auto* save = child<QPushButton>(form, QStringLiteral("save-visit"));
    // The systolic value stays at 120 throughout, so 180 tests a higher diastolic value, 120 an
    // equal one, and 80 the one that is accepted.
    sys->setText(QStringLiteral("120"));
    // Above, and equal: neither is a reading. Nothing is stored, nothing is asked.
    for (const QString& typed : {QStringLiteral("180"), QStringLiteral("120")}) {
        dia->setText(typed);
        QTest::mouseClick(save, Qt::LeftButton);
        waitFor([&] { return hasFieldError(dia) && window.focusWidget() == dia; });
        EXPECT_EQ(shown(form, QStringLiteral("m-error-dia")), QStringLiteral("Sistolik tansiyondan düşük olmalı"))
            << typed.toStdString();
        EXPECT_TRUE(hasFieldError(dia));
        // The diastolic field alone is marked and focused, so the user is sent to one place and
        // not left to choose between two.
        EXPECT_FALSE(hasFieldError(sys));
        EXPECT_EQ(window.focusWidget(), dia);
        // This pair is refused outright: the dialog that lets an unusual value through must not
        // appear for it.
        EXPECT_FALSE(window.findChild<QDialog*>(QStringLiteral("implausibleDialog")));
        EXPECT_EQ(shell->depth(), 2);
        EXPECT_TRUE(PatientRepository().visitsOf(p.id).empty());
    }
    test::saveScreenshot(&window, QStringLiteral("patient_visit_diastolic_refused"));
    dia->setText(QStringLiteral("80"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 1; }));
    EXPECT_EQ(PatientRepository().visitsOf(p.id).front().measurements,
              (std::map<QString, double>{{QStringLiteral("sys"), 120}, {QStringLiteral("dia"), 80}}));
}

TEST_F(PatientScreensTest, AnOldVisitWithTheDiastolicAboveTheSystolicStillShowsAndOpens)
{
    open();
    Patient p = add(QStringLiteral("H-0001"));
    PatientVisit old = PatientRepository().newVisit(p.id, QString());
    old.measurements = {{QStringLiteral("sys"), 120.0}, {QStringLiteral("dia"), 180.0}};
    old.assessment = QStringLiteral("Eski kayıt");
    // Saved through the repository, which takes the pair as it is. The comparison of the two
    // pressures is made in the form, so such records can exist and the pages must cope with them.
    PatientRepository().saveVisit(old);

    auto* detail = push(new PatientDetailScreen(p.id));
    QStringList labels;
    waitFor([&] {
        // The texts are gathered afresh on each round, because the page may still be adding its
        // visit lines.
        labels.clear();
        for (QLabel* l : detail->findChildren<QLabel*>())
            labels << l->text();
        return !labels.filter(QStringLiteral("Sist. 120 · Diyast. 180")).isEmpty();
    });
    // One match is the visit's short line. The full name with its unit, checked next, belongs to
    // the latest values; each must appear once.
    EXPECT_EQ(labels.filter(QStringLiteral("Sist. 120 · Diyast. 180")).size(), 1) << labels.join(" | ").toStdString();
    EXPECT_EQ(labels.filter(QStringLiteral("Diyastolik tansiyon: 180 mmHg")).size(), 1);

    // Opened to edit, it shows the values as stored; saving them as they are is refused and keeps the record.
    auto* form = push(new PatientVisitFormScreen(p, PatientRepository().visitsOf(p.id).front()));
    EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("m-sys"))->text(), QStringLiteral("120"));
    EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("m-dia"))->text(), QStringLiteral("180"));
    // A change in an unrelated field must not get the record through: the save is refused as a
    // whole, and the old assessment is still there afterwards.
    child<QPlainTextEdit>(form, QStringLiteral("v-assessment"))->setPlainText(QStringLiteral("Yeni not"));
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("save-visit")), Qt::LeftButton);
    processEventsFor(20);
    EXPECT_EQ(shown(form, QStringLiteral("m-error-dia")), QStringLiteral("Sistolik tansiyondan düşük olmalı"));
    const PatientVisit stored = PatientRepository().visitsOf(p.id).front();
    EXPECT_EQ(stored.measurements, old.measurements);
    EXPECT_EQ(stored.assessment, QStringLiteral("Eski kayıt"));
}

TEST_F(PatientScreensTest, DetailPrintButtonIsTheThemesOutlinedButtonBesideTheFilledOne)
{
    test::applyTheme(1.0);
    const test::ThemedLook look(1.0);
    open();
    Patient p = add(QStringLiteral("H-0001"));
    auto* detail = push(new PatientDetailScreen(p.id));
    processEventsFor(50);
    auto* addVisit = child<QPushButton>(detail, QStringLiteral("add-visit"));
    QPushButton* print = nullptr;
    // The print button is found by its caption, the other one by its object name.
    for (QPushButton* b : detail->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Hasta çıktısı"))
            print = b;
    ASSERT_TRUE(addVisit && print);
    EXPECT_EQ(print->height(), addVisit->height());
    test::saveScreenshot(&window, QStringLiteral("patient_detail_buttons"));
    // The page shows through inside the outline and at the rounded corner, as
    // it does in the gap beside the button (a plain button fills itself grey).
    const QImage shot = detail->grab().toImage();
    const QRect r(print->mapTo(detail, QPoint(0, 0)), print->size());
    // The page colour is taken four pixels left of the button and compared with three points
    // inside it: near the left edge at mid-height, in the corner outside the curve, and near the
    // top. These are widget coordinates, which match image pixels at a device pixel ratio of 1.
    const QColor page = shot.pixelColor(r.left() - 4, r.center().y());
    EXPECT_EQ(shot.pixelColor(r.left() + 12, r.center().y()), page);
    EXPECT_EQ(shot.pixelColor(r.left() + 1, r.top() + 1), page);
    EXPECT_EQ(shot.pixelColor(r.left() + 12, r.top() + 6), page);
}

// A card with the consent and no health field says which health information
// is missing; with a locked visits box the visits say why they are not shown
// and no visit is offered.
TEST_F(PatientScreensTest, DetailSaysWhatHealthInformationIsMissingAndWhyVisitsAreNotShown)
{
    open();
    // Built by hand and not with add(), because the record needs the consent and a phone number
    // while the health fields stay empty.
    Patient p = PatientRepository().newPatient();
    p.code = QStringLiteral("H-0001");
    p.firstName = QStringLiteral("Ayşe");
    p.lastName = QStringLiteral("Yılmaz");
    p.consentAt = TrClock::now();
    p.phone = QStringLiteral("0532 000 00 00");
    p = PatientRepository().add(p);
    const auto labels = [](QWidget* detail) {
        QStringList out;
        for (QLabel* l : detail->findChildren<QLabel*>())
            if (l->isVisibleTo(detail))
                out << l->text();
        return out;
    };
    auto* detail = push(new PatientDetailScreen(p.id));
    EXPECT_EQ(shown(detail, QStringLiteral("noHealthInfo")),
              QStringLiteral("Alerji, kronik hastalık ve gebelik/emzirme bilgisi girilmedi."));
    EXPECT_TRUE(labels(detail).contains(formatDateShort(TrClock::now())));
    // Consent and phone are there, so the general "nothing recorded" text would be wrong; the more
    // exact line takes its place.
    EXPECT_FALSE(labels(detail).contains(QStringLiteral("Kayıtlı bilgi yok.")));
    EXPECT_TRUE(labels(detail).contains(QStringLiteral("Henüz takip kaydı yok.")));
    EXPECT_TRUE(child<QPushButton>(detail, QStringLiteral("add-visit"))->isVisibleTo(detail));
    test::saveScreenshot(&window, QStringLiteral("patient_detail_no_health_info"));
    shell->pop();

    p.allergies = QStringLiteral("Penisilin");
    PatientRepository().update(p);
    detail = push(new PatientDetailScreen(p.id));
    // One filled health field is enough to drop the line. The label is then not created at all,
    // which is why null is expected and not a hidden widget.
    EXPECT_EQ(child<QLabel>(detail, QStringLiteral("noHealthInfo")), nullptr);
    shell->pop();

    BoxStore::closeAll();
    // Only the visits box is locked, so the patient can still be read and the page opens with that
    // one section unavailable.
    test::openWithLockedBox(kPatientVisitsBox);
    PatientRepository::clearCache();
    detail = push(new PatientDetailScreen(p.id));
    EXPECT_EQ(shown(detail, QStringLiteral("visitsLocked")),
              QStringLiteral("Bu bölümün kayıtları açılamadı (şifreleme anahtarı okunamadı). Kayıtlar silinmedi; "
                             "nasıl geri alınacağı en üstteki uyarıda yazıyor. Kayıtlar geri gelene kadar buraya "
                             "yeni kayıt eklenemez."));
    // "No visits yet" would be untrue here, since the records exist and merely cannot be read. The
    // section's heading stays so that the explanation has its place.
    EXPECT_FALSE(labels(detail).contains(QStringLiteral("Henüz takip kaydı yok.")));
    EXPECT_TRUE(labels(detail).contains(QStringLiteral("Takip kayıtları")));
    EXPECT_FALSE(child<QPushButton>(detail, QStringLiteral("add-visit"))->isVisibleTo(detail));
    test::saveScreenshot(&window, QStringLiteral("patient_detail_visits_locked"));
}

TEST_F(PatientScreensTest, DetailShowsDueFollowUpConsentAndLatestValuesAndSavesTheCard)
{
    open();
    // A code with slashes and dots would act as a path if it went into the file name unchanged.
    // The follow-up date is today, which already counts as due.
    Patient p = add(QStringLiteral("A/../B"), QStringLiteral("Ayşe"), TrClock::now());
    PatientVisit v = PatientRepository().newVisit(p.id, QStringLiteral("Diyabet"));
    v.measurements = {{QStringLiteral("sys"), 120.0}, {QStringLiteral("hba1c"), 7.25}};
    v.nextFollowUp = TrClock::now();
    PatientRepository().saveVisit(v);
    auto* detail = push(new PatientDetailScreen(p.id));
    EXPECT_TRUE(shown(detail, QStringLiteral("nextFollowUp")).endsWith(QStringLiteral(" (geldi/gecikti)")));
    QStringList labels;
    for (QLabel* l : detail->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Alınmadı")));
    EXPECT_TRUE(labels.filter(QStringLiteral("Sistolik tansiyon: 120 mmHg")).size() == 1);
    // Stored as 7.25 and shown with a decimal comma, like the values on the printed card.
    EXPECT_TRUE(labels.filter(QStringLiteral("HbA1c: 7,25 %")).size() == 1);
    test::saveScreenshot(&window, QStringLiteral("patient_detail"));

    QTemporaryDir out;
    QString suggested;
    // Stands in for the save dialog: it records the suggested name and answers with a file in the
    // temporary folder, so the test can check both.
    setFileSaverOverride([&](const SaveFileRequest& r) -> std::optional<QString> {
        suggested = r.suggestedName;
        return out.filePath(QStringLiteral("kart.pdf"));
    });
    // Printing waits for the dialog's answer, so it runs detached while the test fills the dialog
    // in.
    startDetached(detail->print(std::nullopt));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (dialog = window.findChild<QDialog*>(QStringLiteral("printDialog"))) && dialog->isVisible(); }));
    test::saveScreenshot(dialog, QStringLiteral("patient_print_dialog"));
    // "PDF paylaş" is an outlined dialog button as tall as "Yazdır", its text with room around it.
    auto* shareButton = child<QPushButton>(dialog, QStringLiteral("print-share"));
    auto* printButton = child<QPushButton>(dialog, QStringLiteral("print-print"));
    EXPECT_EQ(shareButton->property("outlined"), QVariant(true));
    EXPECT_EQ(shareButton->height(), printButton->height());
    // The width must exceed the bare text by at least 32 pixels, which leaves 16 on each side when
    // the text is centred.
    EXPECT_GE(shareButton->width(), shareButton->fontMetrics().horizontalAdvance(shareButton->text()) + 32);
    child<QLineEdit>(dialog, QStringLiteral("print-pharmacy"))->setText(QStringLiteral(" Şifa "));
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("print-share")), Qt::LeftButton);
    // A recorded name shows that the saver was asked. The higher limit leaves time for the card to
    // be built.
    ASSERT_TRUE(waitFor([&] { return !suggested.isEmpty(); }, 20000));
    EXPECT_FALSE(suggested.contains(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("kart.pdf"))));
    // The name typed into the dialog is stored for the next card, without its outer spaces.
    EXPECT_EQ(PatientLockRepository().pharmacyName(), QStringLiteral("Şifa"));

    // A card that cannot be built: "Çıktı hazırlanamadı: …", the typed defaults stored.
    QTemporaryDir noFonts;
    // An empty folder as the asset root leaves the card without its fonts, so building it fails in
    // a controlled way.
    AssetStore::setRootOverride(noFonts.path());
    startDetached(detail->print(std::nullopt));
    ASSERT_TRUE(waitFor(
        [&] { return (dialog = window.findChild<QDialog*>(QStringLiteral("printDialog"))) && dialog->isVisible(); }));
    child<QLineEdit>(dialog, QStringLiteral("print-pharmacist"))->setText(QStringLiteral("Ecz. Ali"));
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("print-print")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return SnackBarHost::of(detail)->isShowingMessage(); }));
    EXPECT_TRUE(SnackBarHost::of(detail)->currentText().startsWith(QStringLiteral("Çıktı hazırlanamadı: ")));
    // The typed name is kept although the card failed, so the user does not have to enter it again
    // on the next try.
    EXPECT_EQ(PatientLockRepository().pharmacistName(), QStringLiteral("Ecz. Ali"));
    // The override is set through a static call and would otherwise still point to the empty
    // folder in the tests that follow.
    AssetStore::setRootOverride(QString());
}
