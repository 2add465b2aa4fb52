#include "core/turkish_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
QString q(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST(TurkishTextTest, CaseRulesKeepTheDotsOfI)
{
    EXPECT_EQ(turkishLower(q("İSTANBUL IĞDIR")), q("istanbul ığdır"));
    EXPECT_EQ(turkishUpper(q("istanbul ığdır")), q("İSTANBUL IĞDIR"));
    EXPECT_EQ(turkishUpper(q("çiğ şüphe ö")), q("ÇİĞ ŞÜPHE Ö"));
    EXPECT_EQ(turkishLower(q("ÇİĞ ŞÜPHE Ö")), q("çiğ şüphe ö"));
    // The capital dotted I must not leave a combining dot behind.
    EXPECT_EQ(turkishLower(q("İ")).size(), 1);
}

TEST(TurkishTextTest, SearchLowerMakesOnlyTheDotlessIPlain)
{
    // The substring indexes line up hits by offset: only ı is folded, the other
    // Turkish letters stay and the length never changes. The fully plain form of
    // IŞIK ("isik") is foldSearch's.
    EXPECT_EQ(searchLower(q("IŞIK")), q("işik"));
    EXPECT_EQ(foldSearch(q("IŞIK")), q("isik"));
    EXPECT_EQ(searchLower(q("Işık İlacı ÇÖĞÜ")), q("işik ilaci çöğü"));
    const QString mixed = q("İİIıiÂ ŞĞ");
    EXPECT_EQ(searchLower(mixed).size(), mixed.size());
    EXPECT_EQ(searchLower(QString()), QString());
}

TEST(TurkishTextTest, FoldSearchTable)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" - -- — ", ""},
        {"B12 Vitamini", "b12 vitamini"},
        {"ÇAĞRI ŞİMŞEK", "cagri simsek"},
        {"IŞIK", "isik"},
        {"Ürün  Öğesi", "urun ogesi"},
        {"Kâğıt, îmân, ûlû", "kagit iman ulu"},
        {"  Parasetamol--500mg / tablet!! ", "parasetamol 500mg tablet"},
        {"a_b.c", "a b c"},          // underscore is not a letter
        {"café Ñandú", "café ñandú"}, // other accents stay after lower-casing
        {"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},  // other scripts too
        {"x²½", "x²½"},              // digits of every kind are kept
        {"tab\tnew\nline", "tab new line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldSearch(q(c.in)), q(c.out)) << c.in;
}

TEST(TurkishTextTest, FoldSearchKeepsLettersOutsideTheBasicPlane)
{
    // A letter written as a surrogate pair (mathematical bold A) is a letter; an emoji is not.
    const QString boldA = QString::fromUcs4(U"\U0001D400");
    EXPECT_EQ(foldSearch(boldA + q(" 😀 b")), boldA + q(" b"));
}

TEST(TurkishTextTest, FoldSearchMatchesTheRegexForm)
{
    // The hand-written loop must agree with the literal definition.
    const QRegularExpression sep(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                 QRegularExpression::UseUnicodePropertiesOption);
    const char* samples[] = {"  Ağrı Dağı'nın  ETEĞİNDE...", "İlaç-Etkileşimi (2025)", "ÂLÎ ÛMRAN", "--x--"};
    for (const char* s : samples) {
        QString ref = turkishLower(q(s));
        const char* from[] = {"ı", "ü", "ö", "ş", "ç", "ğ", "â", "î", "û"};
        const char* to[] = {"i", "u", "o", "s", "c", "g", "a", "i", "u"};
        for (int i = 0; i < 9; ++i)
            ref.replace(q(from[i]), q(to[i]));
        ref = ref.replace(sep, QStringLiteral(" ")).trimmed();
        EXPECT_EQ(foldSearch(q(s)), ref) << s;
    }
}
