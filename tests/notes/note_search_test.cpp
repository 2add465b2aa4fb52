#include "notes/note_search.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(NoteSearch, PlainTextDropsMarkerAndEmptyLines)
{
    const QString note = QStringLiteral("Başlık\n§§LAB§§\nKreatinin 1.2\n\n  \n§§ILACDB§§\nSon satır");
    EXPECT_EQ(plainNoteText(note), QStringLiteral("Başlık\nKreatinin 1.2\nSon satır"));
}
