// The feedback dialog, its sending through the channels, the suggestions screen
// and the feedback screen.
#include "central/central_services.h"
#include "central/ui/feedback_dialog.h"
#include "central/ui/feedback_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central_ui_support.h"
#include "common/local_http_server.h"
#include "common/themed_look.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace rudo;
using namespace rudo::test;

namespace {

// Drives the feedback dialog, the suggestions page and the feedback page with mouse clicks, then
// compares widget texts, stored items and the snack bar. open starts the dialog's coroutine and
// leaves it pending in running; send fills the fields, clicks and waits until that coroutine has
// set done; stored reads back what was kept. What becomes of an item depends on the channel given
// to FeedbackChannel::setInstance, so a test that cares about delivery sets its channel before it
// sends. Where two items must have a known order, TrClock is moved on by a minute between them.
class FeedbackScreensTest : public CentralUiTest {
protected:
    // Opens the dialog from the page and returns it; the sending runs on.
    SendFeedbackDialog* open(QWidget* page, const QString& label, FeedbackCategory category = FeedbackCategory::content)
    {
        // Reset before the new task starts: a true left by an earlier dialog would let send return
        // at once, before its own sending has ended.
        done = false;
        // The coroutine gets the address of a fixture member because it outlives this call, which
        // a local flag would not. The tests wait for done before they open another dialog, so
        // emplace replaces a task that has already finished.
        running.emplace(markWhenDone(showSendFeedbackDialog(page, label, category), &done));
        return dialog<SendFeedbackDialog>();
    }
    // Types into the dialog, taps "Gönder" and waits for the sending to end.
    void send(SendFeedbackDialog* d, const QString& name, const QString& message)
    {
        // A logged-in user's name field is read-only, so the name argument is ignored then and
        // callers may pass {}. For a guest, setText replaces what is there: an "A" typed earlier
        // does not end up in front of the new name.
        if (!d->nameField()->isReadOnly())
            d->nameField()->setText(name);
        // Replaces the whole text as well, so blanks left by an earlier refused attempt are not
        // sent along.
        d->messageField()->setPlainText(message);
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        // A refused input keeps the dialog open and done false, so use send just for input the
        // dialog should accept. A failing ASSERT leaves this helper and not the calling test,
        // which runs on to its own checks.
        ASSERT_TRUE(waitFor([&] { return done; }, 30000));
    }
    // Reads through a new repository object at each call, so a test sees what was stored and not a
    // list held from before. The vector is a temporary: copy an item out of it instead of keeping
    // a reference.
    static std::vector<FeedbackItem> stored() { return FeedbackRepository().all(); }
    // Searches all levels below root and gives null when there is no such label. Tests use that
    // null to show that a line is absent, so pass the single card as root where several cards hold
    // labels of the same name.
    static QLabel* label(QWidget* root, const char* name) { return root->findChild<QLabel*>(QString::fromUtf8(name)); }

    // A bare widget is enough as the page a dialog is opened from, and one page can serve several
    // dialogs in turn.
    QWidget* page()
    {
        auto* p = new QWidget;
        return show(p);
    }

    bool done = false;
    // Empty until the first open. Holding the task here lets the dialog and its sending go on
    // after open has returned.
    std::optional<QCoro::Task<>> running;
};

// The body is the same for every code, so tests that compare 200 with 500 vary nothing but the
// status.
HttpAnswer status(int code)
{
    HttpAnswer a;
    a.status = code;
    a.chunks = {"{}"};
    return a;
}

} // namespace

// Follows a guest through a refused attempt, a correction and two accepted sendings. Markup in the
// context label and blanks around the inputs make the label's text format and the trimming visible
// in the results.
TEST_F(FeedbackScreensTest, AGuestTypesANameAndEachSendingGetsItsOwnGuestId)
{
    QWidget* view = page();
    SendFeedbackDialog* d = open(view, QStringLiteral("Parasetamol <b>500</b>"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(label(d, "feedback-title")->text(), QStringLiteral("Geri Bildirim Gönder"));
    EXPECT_EQ(label(d, "feedback-about")->text(), QStringLiteral("Hakkında: Parasetamol <b>500</b>"));
    // A QLabel left at its automatic format would take the <b> for markup and hide the tags, so
    // the text check alone would not prove that the user sees them.
    EXPECT_EQ(label(d, "feedback-about")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(d->nameField()->isReadOnly());
    EXPECT_TRUE(d->nameField()->text().isEmpty());

    // The checks run only on "Gönder": blanks are refused and nothing is stored.
    EXPECT_FALSE(d->nameError()->isVisible());
    // Spaces and a line break are not an empty string, so a plain isEmpty test would let them
    // through. The name is left empty, which makes one click raise both errors.
    d->messageField()->setPlainText(QStringLiteral("   \n  "));
    QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->nameError()->isVisible());
    EXPECT_EQ(d->nameError()->text(), QStringLiteral("Kullanıcı adı girin"));
    EXPECT_TRUE(d->messageError()->isVisible());
    EXPECT_EQ(d->messageError()->text(), QStringLiteral("Mesaj girin"));
    EXPECT_TRUE(hasFieldError(d->nameField()));
    EXPECT_TRUE(hasFieldError(d->messageField()));
    {
        // The block ends the look's lifetime before the checks go on.
        ThemedLook look(1.0);
        saveScreenshot(d, QStringLiteral("feedback_dialog_guest_errors"));
    }
    EXPECT_TRUE(stored().empty());
    // Typing into a field takes its message and its frame away.
    QTest::keyClicks(d->nameField(), QStringLiteral("A"));
    EXPECT_FALSE(d->nameError()->isVisible());
    EXPECT_FALSE(hasFieldError(d->nameField()));
    // Typing in one field must leave the other's error alone: the message is still blank here.
    EXPECT_TRUE(hasFieldError(d->messageField()));

    send(d, QStringLiteral(" Ayşe "), QStringLiteral("  Doz tablosunda hata var.  "));
    // An ASSERT because front() on an empty vector is undefined.
    ASSERT_EQ(stored().size(), 1u);
    const FeedbackItem first = stored().front();
    EXPECT_EQ(first.username, QStringLiteral("Ayşe"));
    EXPECT_EQ(first.message, QStringLiteral("Doz tablosunda hata var."));
    EXPECT_EQ(first.contextLabel, QStringLiteral("Parasetamol <b>500</b>"));
    EXPECT_EQ(first.category, FeedbackCategory::content);
    EXPECT_TRUE(first.userId.startsWith(QStringLiteral("misafir-")));
    // "misafir-" takes 8 characters, which leaves 8 for the part that differs between sendings.
    EXPECT_EQ(first.userId.size(), 16);
    EXPECT_EQ(snack(), QStringLiteral("Kaydedildi. Geri bildirim şimdilik bu cihazda bekliyor; merkezî kanal açılınca "
                                      "iletilecek."));

    // Gives the second item a later time than the first; the checks below take front() for the
    // newer of the two.
    TrClock::setNow(TrClock::now().addSecs(60));
    send(open(view, QStringLiteral("Parasetamol")), QStringLiteral("Ayşe"), QStringLiteral("İkinci"));
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_TRUE(stored().front().userId.startsWith(QStringLiteral("misafir-")));
    // The name is "Ayşe" both times, so an id made from the name alone would fail here.
    EXPECT_NE(stored().front().userId, first.userId);
}

// Both ways of leaving the dialog come before the real sending, and the box is checked for
// emptiness in between, so an item stored by either of them would show up.
TEST_F(FeedbackScreensTest, ALoggedInUserSendsUnderHisIdAndCancellingStoresNothing)
{
    const AppUser user = logIn(QStringLiteral("eczaci"));
    QWidget* view = page();
    {
        ThemedLook look(1.3);
        SendFeedbackDialog* d = open(view, QString());
        // An empty context label creates no "Hakkında" line at all, hence null and not an empty
        // text.
        EXPECT_EQ(label(d, "feedback-about"), nullptr);
        EXPECT_TRUE(d->nameField()->isReadOnly());
        EXPECT_EQ(d->nameField()->text(), QStringLiteral("eczaci"));
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        // The account has already filled in the name, so the same click that gives a guest two
        // errors gives one here.
        EXPECT_FALSE(d->nameError()->isVisible());
        EXPECT_TRUE(d->messageError()->isVisible());
        saveScreenshot(d, QStringLiteral("feedback_dialog_logged_in_1.3x"));
        // The message field grows with its text up to six lines.
        const int three = d->messageField()->height();
        d->messageField()->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
        // The height is read right after the text is set, with no events processed in between, so
        // the field has to resize itself inside setPlainText.
        const int five = d->messageField()->height();
        d->messageField()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        EXPECT_GT(five, three);
        EXPECT_GT(d->messageField()->height(), five);
        // Two comparisons pin the limit down: nine lines stand higher than five, so growth does
        // not stop at five, and eleven lines stand exactly as high as six, so it has stopped by
        // the sixth.
        d->messageField()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
        const int six = d->messageField()->height();
        d->messageField()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
        EXPECT_EQ(d->messageField()->height(), six);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        // Cancelling has to end the coroutine too; otherwise done would stay false and the wait
        // would fail.
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    // Closing by Escape sends nothing either.
    SendFeedbackDialog* d = open(view, QString());
    // A message is filled in so that closing the dialog, and not the check for a blank message, is
    // what keeps the item from being stored.
    d->messageField()->setPlainText(QStringLiteral("Yazıldı ama gönderilmedi"));
    // QDialog calls reject() for the Escape key, so this takes the same path without a key event.
    d->reject();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(snack(), QString());

    send(open(view, QString()), {}, QStringLiteral("Arama yavaş"));
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().front().userId, user.id);
    EXPECT_EQ(stored().front().username, QStringLiteral("eczaci"));
    EXPECT_EQ(stored().front().contextLabel, QString());
}

// Runs the same sending against a service that accepts, a service that fails, a channel with no
// address, the local outbox and a closed store. The snack text must name the outcome and fit the
// category.
TEST_F(FeedbackScreensTest, TheConfirmationFollowsWhatBecameOfTheItem)
{
    HttpAnswer answer = status(200);
    // The handler holds answer by reference, so assigning to it changes the next reply without
    // starting another server. answer is declared first and therefore outlives the server.
    LocalHttpServer server([&](const HttpRequestSeen&) { return answer; });
    HttpFeedbackChannel channel(server.url(QStringLiteral("/rudoApi")));
    FeedbackChannel::setInstance(&channel);
    QWidget* view = page();

    struct Case {
        int status;
        FeedbackCategory category;
        QString text;
        bool delivered;
    };
    // Success reads the same for both categories; on failure the text speaks of "Geri bildirim" or
    // of "Öneriniz", which is why each status is tried with each category.
    const Case cases[] = {
        {200, FeedbackCategory::content, QStringLiteral("Gönderildi. Teşekkürler!"), true},
        {500, FeedbackCategory::content,
         QStringLiteral("Kaydedildi. Geri bildirim şu an iletilemedi; program bir sonraki açılışta yeniden "
                        "deneyecek."),
         false},
        {200, FeedbackCategory::suggestion, QStringLiteral("Gönderildi. Teşekkürler!"), true},
        {500, FeedbackCategory::suggestion,
         QStringLiteral("Kaydedildi. Öneriniz şu an iletilemedi; program bir sonraki açılışta yeniden deneyecek."),
         false},
    };
    for (const Case& c : cases) {
        // Empties the box so that the size check means one item per round and front() is the item
        // just sent, not an undelivered one from the 500 round before.
        BoxStore::box(kFeedbackBox)->clear();
        answer = status(c.status);
        send(open(view, QStringLiteral("Not"), c.category), QStringLiteral("Ali"), QStringLiteral("Mesaj"));
        EXPECT_EQ(snack(), c.text) << c.status;
        ASSERT_EQ(stored().size(), 1u);
        // The item stays stored in either case; a delivery shows solely in deliveredAt being set.
        EXPECT_EQ(stored().front().deliveredAt.has_value(), c.delivered) << c.status;
    }

    // No address in this version: kept on the device, no retry promised; the
    // missing address is named for what was sent.
    const struct {
        FeedbackCategory category;
        QString text;
    } unsetCases[] = {
        {FeedbackCategory::content,
         QStringLiteral("Kaydedildi. Geri bildirim adresi bu sürümde ayarlanmadığı için geri bildirim gönderilemiyor; "
                        "bu cihazda saklanıyor.")},
        {FeedbackCategory::suggestion,
         QStringLiteral("Kaydedildi. Öneri adresi bu sürümde ayarlanmadığı için öneriniz gönderilemiyor; bu "
                        "cihazda saklanıyor.")},
    };
    // An address of nothing but blanks must count as unset, just like an empty one.
    for (const QString& base : {QString(), QStringLiteral("  ")}) {
        HttpFeedbackChannel unset(base);
        EXPECT_FALSE(unset.isSetUp());
        // unset lives for one round, so it is replaced before the next dialog opens: by the next
        // round's object or, after the last round, by the outbox below.
        FeedbackChannel::setInstance(&unset);
        for (const auto& c : unsetCases) {
            BoxStore::box(kFeedbackBox)->clear();
            send(open(view, QStringLiteral("Not"), c.category), QStringLiteral("Ali"), QStringLiteral("Mesaj"));
            EXPECT_EQ(snack(), c.text);
            ASSERT_EQ(stored().size(), 1u);
            EXPECT_FALSE(stored().front().deliveredAt.has_value());
        }
    }
    // The local outbox: the suggestion waits as a suggestion.
    LocalFeedbackChannel outbox;
    FeedbackChannel::setInstance(&outbox);
    send(open(view, QString(), FeedbackCategory::suggestion), QStringLiteral("Ali"), QStringLiteral("Öneri"));
    EXPECT_EQ(snack(),
              QStringLiteral("Kaydedildi. Öneriniz şimdilik bu cihazda bekliyor; merkezî kanal açılınca iletilecek."));
    // The counterpart of the unset case: isSetUp depends on the address given and not on whether
    // the last delivery worked, for this channel has just met several 500 answers.
    EXPECT_TRUE(channel.isSetUp());
    FeedbackChannel::setInstance(&channel);

    // A store that fails shows the save error and no thanks.
    BoxStore::closeBox(kFeedbackBox);
    send(open(view, QStringLiteral("Not")), QStringLiteral("Ali"), QStringLiteral("Mesaj"));
    // Saving fails, yet send has still seen done, so the error must end in a message and not leave
    // the coroutine hanging. Just the prefix is compared because the rest is the error's own
    // wording.
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Kaydedilemedi: "))) << snack().toStdString();
}

TEST_F(FeedbackScreensTest, AGuestSeesOnlyTheHeadAndTheButton)
{
    // Puts a guest's suggestion into the box first, so that zero cards below prove that it is left
    // out and not merely that the box is empty.
    FeedbackRepository().add(FeedbackCategory::suggestion, {}, QStringLiteral("Misafir önerisi"),
                             QStringLiteral("misafir-1234abcd"), QStringLiteral("Misafir"));
    auto* screen = show(new SuggestionsScreen);
    EXPECT_EQ(screen->cardCount(), 0);
    EXPECT_EQ(label(screen, "suggestions-heading"), nullptr);
    EXPECT_EQ(label(screen, "suggestions-intro")->text(),
              QStringLiteral("Uygulamayla ilgili öneri ve isteklerinizi aşağıdaki butondan gönderebilirsiniz."));
    ASSERT_TRUE(screen->sendButton()->isVisible());
    EXPECT_EQ(screen->sendButton()->text(), QStringLiteral("Öneri Gönder"));
    ThemedLook look(1.0);
    saveScreenshot(&window, QStringLiteral("suggestions_empty_1000x720"));
}

// Four items go into the box and two cards may come out: the feedback of category content and the
// suggestion of the user "diger" have to be filtered away.
TEST_F(FeedbackScreensTest, AUserSeesHisSuggestionsWithTheirRepliesAsPlainText)
{
    const AppUser user = logIn();
    const FeedbackRepository repository;
    const FeedbackItem blank = repository.add(FeedbackCategory::suggestion, {}, QStringLiteral("Boş yanıtlı öneri"),
                                              user.id, user.username);
    repository.markDelivered(blank.id, TrClock::now());
    // A reply exists but holds nothing except blanks; the card must then read as unanswered
    // instead of showing an empty reply.
    repository.reply(blank.id, QStringLiteral("   "), QStringLiteral("RUDO"));
    // Makes the next suggestion the newer one, which the checks rely on: card 0 is the newest and
    // card 1 the older.
    TrClock::setNow(TrClock::now().addSecs(60));
    const FeedbackItem answered = repository.add(FeedbackCategory::suggestion, {},
                                                 QStringLiteral("Karanlık temada grafikler okunmuyor."), user.id,
                                                 user.username);
    repository.reply(answered.id, QStringLiteral("<b>x</b>"), QStringLiteral("RUDO"));
    repository.add(FeedbackCategory::content, QStringLiteral("Not"), QStringLiteral("İçerik hakkında"), user.id,
                   user.username);
    repository.add(FeedbackCategory::suggestion, {}, QStringLiteral("Başkasının"), QStringLiteral("diger"),
                   QStringLiteral("diger"));

    auto* screen = show(new SuggestionsScreen);
    ASSERT_EQ(screen->cardCount(), 2);
    EXPECT_EQ(label(screen, "suggestions-heading")->text(), QStringLiteral("Gönderdikleriniz"));
    QWidget* newest = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-0"));
    EXPECT_EQ(label(newest, "suggestion-message")->text(), QStringLiteral("Karanlık temada grafikler okunmuyor."));
    QLabel* reply = label(newest, "suggestion-reply");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(reply->textFormat(), Qt::PlainText);
    EXPECT_TRUE(reply->font().italic());
    QWidget* older = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-1"));
    EXPECT_EQ(label(older, "suggestion-reply"), nullptr);
    EXPECT_EQ(label(older, "suggestion-unanswered")->text(), QStringLiteral("Henüz yanıtlanmadı."));
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("suggestions_list_1000x720"));
    }
    {
        ThemedLook look(1.3);
        processEventsFor(20);
        saveScreenshot(&window, QStringLiteral("suggestions_list_1.3x"));
    }

    // Logging out rebuilds the page without the list.
    AuthController::instance().logout();
    // Nobody calls rebuild here: the open page has to react to the logout by itself, and this
    // gives it time to do so.
    processEventsFor(10);
    EXPECT_EQ(screen->cardCount(), 0);
}

// Takes one suggestion from waiting to delivered, then adds a second that has no address to go to,
// and checks that each card stands under the heading of its own state.
TEST_F(FeedbackScreensTest, ASuggestionSentWhileTheServiceIsDownIsListedAtOnce)
{
    LocalHttpServer server([](const HttpRequestSeen&) { return status(503); });
    HttpFeedbackChannel channel(server.url(QStringLiteral("/rudoApi")));
    FeedbackChannel::setInstance(&channel);
    logIn();
    auto* screen = show(new SuggestionsScreen);
    // The dialog is opened by the page's own button and not through open, so done plays no part;
    // the card's appearance marks the end of the sending.
    QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
    auto* d = dialog<SendFeedbackDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(label(d, "feedback-title")->text(), QStringLiteral("Öneri / İstek Gönder"));
    EXPECT_EQ(label(d, "feedback-about"), nullptr);
    d->messageField()->setPlainText(QStringLiteral("Reçete arşivi olsun"));
    QTest::mouseClick(d->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen->cardCount() == 1; }, 30000));
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-0"));
    EXPECT_EQ(label(card, "suggestion-message")->text(), QStringLiteral("Reçete arşivi olsun"));
    // Waiting on this device, not yet at the service: never shown as delivered.
    EXPECT_EQ(label(card, "suggestion-unanswered"), nullptr);
    ASSERT_NE(label(card, "suggestion-pending"), nullptr);
    EXPECT_EQ(label(card, "suggestion-pending")->text(),
              QStringLiteral("Henüz gönderilmedi; bu cihazda gönderilmeyi bekliyor."));
    // Nor listed under what was sent.
    EXPECT_EQ(label(screen, "suggestions-unsent-heading")->text(), QStringLiteral("Gönderilmeyi bekleyenler"));
    EXPECT_EQ(label(screen, "suggestions-heading"), nullptr);
    EXPECT_EQ(stored().front().category, FeedbackCategory::suggestion);
    EXPECT_FALSE(stored().front().deliveredAt);
    // One request, so a failed sending is not tried again on the spot.
    EXPECT_EQ(server.requests().size(), 1);
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("suggestions_pending_1000x720"));
    }

    // Once it is delivered the card shows the usual state.
    FeedbackRepository().markDelivered(stored().front().id, TrClock::now());
    screen->rebuild();
    // The replaced cards go now, not at a later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The earlier pointer refers to the replaced card, so it must be looked up again and not
    // reused.
    card = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-0"));
    EXPECT_EQ(label(card, "suggestion-pending"), nullptr);
    ASSERT_NE(label(card, "suggestion-unanswered"), nullptr);
    EXPECT_EQ(label(card, "suggestion-unanswered")->text(), QStringLiteral("Henüz yanıtlanmadı."));
    EXPECT_EQ(label(screen, "suggestions-heading")->text(), QStringLiteral("Gönderdikleriniz"));
    EXPECT_EQ(label(screen, "suggestions-unsent-heading"), nullptr);

    // With no suggestion address in this version nothing will deliver a new one.
    HttpFeedbackChannel unset{QString()};
    FeedbackChannel::setInstance(&unset);
    // The result of logIn was not kept, so the user's id is taken from the item he has already
    // stored. The sole item in the box is his, which makes front() the right one.
    FeedbackRepository().add(FeedbackCategory::suggestion, {}, QStringLiteral("Kargo takibi"), stored().front().userId,
                             QStringLiteral("eczaci"));
    screen->rebuild();
    // The replaced cards go now, not at a later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList pending;
    for (int i = 0; i < screen->cardCount(); ++i)
        if (QLabel* l = label(screen->findChild<QWidget*>(QStringLiteral("suggestion-card-%1").arg(i)),
                              "suggestion-pending"))
            pending << l->text();
    // The loop went over all cards, so a list of exactly one text also proves that the delivered
    // card has no pending line.
    EXPECT_EQ(pending, QStringList{QStringLiteral("Gönderilmedi: öneri adresi bu sürümde ayarlanmamış; bu cihazda "
                                                  "saklanıyor.")});
    // The unsent one first under its own heading, the delivered one under "Gönderdikleriniz".
    QLabel* unsentHeading = label(screen, "suggestions-unsent-heading");
    QLabel* sentHeading = label(screen, "suggestions-heading");
    ASSERT_TRUE(unsentHeading && sentHeading);
    EXPECT_EQ(unsentHeading->text(), QStringLiteral("Gönderilmeyenler"));
    EXPECT_EQ(sentHeading->text(), QStringLiteral("Gönderdikleriniz"));
    QWidget* first = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-0"));
    QWidget* second = screen->findChild<QWidget*>(QStringLiteral("suggestion-card-1"));
    EXPECT_EQ(label(first, "suggestion-message")->text(), QStringLiteral("Kargo takibi"));
    // The rebuilt page gets its positions when the layout runs, so events are processed before any
    // y is read.
    processEventsFor(20);
    // y counts from the parent's top, so these comparisons need headings and cards in one common
    // parent. Card numbers run on across both groups: 0 is the unsent card, 1 the delivered one.
    EXPECT_LT(unsentHeading->y(), first->y());
    EXPECT_LT(first->y(), sentHeading->y());
    EXPECT_LT(sentHeading->y(), second->y());
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("suggestions_unsent_and_sent_1000x720"));
    }
    FeedbackChannel::setInstance(&channel);
}

TEST_F(FeedbackScreensTest, TheFeedbackPageNamesTheMenuThatExistsAndListsWhatWasNotSent)
{
    // The braces matter: with parentheses around QString() this line would declare a function
    // instead of an object.
    HttpFeedbackChannel unset{QString()};
    FeedbackChannel::setInstance(&unset);
    const QString help = QStringLiteral(
        "Bir not, kanun veya belge görüntülerken sağ üstteki ⋮ (Diğer) menüsünden \"Geri bildirim gönder\"i seçerek o "
        "içerik hakkında geri bildirim gönderebilirsiniz. Laboratuvar parametrelerinde bu, üst çubuktaki \"Geri "
        "Bildirim Gönder\" düğmesidir.");

    // A guest's feedback is kept under a guest id and not listed.
    FeedbackRepository().add(FeedbackCategory::content, QStringLiteral("Parasetamol"), QStringLiteral("Misafirden"),
                             QStringLiteral("misafir-1234abcd"), QStringLiteral("Misafir"));
    auto* guest = show(new FeedbackScreen);
    EXPECT_EQ(label(guest, "feedbackText")->text(), help);
    // Looks at the expected text itself; since the label was just found equal to it, the result
    // holds for the page too.
    EXPECT_FALSE(help.contains(QStringLiteral("💬")));
    EXPECT_EQ(guest->cardCount(), 0);
    EXPECT_EQ(label(guest, "feedback-unsent-heading"), nullptr);

    // Sent from a note while no address is set: listed at once, apart from
    // suggestions, delivered items and other users' feedback.
    const AppUser user = logIn(QStringLiteral("eczaci"));
    QWidget* view = page();
    // Sent through the dialog and not added directly, so the way from the label to the card's
    // "Hakkında" line is covered as well.
    send(open(view, QStringLiteral("Amoksisilin <b>Şurup</b>")), {}, QStringLiteral("Doz tablosunda 250 mg eksik."));
    EXPECT_EQ(snack(), QStringLiteral("Kaydedildi. Geri bildirim adresi bu sürümde ayarlanmadığı için geri bildirim "
                                      "gönderilemiyor; bu cihazda saklanıyor."));
    const FeedbackRepository repository;
    TrClock::setNow(TrClock::now().addSecs(60));
    const FeedbackItem delivered = repository.add(FeedbackCategory::content, QStringLiteral("Parasetamol"),
                                                  QStringLiteral("Ulaşan"), user.id, user.username);
    repository.markDelivered(delivered.id, TrClock::now());
    repository.add(FeedbackCategory::suggestion, {}, QStringLiteral("Bir öneri"), user.id, user.username);
    repository.add(FeedbackCategory::content, QStringLiteral("Not"), QStringLiteral("Başkasının"),
                   QStringLiteral("diger"), QStringLiteral("diger"));

    auto* screen = show(new FeedbackScreen);
    // Five items are stored by now: the guest's, this one, a delivered one, a suggestion and
    // another user's. Four of them each fail one condition of the list.
    ASSERT_EQ(screen->cardCount(), 1);
    EXPECT_EQ(label(screen, "feedback-unsent-heading")->text(), QStringLiteral("Gönderilmeyenler"));
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("feedback-card-0"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(label(card, "feedback-about")->text(), QStringLiteral("Hakkında: Amoksisilin <b>Şurup</b>"));
    EXPECT_EQ(label(card, "feedback-about")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label(card, "feedback-message")->text(), QStringLiteral("Doz tablosunda 250 mg eksik."));
    EXPECT_EQ(label(card, "feedback-pending")->text(),
              QStringLiteral("Gönderilmedi: geri bildirim adresi bu sürümde ayarlanmamış; bu cihazda saklanıyor."));
    processEventsFor(20);
    EXPECT_LT(label(screen, "feedbackText")->y(), label(screen, "feedback-unsent-heading")->y());
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("feedback_screen_unsent_1000x720"));
    }

    // With an address that can be reached later it waits to be sent.
    FeedbackChannel::setInstance(nullptr);
    // A new page is built so that its texts come from the channel now in place.
    screen = show(new FeedbackScreen);
    EXPECT_EQ(screen->cardCount(), 1);
    EXPECT_EQ(label(screen, "feedback-unsent-heading")->text(), QStringLiteral("Gönderilmeyi bekleyenler"));
    EXPECT_EQ(label(screen->findChild<QWidget*>(QStringLiteral("feedback-card-0")), "feedback-pending")->text(),
              QStringLiteral("Henüz gönderilmedi; bu cihazda gönderilmeyi bekliyor."));

    // Logging out rebuilds the page without the list.
    AuthController::instance().logout();
    processEventsFor(10);
    EXPECT_EQ(screen->cardCount(), 0);
}
