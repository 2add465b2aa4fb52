/*
 * Checks how parseDrugDbLink turns a marked text into a prescription type and a description.
 */
#include "drugs/drug_db_link.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(DrugDbLinkTest, OnlyTextsStartingWithTheMarkerAreLinks)
{
    EXPECT_FALSE(parseDrugDbLink(std::nullopt));
    EXPECT_FALSE(parseDrugDbLink(QString()));
    EXPECT_FALSE(parseDrugDbLink(QStringLiteral("Not §§ILACDB§§")));
    // The text is not trimmed before the marker is looked for, so one leading space is enough to
    // make it no link.
    EXPECT_FALSE(parseDrugDbLink(QStringLiteral(" §§ILACDB§§")));
    EXPECT_EQ(parseDrugDbLink(QStringLiteral("§§ILACDB§§")), (DrugDbLink{std::nullopt, QString()}));
}

TEST(DrugDbLinkTest, TheLastPrescriptionLineWinsAndOtherLinesFormTheDescription)
{
    struct Case {
        const char* text;
        std::optional<QString> prescription;
        const char* description;
    };
    // Text after the marker on its own line is dropped, and so are blank lines; the remaining
    // lines are trimmed and joined with a newline. The key is matched exactly, so "Reçete=mor"
    // becomes description and sets no prescription.
    const Case cases[] = {
        {"§§ILACDB§§\nrecete=kırmızı", QStringLiteral("kırmızı"), ""},
        {"§§ILACDB§§ başlık satırı\n  Tansiyon ilaçları  \n\n  \nrecete= yeşil \nİkinci satır", QStringLiteral("yeşil"),
         "Tansiyon ilaçları\nİkinci satır"},
        {"§§ILACDB§§\nrecete=mor\nrecete=turuncu", QStringLiteral("turuncu"), ""},
        // A later empty one does not undo an earlier value; the line is no description either.
        {"§§ILACDB§§\nrecete=mor\nrecete=   \nmetin", QStringLiteral("mor"), "metin"},
        {"§§ILACDB§§\r\nsatır\r\nrecete=beyaz\r\n", QStringLiteral("beyaz"), "satır"},
        {"§§ILACDB§§\nReçete=mor", std::nullopt, "Reçete=mor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto link = parseDrugDbLink(QString::fromUtf8(c.text));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->prescriptionType, c.prescription);
        EXPECT_EQ(link->description, QString::fromUtf8(c.description));
    }
}
