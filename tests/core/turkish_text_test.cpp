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
    // A clause opening a sentence: its first letter alone.
    EXPECT_EQ(sentenceStart(q("ilaç ılık")), q("İlaç ılık"));
    EXPECT_EQ(sentenceStart(q("ışık")), q("Işık"));
    EXPECT_EQ(sentenceStart(QString()), QString());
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

// The suffix after a number follows the last word of its reading aloud.
TEST(TurkishTextTest, ASuffixAfterANumberAgreesWithItsReading)
{
    const auto possessive = [](const char* n) { return withNumberSuffix(q(n), NumberSuffix::possessive); };
    const struct {
        const char* number;
        const char* expected;
    } readings[] = {
        {"0", "0'ı"},
        {"1", "1'i"},
        {"2", "2'si"},
        {"3", "3'ü"},
        {"4", "4'ü"},
        {"5", "5'i"},
        {"6", "6'sı"},
        {"7", "7'si"},
        {"8", "8'i"},
        {"9", "9'u"},
        {"10", "10'u"},
        {"20", "20'si"},
        {"30", "30'u"},
        {"40", "40'ı"},
        {"50", "50'si"},
        {"60", "60'ı"},
        {"70", "70'i"},
        {"80", "80'i"},
        {"90", "90'ı"},
        {"100", "100'ü"},
        {"95", "95'i"},
        {"106", "106'sı"},
        {"110", "110'u"},
        {"119", "119'u"},
        {"300", "300'ü"},
        {"1000", "1000'i"},
        {"1.000", "1.000'i"},
        {"20000", "20000'i"},
        {"1100", "1100'ü"},
        {"1.234", "1.234'ü"},
        {"1000000", "1000000'u"},
        {"3.000.000", "3.000.000'u"},
        {"2000000000", "2000000000'ı"},
        // Decimals end in their part after the separator.
        {"12,5", "12,5'i"},
        {"12.5", "12.5'i"},
        {"12,50", "12,50'si"},
        {"12,0", "12,0'ı"},
        {"96.0", "96.0'ı"},
        {"0,05", "0,05'i"},
        {"1.234,60", "1.234,60'ı"},
        // What stands before the number is kept and not read.
        {"%106", "%106'sı"},
        {"-2", "-2'si"},
    };
    for (const auto& r : readings)
        EXPECT_EQ(possessive(r.number), q(r.expected)) << r.number;

    const struct {
        const char* number;
        NumberSuffix suffix;
        const char* expected;
    } forms[] = {
        {"80", NumberSuffix::possessiveAccusative, "80'ini"},
        {"90", NumberSuffix::possessiveAccusative, "90'ını"},
        {"6", NumberSuffix::possessiveAccusative, "6'sını"},
        {"3", NumberSuffix::possessiveAccusative, "3'ünü"},
        {"95", NumberSuffix::dative, "95'e"},
        {"90", NumberSuffix::dative, "90'a"},
        {"2", NumberSuffix::dative, "2'ye"},
        {"6", NumberSuffix::dative, "6'ya"},
        {"10", NumberSuffix::dative, "10'a"},
        {"100", NumberSuffix::dative, "100'e"},
        {"40", NumberSuffix::copula, "40'tır"},
        {"96,5", NumberSuffix::copula, "96,5'tir"},
        {"10", NumberSuffix::copula, "10'dur"},
        {"3", NumberSuffix::copula, "3'tür"},
        {"96.0", NumberSuffix::copula, "96.0'dır"},
        {"20", NumberSuffix::copula, "20'dir"},
        {"70.2", NumberSuffix::copula, "70.2'dir"},
        {"60", NumberSuffix::copula, "60'tır"},
    };
    for (const auto& f : forms)
        EXPECT_EQ(withNumberSuffix(q(f.number), f.suffix), q(f.expected)) << f.number << ' ' << int(f.suffix);

    // A text that does not end in a digit takes the form of its own last letters.
    EXPECT_EQ(possessive("Ocak"), q("Ocak'ı"));
    EXPECT_EQ(withNumberSuffix(q("Eylül"), NumberSuffix::dative), q("Eylül'e"));
}
