/*
 * Pins how plain note text is split into paragraphs and when the start of a piece becomes its
 * lead. Each case compares the complete result, so a missing or an extra paragraph fails as well.
 */
#include "common/utf8_text.h"
#include "notes/auto_format_text.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

FormattedParagraph led(const char* lead, const char* text) { return {u8(lead), u8(text)}; }
FormattedParagraph plain(const char* text) { return {std::nullopt, u8(text)}; }

} // namespace

namespace rudo {
// Lives in the paragraph type's namespace because GoogleTest finds PrintTo by argument-dependent
// lookup. A paragraph without a lead prints "-".
void PrintTo(const FormattedParagraph& p, std::ostream* os)
{
    *os << "[" << p.lead.value_or(QStringLiteral("-")).toStdString() << "] «" << p.text.toStdString() << "»";
}
} // namespace rudo

TEST(AutoFormatText, SentencesWithLeads)
{
    EXPECT_EQ(autoFormatParagraphs(u8("Doz: 5 mg/gün. Uyarı: Böbrek yetmezliğinde azaltılır.")),
              (std::vector{led("Doz:", "5 mg/gün."), led("Uyarı:", "Böbrek yetmezliğinde azaltılır.")}));
    // A full stop ends a piece when a capital follows, even after an abbreviation; the lower-case
    // word after "vb." keeps the next text whole.
    EXPECT_EQ(autoFormatParagraphs(u8("Bkz. Madde 5")), (std::vector{plain("Bkz."), plain("Madde 5")}));
    EXPECT_EQ(autoFormatParagraphs(u8("Ağrı vb. ilaçlar")), std::vector{plain("Ağrı vb. ilaçlar")});
    EXPECT_EQ(autoFormatParagraphs(u8("Bir.\n\n2. madde")), (std::vector{plain("Bir."), plain("2. madde")}));
    EXPECT_EQ(autoFormatParagraphs(u8("  \n ")), std::vector<FormattedParagraph>{});
    // Line breaks inside a piece stay in its text.
    EXPECT_EQ(autoFormatParagraphs(u8("Not: a\nb")), std::vector{led("Not:", "a\nb")});
    EXPECT_EQ(autoFormatParagraphs(u8("Şeker düzeyi (%): yüksek")), std::vector{led("Şeker düzeyi (%):", "yüksek")});
}

TEST(AutoFormatText, PiecesWithoutALead)
{
    // The longest lead is 56 characters before the colon; 57 leaves the text whole.
    const QString term57 = QString(57, QLatin1Char('A'));
    const QString term56 = QString(56, QLatin1Char('A'));
    EXPECT_EQ(autoFormatParagraphs(term57 + u8(": x")),
              (std::vector{FormattedParagraph{std::nullopt, term57 + u8(": x")}}));
    EXPECT_EQ(autoFormatParagraphs(term56 + u8(": x")), (std::vector{FormattedParagraph{term56 + u8(":"), u8("x")}}));
    // No lead here: a lower-case start, no space after the colon, nothing after it.
    for (const char* text : {"doz: 5 mg", "Not:5 mg", "Doz:"})
        EXPECT_EQ(autoFormatParagraphs(u8(text)), std::vector{plain(text)}) << text;
}
