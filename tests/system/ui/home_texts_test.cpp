// The texts behind the home screen: the release notes and the work list.
#include "system/release_notes.h"
#include "system/ui/work_list_strip.h"
#include "system/work_list.h"

#include "common/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

using namespace rudo;

TEST(ReleaseNotesTest, TwoHundredThirtyFourLinesNewestFirst)
{
    const QStringList& lines = releaseNotes();
    // An ASSERT, because first() and last() below need a list that is not empty. The fixed count
    // also means that adding a release note requires changing this test.
    ASSERT_EQ(lines.size(), 234);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("DİLEKÇE ŞABLONLARI:")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("PDF")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.trimmed().isEmpty());
    EXPECT_EQ(versionDialogTitle(), QStringLiteral("Sürüm 1.50.0  ·  6 Ekim 2026"));
}

TEST(WorkListTest, ReadsTheUntickedItemsOfTheOpenSection)
{
    // The sample holds the cases the parser must skip: an item before the open section, a ticked
    // item, plain prose, and an item after the next "##" heading. Trailing spaces and the note in
    // brackets after the heading must do no harm.
    const QString text = QStringLiteral("# Başlık\n"
                                        "- [ ] önce gelen madde sayılmaz\n"
                                        "## BİTENLER\n"
                                        "## AÇIK İŞLER (güncel)   \n"
                                        "- [ ] başlıksız madde  \n"
                                        "- [x] bitmiş madde\n"
                                        "düz yazı\n"
                                        "### Ekran\n"
                                        "- [ ] KARAR: **A** mı B mi\n"
                                        "- [ ] iki **kalın** parça **burada\n"
                                        "### Boş bölüm\n"
                                        "- [x] yalnız bitmiş\n"
                                        "### Yedek\n"
                                        "- [ ] yedek maddesi\n"
                                        "## SONRAKİ\n"
                                        "- [ ] okunmaz\n");
    const WorkList list = parseWorkList(text);
    // "Boş bölüm" has only a ticked item and therefore gives no section. Items placed before the
    // first "###" go under the general title "Açık işler".
    ASSERT_EQ(list.sections.size(), 3u);
    EXPECT_EQ(list.sections[0].title, QStringLiteral("Açık işler"));
    EXPECT_EQ(list.sections[0].items[0].text, QStringLiteral("başlıksız madde"));
    EXPECT_EQ(list.sections[1].title, QStringLiteral("Ekran"));
    EXPECT_EQ(list.sections[2].title, QStringLiteral("Yedek"));
    // One item without a heading, two under "Ekran" and one under "Yedek" make 4. The ticked ones
    // do not count.
    EXPECT_EQ(list.open(), 4);
    EXPECT_EQ(list.decisions(), 1);
    const WorkItem& decision = list.sections[1].items[0];
    EXPECT_TRUE(decision.isDecision());
    // The text is split at each "**", so pieces at odd indexes are the bold ones: "A" is index 1.
    // The clipboard text joins the pieces without the marks.
    EXPECT_EQ(decision.pieces(), (QStringList{"KARAR: ", "A", " mı B mi"}));
    EXPECT_EQ(workItemsClipboardText({decision}), QStringLiteral("• KARAR: A mı B mi"));
    // An odd number of marks: the text after the last one is an odd piece (bold).
    EXPECT_EQ(list.sections[1].items[1].pieces().size(), 4);
    // Without the open-work heading the result is empty, even though the text has an unticked
    // item.
    EXPECT_TRUE(parseWorkList(QStringLiteral("## BAŞKA\n- [ ] madde\n")).sections.empty());
}

TEST(WorkListTest, TheStripSelectsByPlainTextAndCopiesInListOrder)
{
    WorkListStrip strip;
    EXPECT_EQ(strip.height(), 0);
    strip.setList(
        parseWorkList(QStringLiteral("## AÇIK İŞLER\n- [ ] **aynı**\n### İkinci\n- [ ] aynı\n- [ ] öteki\n")));
    // Selection goes by the text without bold marks. One toggle therefore selects both "**aynı**"
    // and "aynı": the selection and the message count 1, while the clipboard receives two lines.
    strip.toggle(WorkItem{QStringLiteral("aynı")});
    EXPECT_EQ(strip.selection().size(), 1);
    EXPECT_EQ(strip.copySelected(), QStringLiteral("1 madde kopyalandı."));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("• aynı\n• aynı"));
    // With the marks removed this is the same text as before, so the second toggle clears the
    // selection instead of adding to it.
    strip.toggle(WorkItem{QStringLiteral("**aynı**")});
    EXPECT_TRUE(strip.selection().isEmpty());
    strip.selectAll();
    // Three items are listed but two share their plain text, which leaves two distinct entries.
    EXPECT_EQ(strip.selection().size(), 2);
    EXPECT_EQ(strip.copyItem(WorkItem{QStringLiteral("öteki")}), QStringLiteral("Madde kopyalandı."));
    strip.setExpanded(true);
    strip.clearSelection();
    EXPECT_TRUE(strip.selection().isEmpty());
}
