/*
 * These tests pin down how stored note text is parsed. parseNoteLinks turns each
 * [[bkz:label::ref]] into its trimmed label and reports where that label lies in the visible text,
 * while parseFieldNote splits a §§LAB§§ note into name and value pairs. Expected values are
 * compared whole, so order, offsets and blanks all count.
 */
#include "common/utf8_text.h"
#include "notes/note_links.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

NoteLink link(int start, int end, const char* label, const char* ref)
{
    return {start, end, QString::fromUtf8(label), QString::fromUtf8(ref)};
}

} // namespace

namespace rudo {
// Both printers stand in the namespace of their types because GoogleTest finds PrintTo by
// argument-dependent lookup.
void PrintTo(const NoteLink& l, std::ostream* os)
{
    *os << l.start << "-" << l.end << " «" << l.label.toStdString() << "» " << l.ref.toStdString();
}
void PrintTo(const NoteField& f, std::ostream* os)
{
    *os << "«" << f.name.toStdString() << "»=«" << f.value.toStdString() << "»";
}
} // namespace rudo

TEST(NoteLinks, LabelsReplaceLinksWithOffsetsInTheVisibleText)
{
    const ParsedNoteLinks p = parseNoteLinks(u8("Bkz. [[bkz:  Madde 5 ::i:abc-1]] ve [[bkz:Liste::m:42]]"));
    EXPECT_EQ(p.text, u8("Bkz. Madde 5 ve Liste"));
    ASSERT_EQ(p.links.size(), 2u);
    // "Bkz. " takes 5 units and the trimmed label 7, giving 5 to 12 with the end exclusive. " ve "
    // adds 4, so the next link starts at 16.
    EXPECT_EQ(p.links[0], link(5, 12, "Madde 5", "i:abc-1"));
    EXPECT_EQ(p.links[1], link(16, 21, "Liste", "m:42"));
    EXPECT_EQ(p.text.mid(p.links[1].start, p.links[1].end - p.links[1].start), u8("Liste"));
}

TEST(NoteLinks, ShapesThatAreNoLinksStayAsWritten)
{
    // In order: an unknown kind x, a blank inside the id, a single closing bracket, plain text, a
    // line break in the label, and empty input.
    for (const char* text : {"[[bkz:Etiket::x:1]]", "[[bkz:Etiket::i:a b]]", "[[bkz:Etiket::i:7]",
                             "Düz metin, bağlantısız", "[[bkz:Satır\nkırılır::i:7]]", ""}) {
        const ParsedNoteLinks p = parseNoteLinks(u8(text));
        EXPECT_EQ(p.text, u8(text)) << text;
        EXPECT_TRUE(p.links.empty()) << text;
    }
}

TEST(NoteLinks, TheShortestLabelSwallowsABrokenLinkBeforeAGoodOne)
{
    // "eski" has no ref, so its label runs on to the first "::" that a valid ref and "]]" follow,
    // taking the second opening with it.
    const ParsedNoteLinks p = parseNoteLinks(u8("[[bkz:eski]] ve [[bkz:yeni::i:9]]"));
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].label, u8("eski]] ve [[bkz:yeni"));
    EXPECT_EQ(p.links[0].ref, u8("i:9"));
    EXPECT_EQ(p.text, u8("eski]] ve [[bkz:yeni"));
}

TEST(NoteLinks, ABlankLabelGivesAZeroLengthLink)
{
    const ParsedNoteLinks p = parseNoteLinks(u8("a[[bkz:   ::m:1]]b"));
    EXPECT_EQ(p.text, u8("ab"));
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0], link(1, 1, "", "m:1"));
}

TEST(NoteLinks, OffsetsCountUtf16UnitsAcrossLines)
{
    // "𝔸" is two UTF-16 units; the second link's offset counts the first line.
    const ParsedNoteLinks p = parseNoteLinks(u8("𝔸 [[bkz:Ğ::i:1]]\nçok [[bkz:İlaç::m:x_y]]"));
    EXPECT_EQ(p.text, u8("𝔸 Ğ\nçok İlaç"));
    ASSERT_EQ(p.links.size(), 2u);
    // The first line fills units 0 to 3 and its line break is unit 4, so "çok " starts at 5 and
    // the second label at 9.
    EXPECT_EQ(p.links[0], link(3, 4, "Ğ", "i:1"));
    EXPECT_EQ(p.links[1], link(9, 13, "İlaç", "m:x_y"));
}

TEST(NoteLinks, OddStoredNotesNeverFail)
{
    const QString big(1 << 20, u'a');
    QString loneSurrogate = u8("x [[bkz:A::i:1]] ");
    // Half of a surrogate pair has no valid UTF-8 form, so it is appended as a raw UTF-16 unit. It
    // counts as one unit, which puts "B" at 6.
    loneSurrogate += QChar(0xD800);
    loneSurrogate += u8(" [[bkz:B::m:2]]");
    const QString unclosedLong = u8("[[bkz:") + big;
    const QString longLine = big + u8("[[bkz:Son::i:z]]");

    struct Case {
        QString name, text, visible;
        std::vector<NoteLink> links;
    };
    const std::vector<Case> cases = {
        {u8("unclosed"), u8("Bkz. [[bkz:yarım"), u8("Bkz. [[bkz:yarım"), {}},
        {u8("label with :: and brackets"),
         u8("[[bkz:a::b]] [c]::i:5]]"),
         u8("a::b]] [c]"),
         {link(0, 10, "a::b]] [c]", "i:5")}},
        {u8("1 MB unclosed line"), unclosedLong, unclosedLong, {}},
        {u8("1 MB line with a link"), longLine, big + u8("Son"), {link(1 << 20, (1 << 20) + 3, "Son", "i:z")}},
        {u8("lone surrogate"),
         loneSurrogate,
         u8("x A ") + QChar(0xD800) + u8(" B"),
         {link(2, 3, "A", "i:1"), link(6, 7, "B", "m:2")}},
    };
    for (const Case& c : cases) {
        const ParsedNoteLinks p = parseNoteLinks(c.text);
        // A plain comparison keeps megabyte strings out of the failure message.
        EXPECT_TRUE(p.text == c.visible) << c.name.toStdString();
        EXPECT_EQ(p.links, c.links) << c.name.toStdString();
    }
}

TEST(NoteLinks, ThePatternIsCompiledOnceAndValid)
{
    EXPECT_TRUE(noteLinkPattern().isValid());
    // Equal addresses show that both calls return the same object.
    EXPECT_EQ(&noteLinkPattern(), &noteLinkPattern());
}

TEST(FieldNotes, FieldsFollowTheFourRules)
{
    EXPECT_TRUE(parseFieldNote(u8("§§LAB§§")).empty());
    EXPECT_TRUE(parseFieldNote(u8("§§LAB§§\nbaşlıksız satır\n\n")).empty());

    // A name ends at the first bar, so "Ali|Veli" stays whole. The line without a bar continues
    // the value, keeping its leading blanks but losing the trailing ones; blank lines vanish.
    // "Yaş|" gives an empty value, and the repeated "Ad" stays a separate field.
    const std::vector<NoteField> fields = parseFieldNote(
        u8("§§LAB§§\nönce yok sayılır\n Ad | Ali|Veli \n\n   devamı  \t\n\nYaş|\nAd|İkinci\n   \n"));
    const std::vector<NoteField> expected = {
        {u8("Ad"), u8("Ali|Veli\n   devamı")},
        {u8("Yaş"), u8("")},
        {u8("Ad"), u8("İkinci")},
    };
    EXPECT_EQ(fields, expected);
}
