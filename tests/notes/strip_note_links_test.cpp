/*
 * Checks that stripNoteLinks replaces each well-formed link by its trimmed label and leaves
 * malformed ones as they are.
 */
#include "notes/strip_note_links.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(StripNoteLinksTest, LinksBecomeTheirTrimmedLabels)
{
    // Links that touch are replaced separately and no blank is put between their labels, so
    // "İçerik" and "b" give "İçerikb".
    const std::pair<const char*, const char*> cases[] = {
        {"Düz metin [[bkz değil]]", "Düz metin [[bkz değil]]"},
        {"Bkz. [[bkz: Aspirin ::i:3f2a-9_b]] ve [[bkz:Kardiyoloji::m:k1]].", "Bkz. Aspirin ve Kardiyoloji."},
        {"[[bkz:x::z:1]] kalır", "[[bkz:x::z:1]] kalır"},     // neither i: nor m:
        {"[[bkz:x::i:]] kalır", "[[bkz:x::i:]] kalır"},       // no id
        {"[[bkz:x::i:a b]] kalır", "[[bkz:x::i:a b]] kalır"}, // a space in the id
        {"[[bkz:İçerik::i:1]][[bkz:b::m:2]]", "İçerikb"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(stripNoteLinks(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
