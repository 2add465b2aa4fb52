/*
 * Exercises three screens on stored data with a fixed clock: the versions of one note, the recent
 * changes across notes, and the registry of sources. A test writes its items and versions into the
 * boxes first, then lets show() build the screen inside an AppShell, and reads labels, chips,
 * cards and rows. A stored version holds the text that was replaced, so a change is that text
 * against the next newer version, or against the note's current text for the newest one. The
 * kLooks loops also picture the screens wide and narrow.
 */
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "core/tr_date.h"
#include "drugs/drug_boxes.h"
#include "drugs/paid_drug_repository.h"
#include "notes/ui/note_versions_screen.h"
#include "notes/ui/recent_changes_screen.h"
#include "notes/ui/source_registry_screen.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Version times and source ages below are fixed or counted from this moment, so day groups, ranges
// and the age limit do not depend on the real date.
const QDateTime kVersionsNow(QDate(2026, 10, 6), QTime(14, 30));

using test::applyTheme;

struct Look {
    double scale;
    QSize size;
    QString tag;
};
const Look kLooks[] = {{1.0, QSize(1000, 720), QStringLiteral("1000")},
                       {1.3, QSize(420, 720), QStringLiteral("narrow_13")}};

// The variants build on each other: 1 turns "6 ayda" into "3 ayda" and keeps the length, 2 also
// appends paragraph (3). Going from 1 to 2 is therefore a pure addition, which the expected
// character counts rely on.
QString sutText(int variant)
{
    QString t = QStringLiteral(
        "4.2.28.A - Kronik hepatit B tedavisi\n\n(1) Tedaviye başlama kriterleri: HBV DNA düzeyi ve karaciğer "
        "biyopsisi sonuçlarına göre uzman hekim raporu ile başlanır.\n(2) Tedavi süresince her 6 ayda bir HBV DNA "
        "düzeyi ölçülür ve rapor yenilenir.\n");
    if (variant >= 1)
        t.replace(QStringLiteral("her 6 ayda"), QStringLiteral("her 3 ayda"));
    if (variant >= 2)
        t += QStringLiteral("(3) Gastroenteroloji uzmanının düzenlediği sağlık kurulu raporu aranır.\n");
    return t;
}

class VersionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        for (const QString& name : {kMenuBox, kContentBox, kCodeListBox, kSettingsBox, kContentVersionsBox})
            BoxStore::openBox(name);
        TrClock::setNow(kVersionsNow);
        applyTheme(1.0);
    }
    void TearDown() override
    {
        // The shell and its page go first, while the boxes and services they may use are still
        // there. The theme and style sheet are application-wide and would otherwise carry over to
        // the next test.
        shell.reset();
        applyTheme(1.0);
        qApp->setStyleSheet(QString());
        ServiceRegistry::resetForTests();
        BoxStore::closeAll();
    }

    // Without a parent the node is a root. With published false the branch below it is hidden too,
    // which the recent-changes test checks.
    static void putMenu(const char* id, const char* title, const char* parent = nullptr, bool published = true)
    {
        MenuNode n;
        n.id = QString::fromUtf8(id);
        n.title = QString::fromUtf8(title);
        if (parent)
            n.parentId = QString::fromUtf8(parent);
        n.isPublished = published;
        BoxStore::box(kMenuBox)->put(n.id, n.toMap());
    }
    // A null source, date or status leaves that field at its default, and {} as text gives an item
    // without a note text. The returned item is the one just stored, so a test can pass it to a
    // screen.
    static ContentItem putItem(const char* id, const char* menu, const QString& title, std::optional<QString> text,
                               const char* source = nullptr, const char* date = nullptr, const char* status = nullptr)
    {
        ContentItem c;
        c.id = QString::fromUtf8(id);
        c.menuNodeId = QString::fromUtf8(menu);
        c.title = title;
        c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        c.noteText = std::move(text);
        if (source)
            c.source = QString::fromUtf8(source);
        if (date)
            c.sourceDate = QString::fromUtf8(date);
        if (status)
            c.reviewStatus = QString::fromUtf8(status);
        BoxStore::box(kContentBox)->put(c.id, c.toMap());
        return c;
    }
    // Versions of id, oldest first, as (time, replaced text).
    static void putVersions(const char* id, const std::vector<std::pair<QDateTime, QString>>& versions)
    {
        // An entry carries the time of the change, the packed text and, in n, the length of the
        // unpacked text in UTF-16 units.
        Record list = Record::array();
        for (const auto& [at, text] : versions)
            list.push_back({{"at", at.toString(Qt::ISODateWithMs).toStdString()},
                            {"gz", NoteVersions::pack(text).toStdString()},
                            {"n", text.size()}});
        BoxStore::box(kContentVersionsBox)->put(QString::fromUtf8(id), list);
    }

    template <typename Screen>
    Screen* show(Screen* screen, QSize size = QSize(1000, 720))
    {
        // Assigning a new shell destroys the one from an earlier call, so pointers obtained from
        // that call must not be used afterwards. The short run of the event loop gives layout and
        // posted work a chance to finish before the test reads the screen.
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(20);
        return screen;
    }

    std::unique_ptr<AppShell> shell;
};

QStringList chipTexts(const NoteVersionsScreen& s)
{
    QStringList out;
    for (QPushButton* chip : s.chips())
        out << chip->text();
    return out;
}

} // namespace

TEST_F(VersionScreensTest, VersionChipsNewestFirstCompareWithTheTextThatReplacedThem)
{
    putMenu("m", "SUT");
    const ContentItem item = putItem("hep", "m", QStringLiteral("Kronik hepatit B"), sutText(2));
    // Variant 0 was replaced by 1, and 1 by the current variant 2. So chip 0 (14:03) compares 1
    // with 2, and chip 1 (08:05) compares 0 with 1.
    putVersions("hep", {{QDateTime(QDate(2026, 9, 1), QTime(8, 5)), sutText(0)},
                        {QDateTime(QDate(2026, 10, 6), QTime(14, 3)), sutText(1)}});
    auto* s = show(new NoteVersionsScreen(item));
    EXPECT_EQ(s->findChild<AppBar*>()->title(), QStringLiteral("Değişiklikler"));
    EXPECT_EQ(chipTexts(*s), (QStringList{"06.10.2026 14:03", "01.09.2026 08:05"}));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("versionsIntro"))->text(),
              QStringLiteral("2 değişiklik kayıtlı. Seçilen değişiklikte eski metin ile yeni metin arasındaki fark "
                             "gösterilir."));
    EXPECT_TRUE(s->chips()[0]->isChecked());
    TextDiffView* newest = s->diffView();
    EXPECT_EQ(newest->before(), sutText(1));
    EXPECT_EQ(newest->after(), sutText(2)); // the note's current text
    // Variant 2 only adds text, so the removed count is 0 and the added count is the plain length
    // difference. The minus is U+2212, not a hyphen.
    EXPECT_EQ(
        newest->findChild<QLabel*>(QStringLiteral("diffSummary"))->text(),
        QStringLiteral("+%1 karakter eklendi · \u22120 karakter çıkarıldı").arg(sutText(2).size() - sutText(1).size()));
    for (const Look& look : kLooks) {
        applyTheme(look.scale);
        shell->resize(look.size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("note_versions_") + look.tag));
    }
    applyTheme(1.0);

    QTest::mouseClick(s->chips()[1], Qt::LeftButton);
    EXPECT_EQ(s->selectedIndex(), 1);
    EXPECT_TRUE(s->chips()[1]->isChecked());
    EXPECT_FALSE(s->chips()[0]->isChecked());
    ASSERT_NE(s->diffView(), nullptr);
    EXPECT_EQ(s->diffView()->before(), sutText(0)); // the oldest against the next newer version
    EXPECT_EQ(s->diffView()->after(), sutText(1));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("note_versions_oldest")));
    // Comparing the pointer shows that a click on the selected chip leaves the existing view in
    // place instead of building another.
    const TextDiffView* oldest = s->diffView();
    QTest::mouseClick(s->chips()[1], Qt::LeftButton); // the selected chip stays selected
    EXPECT_TRUE(s->chips()[1]->isChecked());
    EXPECT_EQ(s->diffView(), oldest);
}

TEST_F(VersionScreensTest, AFailingDiffLeavesTheChipsUsableAndNoVersionsShowTheEmptyText)
{
    putMenu("m", "SUT");
    const ContentItem item = putItem("hep", "m", QStringLiteral("Kronik hepatit B"), sutText(2));
    putVersions("hep", {{kVersionsNow.addDays(-3), sutText(0)}, {kVersionsNow.addDays(-1), sutText(1)}});
    // Shared, because the function object is copied into the screen: a bool captured by value
    // would not see the change made below.
    auto fails = std::make_shared<bool>(true);
    TextDiffView::DiffFunction diff = [fails](QString a, QString b) {
        if (*fails)
            throw std::runtime_error("bellek yetmedi");
        return computeDiff(std::move(a), std::move(b));
    };
    auto* s = show(new NoteVersionsScreen(item, diff));
    // The newest version is selected on opening, so its diff throws at once. The exception has to
    // end as a failed state inside the view and not reach the test.
    ASSERT_TRUE(s->diffView()->hasFailed());
    EXPECT_TRUE(s->diffView()->findChild<QLabel*>(QStringLiteral("diffFailed"))->isVisible());
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("note_versions_failed")));
    *fails = false;
    // Another chip runs the function again, now with success, so one failure must not stick.
    QTest::mouseClick(s->chips()[1], Qt::LeftButton);
    EXPECT_FALSE(s->diffView()->hasFailed());
    EXPECT_NE(s->diffView()->findChild<QLabel*>(QStringLiteral("diffSummary")), nullptr);

    const ContentItem plain = putItem("yok", "m", QStringLiteral("Sürümsüz"), QStringLiteral("metin"));
    auto* empty = show(new NoteVersionsScreen(plain));
    EXPECT_TRUE(empty->chips().isEmpty());
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("versionsEmpty"))->text(),
              QStringLiteral("Bu not için kayıtlı bir değişiklik yok."));
}

TEST_F(VersionScreensTest, RecentChangesListByDayWithRangesAndOpenTheVersions)
{
    putMenu("sut", "SUT");
    putMenu("b4", "Bölüm 4", "sut");
    putMenu("gizli", "Taslaklar", nullptr, false);
    // This node is published itself, but its parent is not, so the note below it must stay out of
    // the list although it has the latest change.
    putMenu("alt", "Alt", "gizli");
    putItem("hep", "b4", QStringLiteral("4.2.28.A - Kronik hepatit B tedavisi ve uzun bir başlığın kesilişi"),
            sutText(2));
    putItem("esit", "b4", QStringLiteral("4.2.1 - Eşit uzunluk"), QString(250, QLatin1Char('e')));
    putItem("taslak", "alt", QStringLiteral("Yayımlanmamış"), QStringLiteral("x"));
    // The newer version is variant 1 twice over, longer than the current variant 2, so this change
    // is a net loss of characters. The version from 40 days ago falls outside the default 7 days
    // and is left for the "Tümü" check.
    putVersions("hep",
                {{kVersionsNow.addDays(-40), sutText(0)}, {kVersionsNow.addSecs(-3600), sutText(1) + sutText(1)}});
    // Two minutes apart but on either side of midnight, so they belong to two days. Both texts and
    // the current one have 250 characters, which gives a difference of 0.
    putVersions("esit", {{QDateTime(QDate(2026, 10, 5), QTime(23, 59)), QString(250, QLatin1Char('f'))},
                         {QDateTime(QDate(2026, 10, 6), QTime(0, 1)), QString(250, QLatin1Char('g'))}});
    putVersions("taslak", {{kVersionsNow.addSecs(-60), QString(300, QLatin1Char('t'))}});

    auto* s = show(new RecentChangesScreen);
    EXPECT_EQ(s->findChild<AppBar*>()->title(), QStringLiteral("Ne Değişti"));
    QStringList ranges;
    for (int i = 0; i < s->rangeBox()->count(); ++i)
        ranges << s->rangeBox()->itemText(i);
    EXPECT_EQ(ranges, (QStringList{"Son 7 gün", "Son 30 gün", "Son 90 gün", "Tümü"}));
    EXPECT_EQ(s->rangeBox()->currentText(), QStringLiteral("Son 7 gün"));
    QComboBox filled; // the drop-down look of the forms
    styleFilledComboBox(&filled);
    EXPECT_EQ(s->rangeBox()->styleSheet(), filled.styleSheet());
    // Counted are hep at 13:30 and esit at 00:01 on 6 October, and esit at 23:59 on the 5th.
    EXPECT_EQ(s->summaryText(), QStringLiteral("3 değişiklik · 2 gün"));
    ASSERT_EQ(s->days().size(), 2u);
    const NoteChange& equal = s->days()[0].changes[1];
    EXPECT_EQ(equal.item.id, QStringLiteral("esit"));
    // No difference is shown as an addition, with the plus sign and the add icon.
    EXPECT_EQ(RecentChangesScreen::changeLine(equal), QStringLiteral("00:01 · +0 karakter"));
    EXPECT_EQ(RecentChangesScreen::changeIcon(equal), QStringLiteral("add_circle"));
    const NoteChange& shorter = s->days()[0].changes[0];
    EXPECT_EQ(shorter.breadcrumb, QStringLiteral("SUT › Bölüm 4"));
    // 14:30 less 3600 seconds is 13:30; the loss is two copies of variant 1 less the current
    // variant 2.
    EXPECT_EQ(RecentChangesScreen::changeLine(shorter),
              QStringLiteral("13:30 · \u2212%1 karakter").arg(2 * sutText(1).size() - sutText(2).size()));
    EXPECT_EQ(RecentChangesScreen::changeIcon(shorter), QStringLiteral("remove_circle"));
    EXPECT_EQ(s->list()->model()->rowCount(), 5); // two headings, three cards
    EXPECT_EQ(s->list()->model()->index(0, 0).data().toString(), QStringLiteral("6 Ekim 2026"));
    for (const Look& look : kLooks) {
        applyTheme(look.scale);
        shell->resize(look.size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("recent_changes_") + look.tag));
    }
    applyTheme(1.0);

    // A range of 0 days means no limit. The hep version from 27 August joins in, making 4 changes
    // on 3 days.
    s->rangeBox()->setCurrentIndex(3); // "Tümü"
    EXPECT_EQ(s->rangeDays(), 0);
    EXPECT_EQ(s->summaryText(), QStringLiteral("4 değişiklik · 3 gün"));

    // A heading does nothing; a card opens the note's versions.
    s->openRow(0);
    EXPECT_EQ(shell->depth(), 1);
    // Row 0 is the heading for 6 October, so row 1 is that day's newest change, the one of hep.
    // visualRect() gives viewport coordinates, hence the click goes to the viewport.
    const QRect card = s->list()->visualRect(s->list()->model()->index(1, 0));
    QTest::mouseClick(s->list()->viewport(), Qt::LeftButton, {}, card.center());
    ASSERT_EQ(shell->depth(), 2);
    auto* versions = qobject_cast<NoteVersionsScreen*>(shell->currentPage());
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->item().id, QStringLiteral("hep"));
}

// With no versions stored, the list is hidden and a label explains what would appear in its place.
TEST_F(VersionScreensTest, RecentChangesWithoutVersionsShowTheEmptyText)
{
    auto* s = show(new RecentChangesScreen);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("changesSummary"))->text(),
              QStringLiteral("Bu aralıkta değişiklik yok"));
    QLabel* empty = s->findChild<QLabel*>(QStringLiteral("changesEmpty"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(empty->text().startsWith(QStringLiteral("Henüz kayıtlı bir içerik değişikliği yok.\n\n")));
    EXPECT_TRUE(empty->text().contains(QStringLiteral("burada \"neyin değiştiği\" listelenir.")));
    EXPECT_FALSE(s->list()->isVisible());
    for (const Look& look : kLooks) {
        applyTheme(look.scale);
        shell->resize(look.size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("recent_changes_empty_") + look.tag));
    }
}

TEST_F(VersionScreensTest, SourceRegistryShowsFlagsStatesAndTheDrugListSources)
{
    // The two sides of the age limit: a source dated 548 days ago is still current, one dated 549
    // days ago is stale.
    const QString fresh = kVersionsNow.date().addDays(-548).toString(Qt::ISODate);
    const QString old = kVersionsNow.date().addDays(-549).toString(Qt::ISODate);
    putItem("a1", "m", QStringLiteral("A1"), {}, "SGK SUT 2024", fresh.toUtf8().constData(), "resmi");
    putItem("a2", "m", QStringLiteral("A2"), {}, "SGK SUT 2024", "Mart 2024", "resmi");
    // The spaces around the name are ignored, so this item joins the other two under one source.
    putItem("a3", "m", QStringLiteral("A3"), {}, "  SGK SUT 2024 ", nullptr, "derleme");
    // "Resmi" differs from the known "resmi" by its capital, so it has no label, just like
    // "taslak" and the missing state below. The three are not merged: each is expected as its own
    // "durum yok: 1".
    putItem("b1", "m", QStringLiteral("B1"), {}, "Eski genelge", old.toUtf8().constData(), "Resmi");
    putItem("b2", "m", QStringLiteral("B2"), {}, "Eski genelge", nullptr, "taslak");
    putItem("b3", "m", QStringLiteral("B3"), {}, "Eski genelge", nullptr, nullptr);
    // "Mart 2024" does not count as a readable date, so this source, which has no other item, is
    // undated.
    putItem("c1", "m", QStringLiteral("C1"), {}, "Kitap notu", "Mart 2024", "dogrulanmadi");
    putItem("d1", "m", QStringLiteral("D1"), {}, "   ", "2026-01-01", "resmi"); // no source
    BoxStore::openBox(kPaidDrugsBox);
    // The meta record is written before load(), so the repository can pick up the build date and
    // both sources before the screen is built. The second source has no info and still gets its
    // own entry.
    BoxStore::openBox(kPaidDrugMetaBox)
        ->put(QStringLiteral("meta"),
              Record::parse(R"({"builtAt": "2026-09-30", "sources": [{"name": "SGK EK-4/A", "info": "Ödeme listesi"},
                               {"name": "TİTCK"}]})"));
    PaidDrugRepository::instance().load();

    auto* s = show(new SourceRegistryScreen);
    EXPECT_EQ(s->findChild<AppBar*>()->title(), QStringLiteral("Kaynak Kayıt Defteri"));
    // Kitap notu is undated and Eski genelge is stale; the blank source of d1 adds no fourth
    // entry.
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("registrySummary"))->text(),
              QStringLiteral("3 kaynak · 2 tanesi eski ya da tarihsiz"));
    const QList<QFrame*> cards = s->findChildren<QFrame*>(QStringLiteral("sourceCard"));
    ASSERT_EQ(cards.size(), 3);
    const auto cardText = [&](int i, const char* name) {
        QStringList out;
        for (QLabel* l : cards[i]->findChildren<QLabel*>(QString::fromUtf8(name)))
            out << l->text();
        return out;
    };
    // Undated first, then stale, then the rest.
    EXPECT_EQ(cardText(0, "sourceName"), QStringList{"Kitap notu"});
    EXPECT_EQ(cardText(0, "sourceFlag"), QStringList{"TARİHSİZ"});
    EXPECT_EQ(cardText(0, "sourceLine"), QStringList{"1 içerik · kaynak tarihi: tarih yok"});
    EXPECT_EQ(cardText(0, "sourceStatus"), QStringList{"doğrulanmadı: 1"});
    EXPECT_EQ(cardText(1, "sourceName"), QStringList{"Eski genelge"});
    EXPECT_EQ(cardText(1, "sourceFlag"), QStringList{"ESKİ"});
    // Only b1 is dated, and its date stands for all three items of the source.
    EXPECT_EQ(cardText(1, "sourceLine"), QStringList{QStringLiteral("3 içerik · kaynak tarihi: ")
                                                     + kVersionsNow.date().addDays(-549).toString("dd.MM.yyyy")});
    // Two unknown states (a capitalised one and an empty one) are two "durum yok" entries.
    EXPECT_EQ(cardText(1, "sourceStatus"), (QStringList{"durum yok: 1", "durum yok: 1", "durum yok: 1"}));
    EXPECT_EQ(cardText(2, "sourceName"), QStringList{"SGK SUT 2024"});
    EXPECT_TRUE(cardText(2, "sourceFlag").isEmpty()); // 548 days: not stale, dated despite an undated item
    EXPECT_EQ(cardText(2, "sourceStatus"), (QStringList{"resmi: 2", "derleme: 1"}));
    ASSERT_NE(s->findChild<QLabel*>(QStringLiteral("drugSourcesHeading")), nullptr);
    EXPECT_EQ(s->findChildren<QWidget*>(QStringLiteral("drugSource")).size(), 2);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("drugListBuiltAt"))->text(),
              QStringLiteral("Liste hazırlanma tarihi: 2026-09-30"));
    for (const Look& look : kLooks) {
        applyTheme(look.scale);
        shell->resize(look.size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("source_registry_") + look.tag));
    }
}

TEST_F(VersionScreensTest, SourceRegistryWithoutSourcesOrDrugList)
{
    // The item names no source and this test stores no drug list, so there are neither source
    // cards nor a drug section.
    putItem("a1", "m", QStringLiteral("A1"), QStringLiteral("metin"));
    auto* s = show(new SourceRegistryScreen);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("registrySummary"))->text(),
              QStringLiteral("0 kaynak · 0 tanesi eski ya da tarihsiz"));
    EXPECT_TRUE(s->findChildren<QFrame*>(QStringLiteral("sourceCard")).isEmpty());
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("drugSourcesHeading")), nullptr);
    EXPECT_TRUE(SourceRegistryScreen::statusLabel(QStringLiteral("(belirtilmemiş)")) == QStringLiteral("durum yok"));
}
