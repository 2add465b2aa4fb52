/*
 * Checks how a long note's lines become outline entries with a line index, a title and a level,
 * and when a note has no outline. The cases fill a note with plain body lines, put special lines
 * at chosen indices and compare the whole outline, so a missing and an extra entry both fail.
 * Numbered clauses stand in when fewer than two headings are found.
 */
#include "common/utf8_text.h"
#include "notes/note_outline.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Body lines that are no heading, with the given lines put at their indices.
QStringList note(int count, const std::vector<std::pair<int, const char*>>& put)
{
    QStringList lines;
    // The index in the text keeps the body lines distinct, so the rule about repeated texts does
    // not touch them.
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("bu satır %1 düz metindir").arg(i);
    // Each index must be below count: lines[at] replaces a line and does not grow the list.
    for (const auto& [at, text] : put)
        lines[at] = u8(text);
    return lines;
}

NoteOutlineEntry entry(int line, const char* title, int level) { return {line, u8(title), level}; }

} // namespace

namespace rudo {
// GoogleTest finds this by argument-dependent lookup, so it stands in the type's namespace and not
// in the unnamed one. Without it a failed comparison would print raw bytes.
void PrintTo(const NoteOutlineEntry& e, std::ostream* os)
{
    *os << e.line << " «" << e.title.toStdString() << "» " << e.level;
}
} // namespace rudo

TEST(NoteOutline, FewerThan120LinesHaveNoOutline)
{
    EXPECT_TRUE(buildNoteOutline(note(119, {{0, "BİRİNCİ BÖLÜM"}, {1, "1.1 - Amaç"}, {2, "MADDE 5- Kapsam"}})).empty());
    EXPECT_TRUE(buildNoteOutline({}).empty());
}

TEST(NoteOutline, HeadingShapesGiveTheirLevels)
{
    const auto outline = buildNoteOutline(
        note(120, {{3, "BİRİNCİ BÖLÜM"}, {10, "  1.1 - Amaç"}, {20, "MADDE 5- Kapsam"}}));
    const std::vector<NoteOutlineEntry> expected = {entry(3, "BİRİNCİ BÖLÜM", 1), entry(10, "1.1 - Amaç", 1),
                                                    entry(20, "MADDE 5- Kapsam", 2)};
    EXPECT_EQ(outline, expected);
}

TEST(NoteOutline, EachRuleDecidesAlone)
{
    // One candidate line beside a fixed heading: the candidate's level, or -1
    // when it is no heading.
    const std::vector<std::pair<const char*, int>> cases = {
        {"1.2.3 – Başvuru", 2},
        {"1.2.3.4.5 - X", 3},
        {"4.2.A — Ek kurallar", 2},
        {"1.2 Başvuru", -1},
        {"GENEL HÜKÜMLER", 1},
        {"ABCD", -1},
        {"İÇİNDEKİLER ........ 3", -1},
        {"3. KISIM Uygulama", 0},
        {"KILAVUZ EKLERİ", 0},
        {"BÖLÜM 4 Denetim", 1},
        {"EK-2 Formlar", 1},
        {"Geçici Madde 3 - Geçiş", 2},
        {"Ek madde 1", 2},
    };
    // The count of number parts sets the level: "1.2.3" gives 2, but five parts give 3 and not 4.
    // Without the dash, as in "1.2 Başvuru", a numbered line is no heading.
    for (const auto& [text, level] : cases) {
        // Two fixed headings are needed. With one, a rejected candidate would leave a single
        // heading and the clause fallback would replace it.
        const auto outline = buildNoteOutline(note(120, {{0, "BİRİNCİ KISIM"}, {50, "1. KISIM"}, {60, text}}));
        std::vector<NoteOutlineEntry> expected = {entry(50, "1. KISIM", 0)};
        if (level >= 0)
            expected.push_back(entry(60, text, level));
        // "BİRİNCİ KISIM" is all capitals: level 1 at line 0.
        expected.insert(expected.begin(), entry(0, "BİRİNCİ KISIM", 1));
        EXPECT_EQ(outline, expected) << text;
    }
}

TEST(NoteOutline, OnlyTheFirstOccurrenceOfATextCounts)
{
    // A later heading whose lower-cased text was seen before is skipped, also
    // when the first occurrence was a body line in other case.
    const auto outline = buildNoteOutline(note(130, {{1, "GENEL HÜKÜMLER"},
                                                     {2, "Amaç ve kapsam"},
                                                     {3, "YÜRÜRLÜK"},
                                                     {70, "GENEL HÜKÜMLER"},
                                                     {80, "AMAÇ VE KAPSAM"}}));
    // "YÜRÜRLÜK" keeps the count at two; a single heading would fall back to clauses, and here
    // there are none.
    const std::vector<NoteOutlineEntry> expected = {entry(1, "GENEL HÜKÜMLER", 1), entry(3, "YÜRÜRLÜK", 1)};
    EXPECT_EQ(outline, expected);
}

TEST(NoteOutline, TooLongLinesAndThe300EntryLimit)
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("MADDE %1").arg(i + 1);
    // The line takes no place among the 300 entries, which therefore run from index 1 to index
    // 300.
    lines[0] = QStringLiteral("MADDE 0 ") + QString(113, u'x'); // 121 characters
    const auto outline = buildNoteOutline(lines);
    ASSERT_EQ(outline.size(), 300u);
    EXPECT_EQ(outline.front().line, 1);
    EXPECT_EQ(outline.back().line, 300);
}

TEST(NoteOutline, FewHeadingsFallBackToTheClauses)
{
    // The two clauses replace the single heading, which is gone from the result. The first title
    // ends before its semicolon.
    const auto outline = buildNoteOutline(
        note(120, {{0, "GENEL HÜKÜMLER"}, {5, "   (1) Bu Yönetmeliğin amacı; ..."}, {6, "(2) Kapsam ..."}}));
    const std::vector<NoteOutlineEntry> expected = {entry(5, "(1) Bu Yönetmeliğin amacı", 1),
                                                    entry(6, "(2) Kapsam ...", 1)};
    EXPECT_EQ(outline, expected);

    // One heading and one clause do not add up to two entries.
    EXPECT_TRUE(buildNoteOutline(note(120, {{0, "GENEL HÜKÜMLER"}, {5, "(1) Bu Yönetmeliğin amacı;"}})).empty());
}

TEST(NoteOutline, ClauseTitlesAreCutAndCountedOnce)
{
    const QString longClause = u8("b) ") + QString(100, u'k');
    const QStringList lines = {u8("a) Birinci bent"), longClause,       u8("A) büyük harf bent değil"),
                               u8("a) birinci BENT"), u8("12) on iki"), u8("(123) üç hane değil"),
                               u8("c)bitişik değil"), u8("   ")};
    // Of the 3 + 100 characters of the long clause 3 + 71 remain. Index 3 repeats index 0 in other
    // case and is skipped. Eight lines are enough here, since the 120 line minimum is not applied
    // by clauseOutline.
    const std::vector<NoteOutlineEntry> expected = {
        entry(0, "a) Birinci bent", 1), {1, u8("b) ") + QString(71, u'k'), 1}, entry(4, "12) on iki", 1)};
    EXPECT_EQ(clauseOutline(lines), expected);
}

TEST(NoteOutline, HasOutlineAgreesWithTheBuiltOutline)
{
    // Cases on each side of every rule that decides emptiness: the line count,
    // two headings, a repeated heading, the clause fallback.
    const std::vector<QStringList> notes = {
        {},
        note(119, {{0, "BİRİNCİ BÖLÜM"}, {1, "1.1 - Amaç"}}),
        note(120, {{0, "BİRİNCİ BÖLÜM"}, {119, "1.1 - Amaç"}}),
        note(120, {{0, "BİRİNCİ BÖLÜM"}}),
        note(120, {{0, "GENEL HÜKÜMLER"}, {90, "genel hükümler"}, {100, "GENEL HÜKÜMLER"}}),
        note(120, {{0, "GENEL HÜKÜMLER"}, {5, "(1) Bu Yönetmeliğin amacı; ..."}, {118, "(2) Kapsam ..."}}),
        note(120, {{5, "(1) Amaç"}, {6, "(1) amaç"}}),
        note(20000, {{19998, "YÜRÜRLÜK"}, {19999, "YÜRÜTME"}}),
    };
    // The note of 20000 lines has its headings at the very end, so a check that stops looking
    // early would disagree.
    for (const QStringList& lines : notes)
        EXPECT_EQ(hasNoteOutline(lines), !buildNoteOutline(lines).empty()) << lines.size();
}
