/*
 * Checks when repeated "key: value" text is shown as a table. segmentFields joins neighbouring
 * fields of a note whose values have the same keys in the same order, and splitValueBlocks does
 * the like for bullet rows inside one value. Both need a run of at least three; shorter runs stay
 * as they were. fieldsHaveTables gives the yes or no answer for a list of fields.
 */
#include "common/utf8_text.h"
#include "notes/note_table.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

NoteField field(const char* name, const char* value) { return {u8(name), u8(value)}; }

} // namespace

TEST(NoteTable, RunOfThreeLikeFieldsBecomesATable)
{
    // "Giriş" has no pairs and "Ters" has the right keys in the wrong order, so both stay outside
    // the run. The blank line in the second value does not count against it.
    const std::vector<NoteField> fields{
        field("Giriş", "Metin"),
        field("Amoksisilin", "Doz: 500 mg\n\nSüre: 7 gün"),
        field("Sefuroksim", "Doz: 250 mg\nSüre: 5 gün"),
        field("Klaritromisin", "Doz: 500 mg\nSüre: 10 gün"),
        field("Ters", "Süre: 3 gün\nDoz: 1 g"),
    };
    const auto segments = segmentFields(fields);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].field, fields[0]);
    ASSERT_TRUE(segments[1].table);
    // The first column, "Konu", holds the field names; the others take their titles from the keys.
    EXPECT_EQ(segments[1].table->header, (QStringList{u8("Konu"), u8("Doz"), u8("Süre")}));
    ASSERT_EQ(segments[1].table->rows.size(), 3u);
    EXPECT_EQ(segments[1].table->rows[2], (QStringList{u8("Klaritromisin"), u8("500 mg"), u8("10 gün")}));
    EXPECT_EQ(segments[2].field, fields[4]);
    EXPECT_TRUE(fieldsHaveTables(fields));
}

TEST(NoteTable, TwoLikeFieldsStayFieldsAndTheNextMayStartItsOwnRun)
{
    const std::vector<NoteField> two{field("A", "Doz: 1\nSüre: 2"), field("B", "Doz: 1\nSüre: 2")};
    EXPECT_EQ(segmentFields(two).size(), 2u);
    EXPECT_FALSE(fieldsHaveTables(two));

    // The first field has other keys than the following three.
    const std::vector<NoteField> shifted{field("A", "X1: 1\nX2: 2"), field("B", "Doz: 1\nSüre: 2"),
                                         field("C", "Doz: 1\nSüre: 2"), field("D", "Doz: 1\nSüre: 2")};
    // The run begun at "A" fails at "B", so the scan must resume at "B" and not after it, or only
    // two like fields would remain.
    const auto segments = segmentFields(shifted);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0].field);
    ASSERT_TRUE(segments[1].table);
    EXPECT_EQ(segments[1].table->rows.size(), 3u);
}

TEST(NoteTable, ValuesThatGiveNoPairs)
{
    // One pair, a line without colon, a 1- and a 36-character key, no blank
    // after the colon, nothing after the colon: each spoils the run.
    const char* spoilers[] = {"Doz: 5 mg",         "Doz: 5 mg\nbir satır",
                              "D: 1\nSüre: 2",     "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ: 1\nSüre: 2",
                              "Doz:5 mg\nSüre: 2", "Doz: \nSüre: 2"};
    for (const char* spoiler : spoilers) {
        // Three equal fields satisfy the run length and the equal keys, so the value itself must
        // be what prevents the table.
        const std::vector<NoteField> fields{field("A", spoiler), field("B", spoiler), field("C", spoiler)};
        EXPECT_FALSE(fieldsHaveTables(fields)) << spoiler;
    }
    // 35 characters is still a key.
    const char* longest = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHI: 1\nSüre: 2";
    EXPECT_TRUE(fieldsHaveTables({field("A", longest), field("B", longest), field("C", longest)}));
}

TEST(NoteTable, BulletRowsBecomeATableBetweenTextBlocks)
{
    const QString value = u8(
        "Önce\n\n• Etken: X — Doz: 1 mg\n• Etken: Y — Doz: 2 mg\n  • Etken: Z — Doz: 3 mg — not\nSonra");
    const auto blocks = splitValueBlocks(value);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].lines, (QStringList{u8("Önce"), QString()}));
    ASSERT_TRUE(blocks[1].table);
    EXPECT_EQ(blocks[1].table->header, (QStringList{u8("Etken"), u8("Doz")}));
    ASSERT_EQ(blocks[1].table->rows.size(), 3u);
    // The last part, "not", has no colon and therefore stays with the value before it, dash
    // included.
    EXPECT_EQ(blocks[1].table->rows[2], (QStringList{u8("Z"), u8("3 mg — not")}));
    EXPECT_EQ(blocks[2].lines, QStringList{u8("Sonra")});
}

TEST(NoteTable, ABulletRowWithoutColonEndsTheRun)
{
    const QString value = u8(
        "• Etken: X — Doz: 1 mg\n• Etken: Y — Doz 2 mg\n• Etken: Z — Doz: 3 mg\n• Etken: W — Doz: 4 mg");
    // The second row leaves one good row before it and two after it. Neither side reaches three,
    // so all four stay in one text block.
    const auto blocks = splitValueBlocks(value);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_TRUE(blocks[0].lines);
    EXPECT_EQ(blocks[0].lines->size(), 4);
    EXPECT_FALSE(fieldsHaveTables({field("A", "x|y")}));
}
