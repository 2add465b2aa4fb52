/*
 * Checks the path of a note link from mark-up to opened page. parseNoteLinks turns a line into
 * plain text plus link ranges, applyNoteLinks cuts the styled spans at the link borders and gives
 * each piece a colour and an anchor, and NoteLinkTaps turns that anchor back into a ref when it is
 * tapped. The later tests put the spans into a real document and view to find the anchor under a
 * point. The last ones run openNoteLink with and without hooks and read its outcome from the snack
 * bar.
 */
#include "common/utf8_text.h"
#include "notes/ui/note_link_opener.h"
#include "notes/ui/note_link_spans.h"

#include "common/shell_window.h"
#include "common/test_support.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::runTask;

namespace {

const NoteLinkColours kColours{QColor(0x12, 0x34, 0x56), QColor(0x99, 0x99, 0x99)};

QTextCharFormat bold()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// A line's links as the note viewer draws them: keys of line index and start.
class LinkLine : public ::testing::Test {
protected:
    // The key is made of line and link start, so it stays the same however many pieces the link is
    // cut into. An empty resolves function means that no link is checked, and links are then drawn
    // as found.
    std::vector<NoteSpan> draw(int lineIndex, const std::vector<NoteSpan>& spans, const std::vector<NoteLink>& links,
                               std::function<bool(const NoteLink&)> resolves = {})
    {
        return applyNoteLinks(spans, links, resolves, kColours, [this, lineIndex](const NoteLink& l) {
            return taps.of(QStringLiteral("%1:%2").arg(lineIndex).arg(l.start), l.ref);
        });
    }
    QStringList texts(const std::vector<NoteSpan>& spans)
    {
        QStringList out;
        for (const NoteSpan& s : spans)
            out << s.text;
        return out;
    }

    QStringList opened;
    // Tapped refs are appended in order, so a test can compare both which links opened and how
    // often. Each test gets a new fixture and so starts with no keys.
    NoteLinkTaps taps{[this](const QString& ref) { opened << ref; }};
};

} // namespace

TEST_F(LinkLine, ALinkAcrossTheBoldHeadIsCutIntoPiecesThatOpenTheSameRef)
{
    const ParsedNoteLinks p = parseNoteLinks(u8("Geçici Madde 3/[[bkz:A bendi::i:7]]"));
    ASSERT_EQ(p.text, u8("Geçici Madde 3/A bendi"));
    // The bold head is 16 characters long while the link starts at 15, so the style border falls
    // inside the link, right after its "A". The result must be cut at 15 and at 16, with the
    // boldness of each side kept.
    const std::vector<NoteSpan> out = draw(0, {{p.text.left(16), bold()}, {p.text.mid(16), QTextCharFormat()}},
                                           p.links);

    EXPECT_EQ(texts(out), (QStringList{u8("Geçici Madde 3/"), u8("A"), u8(" bendi")}));
    EXPECT_EQ(out[0].format.fontWeight(), QFont::Bold);
    EXPECT_FALSE(out[0].format.isAnchor());
    EXPECT_EQ(out[1].format.fontWeight(), QFont::Bold);
    EXPECT_NE(out[2].format.fontWeight(), QFont::Bold);
    for (const NoteSpan* piece : {&out[1], &out[2]}) {
        EXPECT_EQ(piece->format.anchorHref(), QStringLiteral("tap:0:15"));
        EXPECT_EQ(piece->format.foreground().color(), kColours.link);
        EXPECT_TRUE(piece->format.fontUnderline());
        EXPECT_EQ(piece->format.underlineColor(), kColours.link);
        EXPECT_EQ(piece->format.intProperty(kNoteLinkCursorProperty), int(Qt::PointingHandCursor));
        EXPECT_TRUE(piece->format.toolTip().isEmpty());
        EXPECT_TRUE(taps.tapAnchor(piece->format.anchorHref()));
    }
    EXPECT_EQ(opened, (QStringList{u8("i:7"), u8("i:7")}));
    // Two pieces were tapped but one handler is stored, since both pieces carry the key "0:15".
    EXPECT_EQ(taps.size(), 1);
}

TEST_F(LinkLine, AMissingTargetIsGreyWithoutUnderlineButStillTappable)
{
    const ParsedNoteLinks p = parseNoteLinks(u8("Geçici Madde 3/[[bkz:A bendi::i:7]]"));
    int asked = 0;
    const std::vector<NoteSpan> out = draw(0, {{p.text, bold()}}, p.links, [&asked](const NoteLink&) {
        ++asked;
        return false;
    });
    ASSERT_EQ(texts(out), (QStringList{u8("Geçici Madde 3/"), u8("A bendi")}));
    // The resolver is asked once for the link, and its answer settles colour, underline and
    // tooltip together. The bold weight of the span beneath must survive that.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(out[1].format.foreground().color(), kColours.missing);
    EXPECT_FALSE(out[1].format.fontUnderline());
    EXPECT_EQ(out[1].format.toolTip(), u8("A bendi (bulunamadı)"));
    EXPECT_EQ(out[1].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(taps.tapAnchor(out[1].format.anchorHref()));
    EXPECT_EQ(opened, QStringList{u8("i:7")});
}

TEST_F(LinkLine, EachOccurrenceGetsItsOwnHandlerUntilCleared)
{
    const ParsedNoteLinks p = parseNoteLinks(u8("[[bkz:Bir::i:1]], [[bkz:İki::m:2]] ve [[bkz:Yine bir::i:1]]"));
    const std::vector<NoteSpan> out = draw(4, {{p.text, {}}}, p.links);
    // The links start at 0, 5 and 12 of "Bir, İki ve Yine bir", which gives the keys 4:0, 4:5 and
    // 4:12. The first and last share the ref i:1 and still need different anchors.
    ASSERT_EQ(texts(out), (QStringList{u8("Bir"), u8(", "), u8("İki"), u8(" ve "), u8("Yine bir")}));
    EXPECT_EQ(taps.size(), 3);
    EXPECT_NE(out[0].format.anchorHref(), out[4].format.anchorHref());
    for (int i : {0, 2, 4})
        EXPECT_TRUE(taps.tapAnchor(out[i].format.anchorHref()));
    EXPECT_EQ(opened, (QStringList{u8("i:1"), u8("m:2"), u8("i:1")}));

    // A key keeps its first ref; foreign anchors open nothing.
    EXPECT_EQ(taps.of(QStringLiteral("4:0"), QStringLiteral("i:99"))->ref(), QStringLiteral("i:1"));
    EXPECT_FALSE(taps.tapAnchor(QStringLiteral("https://ornek.org")));
    // This one has the right prefix, but no handler was registered under 9:9.
    EXPECT_FALSE(taps.tapAnchor(QStringLiteral("tap:9:9")));

    taps.clear();
    EXPECT_EQ(taps.size(), 0);
    // The spans drawn earlier still hold their anchors after the clear, so a stale anchor has to
    // be refused rather than open its old ref.
    EXPECT_FALSE(taps.tapAnchor(out[0].format.anchorHref()));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(LinkLine, WithoutLinksOrHandlersNothingBecomesAnAnchor)
{
    const std::vector<NoteSpan> spans = {{u8("düz"), bold()}, {u8(" metin"), {}}};
    const std::vector<NoteSpan> same = draw(0, spans, {});
    EXPECT_EQ(texts(same), texts(spans));

    // A blank label draws nothing; without a handler a link is coloured only.
    const ParsedNoteLinks p = parseNoteLinks(u8("a[[bkz:  ::i:1]]b [[bkz:c::i:2]]"));
    // The blank link adds no characters, so "a" and "b " close up into one span and the next link
    // starts at 3. The empty last argument is the missing handler.
    const std::vector<NoteSpan> out = applyNoteLinks({{p.text, {}}}, p.links, {}, kColours, {});
    ASSERT_EQ(texts(out), (QStringList{u8("ab "), u8("c")}));
    EXPECT_FALSE(out[1].format.isAnchor());
    EXPECT_FALSE(out[1].format.hasProperty(kNoteLinkCursorProperty));
    EXPECT_EQ(out[1].format.foreground().color(), kColours.link);
}

TEST_F(LinkLine, NoteTextReachesTheDocumentAsPlainCharacters)
{
    const QString line = u8("<b>kalın</b> <img src=\"x.png\"> &amp; [[bkz:<a href=\"file:///etc\">Madde 5</a>::i:5]]");
    const ParsedNoteLinks p = parseNoteLinks(line);
    ASSERT_EQ(p.links.size(), 1u);

    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The spans are inserted as text with formats. If they went through an HTML path instead, the
    // tags would vanish from toPlainText and the image would become an object.
    insertNoteSpans(cursor, draw(0, {{p.text, {}}}, p.links));
    EXPECT_EQ(doc.toPlainText(), u8("<b>kalın</b> <img src=\"x.png\"> &amp; <a href=\"file:///etc\">Madde 5</a>"));
    QStringList anchors;
    for (QTextBlock::iterator it = doc.begin().begin(); !it.atEnd(); ++it) {
        EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
        if (it.fragment().charFormat().isAnchor())
            anchors << it.fragment().charFormat().anchorHref();
    }
    // The link starts after 37 literal characters, the tags and "&amp;" counted as written. The
    // href inside its label must not show up as a second anchor.
    EXPECT_EQ(anchors, QStringList{QStringLiteral("tap:0:37")});
}

TEST_F(LinkLine, AViewerResolvesAClickThroughTheAnchorUnderThePointer)
{
    const NoteLinkColours theme = noteLinkColoursOfTheme();
    EXPECT_EQ(theme.link, AppTheme::current().scheme.primary);
    EXPECT_EQ(theme.missing, AppTheme::current().scheme.outline);

    QTextBrowser view;
    // A QTextBrowser would otherwise try to load a clicked anchor itself, and "tap:" anchors are
    // keys rather than addresses.
    view.setOpenLinks(false);
    view.setOpenExternalLinks(false);
    view.resize(560, 150);
    view.document()->setDocumentMargin(16);
    QTextCursor cursor(view.document());
    const QStringList lines = {u8("MADDE 5- Kapsam [[bkz:Ek-1 listesi::i:ek1]] ve [[bkz:eski genelge::i:yok]]"),
                               u8("<b>kalın</b> <img src=\"x.png\"> olduğu gibi görünür."),
                               u8("Bkz. [[bkz:  Madde 5 ::i:abc-1]] ve [[bkz:Liste::m:42]]")};
    for (int i = 0; i < lines.size(); ++i) {
        const ParsedNoteLinks p = parseNoteLinks(lines[i]);
        const qsizetype head = p.text.startsWith(u8("MADDE 5")) ? 7 : 0;
        std::vector<NoteSpan> spans;
        if (head)
            spans.push_back({p.text.left(head), bold()});
        spans.push_back({p.text.mid(head), {}});
        // A new document already has one empty block, so a block is added from the second line on.
        // That keeps block numbers equal to line indexes.
        if (i)
            cursor.insertBlock();
        insertNoteSpans(cursor, applyNoteLinks(
                                    spans, p.links, [](const NoteLink& l) { return l.ref != u8("i:yok"); }, theme,
                                    [this, i](const NoteLink& l) {
                                        return taps.of(QStringLiteral("%1:%2").arg(i).arg(l.start), l.ref);
                                    }));
    }
    view.show();
    ASSERT_TRUE(test::saveScreenshot(&view, QStringLiteral("note_link_spans")));

    // The middle of "Liste" on the third line.
    QTextCursor at(view.document()->findBlockByNumber(2));
    // "Bkz. Madde 5 ve " takes 16 characters, because the blanks around the first label are
    // trimmed. "Liste" therefore covers 16 to 21, and 18 lies inside it.
    at.setPosition(at.position() + 18);
    const QPoint point = view.cursorRect(at).center();
    const QString anchor = view.anchorAt(point);
    EXPECT_EQ(anchor, QStringLiteral("tap:2:16"));
    EXPECT_TRUE(taps.tapAnchor(anchor));
    EXPECT_EQ(opened, QStringList{u8("m:42")});
}

namespace {

// A window holding the navigation stack, for the snack bar.
class NoteLinkOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page has to sit inside a shell, because openNoteLink is given just a widget and must
        // find the snack bar from there.
        shell = window.addShell(QSize(600, 400));
        page = new QWidget;
        shell->setRoot(page);
        window.show();
    }
    QString snack() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    QWidget* page = nullptr;
};

// The task comes from this small coroutine, so the hook below can stay a plain lambda that records
// the ref and returns.
QCoro::Task<bool> answer(bool opened) { co_return opened; }

} // namespace

TEST_F(NoteLinkOpenerTest, WithoutHooksLinksExistButOpenNothing)
{
    EXPECT_TRUE(noteLinkExists(QStringLiteral("i:herhangi")));
    runTask(openNoteLink(page, QStringLiteral("i:herhangi")));
    EXPECT_EQ(snack(), u8("Bu içerik bulunamadı."));
    // Without a snack bar nothing is shown and nothing fails.
    QWidget alone;
    // Nothing is compared here; the test passes if the task finishes for a widget that has no
    // shell around it.
    runTask(openNoteLink(&alone, QStringLiteral("i:herhangi")));
}

TEST_F(NoteLinkOpenerTest, TheHooksDecide)
{
    QStringList asked;
    setNoteLinkHandlers([](const QString& ref) { return ref == QStringLiteral("i:var"); },
                        [&asked](QWidget* context, QString ref) {
                            asked << ref;
                            EXPECT_NE(context, nullptr);
                            return answer(ref == QStringLiteral("i:var"));
                        });
    EXPECT_TRUE(noteLinkExists(QStringLiteral("i:var")));
    EXPECT_FALSE(noteLinkExists(QStringLiteral("i:yok")));

    // The link that opens goes first, so the empty snack bar cannot be confused with a message
    // left by the failing one.
    runTask(openNoteLink(page, QStringLiteral("i:var")));
    EXPECT_EQ(snack(), QString());
    runTask(openNoteLink(page, QStringLiteral("i:yok")));
    EXPECT_EQ(snack(), u8("Bu içerik bulunamadı."));
    EXPECT_EQ(asked, (QStringList{u8("i:var"), u8("i:yok")}));
}
