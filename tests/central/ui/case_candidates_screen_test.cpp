// The candidates screen and the home cases panel.
#include "case_ui_support.h"
#include "central/case_candidates.h"
#include "central/legal_case_service.h"
#include "central/ui/case_candidates_screen.h"
#include "central/ui/home_cases_panel.h"
#include "central/ui/legal_case_form_screen.h"
#include "common/local_http_server.h"
#include "common/themed_look.h"
#include "common/utf8_text.h"
#include "core/court_sites.h"
#include "core/url_launcher.h"
#include "widgets/app_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace rudo;
using namespace rudo::test;

namespace {

// The body is the record's JSON text sent as one chunk. The status defaults to 200, so only
// failing answers need to name one.
HttpAnswer screenJson(const Record& body, int status = 200)
{
    HttpAnswer a;
    a.status = status;
    a.chunks = {QByteArray::fromStdString(body.dump())};
    return a;
}

// Builds the search reply as an array under two nested "data" keys. An empty list still yields the
// array, so hits({}) stands for a search that succeeded without finding anything.
Record hits(std::initializer_list<Record> list)
{
    Record array = Record::array();
    for (const Record& r : list)
        array.push_back(r);
    return Record{{"data", {{"data", array}}}};
}

// The decision number is made from the id, so hit("77", ...) carries "K-77", while every hit
// shares the number 2023/1. Chamber and date go in as given, and may be empty.
Record hit(const char* id, const char* chamber, const char* date)
{
    return Record{{"id", id},
                  {"daireKurul", chamber},
                  {"esasNo", "2023/1"},
                  {"kararNo", std::string("K-") + id},
                  {"kararTarihi", date}};
}

// Runs the screen against a local server that answers by keyword, and catches each link it tries
// to open. Tests fill `answers` before searching.
class CaseCandidatesScreenTest : public CaseUiTest {
protected:
    void SetUp() override
    {
        // The base setup comes first: it opens the boxes and fixes the clock at 10.03.2024 09:30,
        // on which the expected summaries and search windows rest.
        CaseUiTest::SetUp();
        CourtSites::setDecisionSearch(server.url(QString()));
        // The opener records the link before it answers, so a refused launch still lands in
        // `opened`. It reads launcherAnswers at each call, which lets a test switch to failure
        // halfway.
        UrlLauncher::setAnsweringOpenerForTests([this](const QUrl& url) {
            opened << url;
            return launcherAnswers;
        });
    }

    // Redraws replace the lower views; the replaced ones are hidden until deleted.
    template <typename W = QLabel>
    static W* visible(QWidget* root, const QString& name)
    {
        // isVisible() is true only if every ancestor is shown too, so this works for pages on the
        // shown window. A null result doubles as the proof that something is not displayed.
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static QLabel* label(QWidget* root, const QString& name) { return visible<QLabel>(root, name); }
    static QString summary(CaseCandidatesScreen* screen)
    {
        // The label is used unchecked, so the screen must be the visible page when this is called.
        return label(screen, QStringLiteral("case-summary"))->text();
    }
    // Cards are rebuilt on every redraw: the visible one at a position.
    static QWidget* card(CaseCandidatesScreen* screen, int index)
    {
        // The index is the position among the cards shown now, not a fixed number of a candidate:
        // once a card is hidden, those after it move up. Past the last card the result is null.
        for (QWidget* w : screen->findChildren<QWidget*>(QStringLiteral("case-card-%1").arg(index)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static QPushButton* button(QWidget* root, const QString& name)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>(name))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    // Types the keywords, clicks and waits up to 30 seconds until no scan runs, then handles
    // events for the last redraw. It also returns if the click starts no scan. Widgets fetched
    // before the call may have been replaced, so look them up again afterwards.
    CaseCandidatesScreen* search(CaseCandidatesScreen* screen, const QString& keywords)
    {
        screen->findChild<QLineEdit*>(QStringLiteral("case-keywords"))->setText(keywords);
        QTest::mouseClick(button(screen, QStringLiteral("case-search")), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !screen->isRunning(); }, 30000));
        processEventsFor(10);
        return screen;
    }

    // Replies by keyword; a word without an entry gets status 500, which is how tests provoke a
    // failed search. Declared before the server so that it outlives the handler reading it.
    QHash<QString, HttpAnswer> answers;
    LocalHttpServer server{[this](const HttpRequestSeen& r) {
        const Record body = Record::parse(r.body.toStdString(), nullptr, false);
        // Only the first word of the list is looked at, so the fixture relies on one request for
        // each keyword. A body of another shape would break the handler, because these lookups are
        // not checked.
        const QString keyword = QString::fromStdString(body["data"]["andKelimeler"][0].get<std::string>());
        return answers.value(keyword, screenJson(Record::object(), 500));
    }};
    QList<QUrl> opened;
    bool launcherAnswers = true;
};

} // namespace

TEST(CaseWindowTest, TheWindowStartGoesBackMonthsAndRunsOverShortMonths)
{
    // Six months before 31 August is "31 February". February 2023 has 28 days, so the 3 surplus
    // days run into March and give 3 March; the leap year 2024 has 29, which gives 2 March.
    EXPECT_EQ(CaseCandidatesScreen::windowStart(QDate(2023, 8, 31), 6), QDate(2023, 3, 3));
    EXPECT_EQ(CaseCandidatesScreen::windowStart(QDate(2024, 8, 31), 6), QDate(2024, 3, 2));
    // When the day exists in the target month it is kept, also across one or two year ends.
    EXPECT_EQ(CaseCandidatesScreen::windowStart(QDate(2024, 3, 10), 12), QDate(2023, 3, 10));
    EXPECT_EQ(CaseCandidatesScreen::windowStart(QDate(2024, 1, 15), 24), QDate(2022, 1, 15));
}

TEST_F(CaseCandidatesScreenTest, BeforeAnyScanAndAKeywordTextOfCommasOnly)
{
    auto* screen = push(new CaseCandidatesScreen);
    EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("case-keywords"))->text(), u8("eczacı, eczane"));
    EXPECT_EQ(screen->months(), 12);
    EXPECT_TRUE(button(screen, QStringLiteral("case-months-12"))->isChecked());
    EXPECT_EQ(summary(screen), u8("Henüz tarama yapılmadı."));
    // The empty note belongs to a finished scan with nothing to show; before the first one only
    // the summary speaks.
    EXPECT_EQ(label(screen, QStringLiteral("case-empty")), nullptr);

    // Splitting this text leaves no keyword, so the click must not send a request, show progress
    // or record a scan time.
    search(screen, u8(" , ,, "));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(screen->findChild<QProgressBar*>()->isVisible());
    EXPECT_EQ(summary(screen), u8("Henüz tarama yapılmadı."));
}

TEST_F(CaseCandidatesScreenTest, ASearchShowsCandidatesErrorsAndTheSummary)
{
    // The second hit has neither chamber nor date. It still counts as a candidate below, so the
    // date window must not drop decisions without a date.
    answers[u8("eczacı")] = screenJson(hits({hit("1", "10. Daire", "8.3.2024"), hit("2", "", "")}));
    answers[u8("eczane")] = screenJson(hits({hit("3", "İDDK", "1.6.2023")}));
    answers[u8("ilaç")] = screenJson(hits({}));
    auto* screen = push(new CaseCandidatesScreen);
    // The default of 12 months would start at 10.03.2023 and keep the decision of 1.6.2023. Six
    // months start at 10.09.2023 and leave it out.
    QTest::mouseClick(button(screen, QStringLiteral("case-months-6")), Qt::LeftButton);
    EXPECT_EQ(screen->months(), 6);
    EXPECT_FALSE(button(screen, QStringLiteral("case-months-12"))->isChecked());
    // Uneven spaces around the commas are deliberate: the answers are stored under trimmed words.
    // Five words are typed, but only four requests reach the server.
    search(screen, u8("eczacı, eczane ,ilaç, reçete, hasta"));

    ASSERT_EQ(server.requests().size(), 4);
    // Six months back: the decision of June 2023 is left out.
    ASSERT_EQ(screen->candidates().size(), 2u);
    EXPECT_EQ(summary(screen), u8("2 karar · 2 yeni · son tarama 10.03.2024 09:30"));
    // The error label carries the keyword in its name. One failed word does not discard the
    // candidates found by the others.
    QLabel* error = label(screen, u8("case-error-reçete"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), u8("\"reçete\" için arama başarısız: Sunucu 500 döndürdü."));
    QWidget* first = card(screen, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label(first, QStringLiteral("case-court"))->text(), u8("Danıştay 10. Daire"));
    EXPECT_EQ(label(first, QStringLiteral("case-new"))->text(), u8("Yeni"));
    // The source date "8.3.2024" comes out padded as 08.03.2024.
    EXPECT_EQ(label(first, QStringLiteral("case-numbers"))->text(), u8("E. 2023/1 · K. K-1 · 08.03.2024"));
    EXPECT_EQ(label(first, QStringLiteral("case-keyword"))->text(), u8("Anahtar sözcük: eczacı"));
    // Without a date its part disappears together with the separator, leaving no dangling dot.
    EXPECT_EQ(label(card(screen, 1), QStringLiteral("case-numbers"))->text(), u8("E. 2023/1 · K. K-2"));
    {
        ThemedLook look(1.0);
        saveScreenshot(&window, QStringLiteral("case_candidates_1000x720"));
    }
    {
        // The larger look needs a few turns of the event loop to lay the page out again before the
        // picture is taken.
        ThemedLook look(1.3);
        processEventsFor(20);
        saveScreenshot(&window, QStringLiteral("case_candidates_1.3x"));
    }

    // A screen opened later starts from the stored cache.
    shell->pop();
    auto* again = push(new CaseCandidatesScreen);
    EXPECT_EQ(again->candidates().size(), 2u);
    // Candidates survive in the cache, but the failure of a keyword belongs to the scan that met
    // it and is not restored.
    EXPECT_EQ(label(again, u8("case-error-reçete")), nullptr);
}

TEST_F(CaseCandidatesScreenTest, IgnoringHidesTheCardAndTheSwitchShowsItAgainWithoutNew)
{
    answers[u8("eczacı")] = screenJson(hits({hit("1", "1. Daire", "8.3.2024"), hit("2", "2. Daire", "7.3.2024")}));
    // The empty answer is needed: without an entry this word would get a 500 and add an error to
    // the screen.
    answers[u8("eczane")] = screenJson(hits({}));
    auto* screen = search(push(new CaseCandidatesScreen), u8("eczacı, eczane"));
    EXPECT_EQ(summary(screen), u8("2 karar · 2 yeni · son tarama 10.03.2024 09:30"));

    QTest::mouseClick(button(card(screen, 0), QStringLiteral("case-ignore-0")), Qt::LeftButton);
    processEventsFor(10);
    // Ignoring marks the candidate as seen but keeps it, so the total stays 2 while the new ones
    // fall to 1.
    EXPECT_EQ(summary(screen), u8("2 karar · 1 yeni · son tarama 10.03.2024 09:30"));
    EXPECT_EQ(CaseCandidateService::instance().newCount(), 1);
    // The cards are numbered afresh after the redraw, so the second decision now stands at
    // position 0.
    EXPECT_EQ(label(card(screen, 0), QStringLiteral("case-court"))->text(), u8("Danıştay 2. Daire"));
    EXPECT_EQ(card(screen, 1), nullptr);

    visible<QCheckBox>(screen, QStringLiteral("case-show-seen"))->click();
    processEventsFor(10);
    // With seen ones shown, the ignored decision returns to its old first place, but has neither
    // the badge nor an ignore button.
    QWidget* seenCard = card(screen, 0);
    EXPECT_EQ(label(seenCard, QStringLiteral("case-court"))->text(), u8("Danıştay 1. Daire"));
    EXPECT_EQ(label(seenCard, QStringLiteral("case-new")), nullptr);
    EXPECT_EQ(button(seenCard, QStringLiteral("case-ignore-0")), nullptr);
    EXPECT_NE(label(card(screen, 1), QStringLiteral("case-new")), nullptr);

    // All seen, seen ones hidden: the empty note.
    visible<QCheckBox>(screen, QStringLiteral("case-show-seen"))->click();
    processEventsFor(10);
    // The switch is off again, so card 0 is the 2. Daire decision, the last one still new.
    QTest::mouseClick(button(card(screen, 0), QStringLiteral("case-ignore-0")), Qt::LeftButton);
    processEventsFor(10);
    EXPECT_EQ(summary(screen), u8("2 karar · 0 yeni · son tarama 10.03.2024 09:30"));
    ASSERT_NE(label(screen, QStringLiteral("case-empty")), nullptr);
    EXPECT_EQ(label(screen, QStringLiteral("case-empty"))->text(), u8("Gösterilecek yeni aday yok."));
}

TEST_F(CaseCandidatesScreenTest, OpeningAndTransferringACandidate)
{
    answers[u8("eczacı")] = screenJson(hits({hit("77", "10. Daire", "5.3.2024")}));
    auto* screen = search(push(new CaseCandidatesScreen), u8("eczacı"));
    QTest::mouseClick(button(card(screen, 0), QStringLiteral("case-open-0")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The link holds the decision's id and the keyword that found it. Comparing the fully encoded
    // form checks that "ı" is sent as its UTF-8 bytes, %C4%B1.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              server.url(QStringLiteral("/getDokuman?id=77&arananKelime=eczac%C4%B1")));
    launcherAnswers = false;
    QTest::mouseClick(button(card(screen, 0), QStringLiteral("case-open-0")), Qt::LeftButton);
    EXPECT_EQ(snack(), u8("Bağlantı açılamadı."));
    QTest::mouseClick(button(screen, QStringLiteral("case-yargitay")), Qt::LeftButton);
    // The refused launch above was recorded too, so the last entry is compared rather than a fixed
    // index.
    EXPECT_EQ(opened.last().toString(), CourtSites::kDefaultCassationSearch);

    QTest::mouseClick(button(card(screen, 0), QStringLiteral("case-transfer-0")), Qt::LeftButton);
    processEventsFor(20);
    // The transfer pushes the form on top of the candidates screen; the cast gives null if another
    // page is there, and the assertion stops before the form is used.
    auto* form = qobject_cast<LegalCaseFormScreen*>(top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<AppBar*>()->title(), u8("Yeni Dava Kaydı"));
    EXPECT_EQ(form->record().title, u8("Danıştay 10. Daire, E. 2023/1, K. K-77"));
    EXPECT_EQ(form->record().court, u8("Danıştay 10. Daire"));
    EXPECT_EQ(form->record().decisionDate, QDate(2024, 3, 5));
    EXPECT_EQ(form->record().source,
              u8("Danıştay Karar Arama: ") + server.url(QStringLiteral("/getDokuman?id=77&arananKelime=eczac%C4%B1")));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("lc-type"))->currentText(),
              u8("İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)"));
    // A transferred decision is no longer new, and it was the only candidate, so the count is 0.
    EXPECT_EQ(CaseCandidateService::instance().newCount(), 0);
}

namespace {

class HomeCasesPanelTest : public CaseUiTest {
protected:
    // Writes the candidate cache straight into the settings box as JSON text, without a scan. Only
    // the ids "0", "1" and so on are set, so none is marked as seen.
    static void putCandidates(int unseen)
    {
        Record list = Record::array();
        for (int i = 0; i < unseen; ++i) {
            CaseCandidate c;
            c.id = QString::number(i);
            list.push_back(c.toMap());
        }
        BoxStore::box(kSettingsBox)->put("cases:cache", list.dump());
    }
    static QString text(QWidget* root, const char* name)
    {
        auto* l = root->findChild<QLabel*>(QString::fromUtf8(name));
        // An absent label gives an empty text, so a comparison fails instead of crashing the test.
        return l ? l->text() : QString();
    }
};

} // namespace

TEST_F(HomeCasesPanelTest, NoArchiveAndNoCandidatesTakesNoRoom)
{
    releaseAll();
    HomeCasesPanel empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isHidden());

    // Candidates alone are enough to make the panel appear, even though no case folder exists and
    // the total reads 0.
    putCandidates(2);
    auto* panel = new HomeCasesPanel({}, shell->currentPage());
    EXPECT_FALSE(panel->isEmpty());
    EXPECT_EQ(text(panel, "cases-total"), u8("0 karar"));
    EXPECT_EQ(text(panel, "cases-new"), u8("2 yeni aday karar (Danıştay)"));
    panel->show();
    QWidget* row = panel->findChild<QWidget*>(QStringLiteral("cases-new-row"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    processEventsFor(20);
    EXPECT_TRUE(qobject_cast<CaseCandidatesScreen*>(top()));
}

TEST_F(HomeCasesPanelTest, FoldersOfTheSixTypesAreCountedWithTheirUnrelatedNotes)
{
    putMenu(menu("h", "HUKUK"));
    putMenu(menu("e", "ECZACI DAVALARI", QStringLiteral("h")));
    // The odd spacing and lower case check that folder names are matched loosely, not letter by
    // letter.
    putMenu(menu("c", "  ceza   davaları ", QStringLiteral("e"), 0));
    putMenu(menu("x", "Diğer Davalar", QStringLiteral("e"), 1));
    putMenu(menu("d", "Disiplin ve Meslek Etiği", QStringLiteral("e"), 2));
    LegalCase unrelated;
    unrelated.court = u8("Asliye Ceza");
    unrelated.relevance = caseRelevanceLabel(CaseRelevance::unrelated);
    // Notes 0 and 1 hold a case marked unrelated, the other three plain text. All five count
    // towards the total, but only two as unrelated.
    for (int i = 0; i < 5; ++i)
        putItem(note(QStringLiteral("n%1").arg(i).toUtf8().constData(), "c", i,
                     i < 2 ? unrelated.toNoteText().toUtf8().constData() : "düz not"));
    // This note lies in "Diğer Davalar", which is not a counted type. The total must stay at 5
    // despite it.
    putItem(note("x1", "x"));
    releaseAll();

    const std::vector<CaseCategoryCount> counts = readCaseCategories();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].node.id, u8("c"));
    EXPECT_EQ(counts[0].total, 5);
    EXPECT_EQ(counts[0].unrelated, 2);
    // An empty folder of a counted type is still listed. It has to be "d", since "x" holds a note.
    EXPECT_EQ(counts[1].total, 0);

    std::optional<MenuNode> openedFolder;
    auto* panel = new HomeCasesPanel([&](const MenuNode& n) { openedFolder = n; }, shell->currentPage());
    // The panel is placed on the page without a layout here, so it gets its size by hand;
    // otherwise the row to be clicked might not be laid out properly.
    panel->resize(640, panel->sizeHint().height());
    panel->show();
    EXPECT_EQ(text(panel, "cases-total"), u8("5 karar"));
    EXPECT_EQ(text(panel, "cases-unrelated"), u8("2 kayıt otomatik taramadan geldi ve eczacılıkla ilgisiz görünüyor."));
    QWidget* row = panel->findChild<QWidget*>(QStringLiteral("cases-folder-0"));
    EXPECT_EQ(text(row, "cases-folder-unrelated"), u8("2 ilgisiz"));
    EXPECT_EQ(text(row, "cases-folder-total"), u8("5"));
    // Rows are numbered from 0, so two counted folders leave no row 2.
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("cases-folder-2")), nullptr);
    // No candidate cache was written in this test, hence no row for new decisions.
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("cases-new-row")), nullptr);
    {
        ThemedLook look(1.0);
        saveScreenshot(panel, QStringLiteral("home_cases_panel"));
    }
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(openedFolder);
    EXPECT_EQ(openedFolder->id, u8("c"));
}
