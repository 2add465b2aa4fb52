#include "common/utf8_text.h"
#include "core/turkish_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rudo;

namespace {} // namespace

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
        {"a_b.c", "a b c"},           // underscore is not a letter
        {"café Ñandú", "café ñandú"}, // other accents stay after lower-casing
        {"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},   // other scripts too
        {"x²½", "x²½"},               // digits of every kind are kept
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
    const QRegularExpression sep(QStringLiteral("[^\\p{L}\\p{N}]+"), QRegularExpression::UseUnicodePropertiesOption);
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

TEST(TurkishTextTest, SinglePassLoweringAgreesWithTheComposedRulesOnEveryCharacter)
{
    // Every code point through the one-pass helpers and through the rules they
    // stand for: the Turkish I's first, then Qt's whole-string lower-casing.
    QString all;
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (QChar::isSurrogate(cp))
            continue;
        if (QChar::requiresSurrogates(cp)) {
            all += QChar(QChar::highSurrogate(cp));
            all += QChar(QChar::lowSurrogate(cp));
        } else {
            all += QChar(char16_t(cp));
        }
        if (cp % 64 == 0)
            all += QChar(u' ');
    }
    QString turkish = all;
    turkish.replace(QChar(u'\u0130'), QChar(u'i'));
    turkish.replace(QChar(u'I'), QChar(u'\u0131'));
    turkish = turkish.toLower();
    QString search = turkish;
    search.replace(QChar(u'\u0131'), QChar(u'i'));
    EXPECT_TRUE(turkishLower(all) == turkish);
    EXPECT_TRUE(searchLower(all) == search);
    EXPECT_EQ(searchLower(all).size(), all.size());

    // A lone surrogate stays as it is, so offsets still line up.
    const QString lone = QChar(0xDC00) + q("AB") + QChar(0xD800);
    EXPECT_EQ(searchLower(lone), QChar(0xDC00) + q("ab") + QChar(0xD800));

    // Nothing to lower: the same shared text comes back.
    const QString plain = q("zaten küçük harfli metin ığüşöç 123");
    EXPECT_EQ(turkishLower(plain).constData(), plain.constData());
    EXPECT_EQ(searchLower(q("ı")), q("i"));
}

TEST(TurkishTextTest, SearchSpaceIsExactlyTheIndexSet)
{
    QString spaces;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (isSearchSpace(char16_t(c)))
            spaces += QString::number(uint(c), 16) + u' ';
    }
    EXPECT_EQ(spaces, q("9 a b c d 20 a0 1680 2000 2001 2002 2003 2004 2005 2006 2007 2008 2009 200a 2028 2029 "
                        "202f 205f 3000 feff "));
}
