/*
 * Checks the helpers that widen or correct a search query. synonymVariants replaces a known term
 * or brand name by its synonyms, one replacement in each variant. SearchVocabulary counts the
 * folded words of given texts and offers a close known word for a misspelt one, and editDistance
 * measures how close two words are.
 */
#include "notes/search_expand.h"

#include <gtest/gtest.h>

using namespace rudo;

TEST(SearchExpandTest, SynonymGroupsInTableOrder)
{
    // Stops the test on a wrong size, because the lines below index up to 34.
    ASSERT_EQ(synonymGroups().size(), 35u);
    EXPECT_EQ(synonymGroups()[1], (QStringList{"parasetamol", "paracetamol", "asetaminofen", "acetaminophen"}));
    EXPECT_EQ(synonymGroups()[34].size(), 3);

    // Variants are lower-cased with single blanks, and the term already in the query is not
    // offered again.
    EXPECT_EQ(synonymVariants(QStringLiteral("  Parasetamol   500 "), {}),
              (QStringList{"paracetamol 500", "asetaminofen 500", "acetaminophen 500"}));
    // Three for parasetamol, one for varfarin, two for diyabet; the seventh
    // (emzirme → laktasyon) is dropped.
    EXPECT_EQ(synonymVariants(QStringLiteral("parasetamol varfarin diyabet emzirme"), {}),
              (QStringList{"paracetamol varfarin diyabet emzirme", "asetaminofen varfarin diyabet emzirme",
                           "acetaminophen varfarin diyabet emzirme", "parasetamol warfarin diyabet emzirme",
                           "parasetamol varfarin şeker hastalığı emzirme", "parasetamol varfarin diabetes emzirme"}));
    // A phrase of several words, found folded (ı, ş) as a run of the query's words.
    EXPECT_EQ(synonymVariants(QStringLiteral("Seker hastaligi ilaclari"), {}),
              (QStringList{"diyabet ilaclari", "diabetes ilaclari"}));
    EXPECT_EQ(synonymVariants(QStringLiteral("kan sulandırıcı"), {}), QStringList{"antikoagülan"});
    // The words of a phrase must stand in the order of the table.
    EXPECT_TRUE(synonymVariants(QStringLiteral("sulandırıcı kan"), {}).isEmpty());
    EXPECT_TRUE(synonymVariants(QString(), {}).isEmpty());

    const BrandMap brands{{"parol", "parasetamol"}, {"same", "same"}};
    // The brand is found despite its capitals. "same" maps to itself and would only repeat the
    // query, so it gives no variant.
    EXPECT_EQ(synonymVariants(QStringLiteral("PAROL şurup same"), brands), QStringList{"parasetamol şurup same"});
}

TEST(SearchExpandTest, DistanceIsOptimalStringAlignmentWithAnEarlyStop)
{
    // "ca" to "abc" costs 3, since a swapped pair may not be edited again. Above the limit the
    // result is limit + 1, not the true distance: "aaaa" and "bbbb" with limit 1 give 2.
    const struct {
        const char* a;
        const char* b;
        int limit;
        int expected;
    } cases[] = {
        {"abc", "abc", 1, 0}, {"ab", "ba", 1, 1},         {"kitten", "sitting", 5, 3},
        {"ca", "abc", 5, 3},  {"aaaa", "bbbb", 1, 2},     {"amoksislni", "amoksisilin", 2, 2},
        {"", "abc", 3, 3},    {"abcdef", "ghijkl", 2, 3}, {"tansiyon", "tansiyno", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editDistance(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.limit), c.expected)
            << c.a << " " << c.b;
}

TEST(SearchExpandTest, VocabularyCountsFoldedWordsWithTheirCommonestSpelling)
{
    const SearchVocabulary v({QStringLiteral("Şeker hastalığı"), QStringLiteral("seker ölçümü"),
                              QStringLiteral("ŞEKER (kan) 3,5 mg"), QStringLiteral("Ψυχή ψυχή αβ"),
                              QStringLiteral("d vitamini – B12")});
    const auto* seker = v.find(QStringLiteral("seker"));
    ASSERT_TRUE(seker);
    EXPECT_EQ(seker->count, 3);
    // "şeker" occurs twice after lower-casing and "seker" once, so the first is the spelling shown
    // for the shared key.
    EXPECT_EQ(seker->word, QStringLiteral("şeker"));
    EXPECT_TRUE(v.find(QStringLiteral("kan"))); // "(kan)" gives "kan"; "3", "5" and "mg" are too short
    EXPECT_TRUE(v.find(QStringLiteral("b12")));
    EXPECT_FALSE(v.find(QStringLiteral("d")));
    // Either key passes, so the test leaves open whether folding drops the Greek accent.
    EXPECT_TRUE(v.find(QStringLiteral("ψυχή")) || v.find(QStringLiteral("ψυχη")));
    EXPECT_EQ(v.entries().front().folded, QStringLiteral("seker"));
}

TEST(SearchExpandTest, SuggestionsKeepToTheirLimits)
{
    const SearchVocabulary v({QStringLiteral("Parasetamol"), QStringLiteral("Ateş"), QStringLiteral("Kalp kalp kalp"),
                              QStringLiteral("Kalş"), QStringLiteral("Kan")});
    // The folded forms are equal, yet the spelling differs from the known word, and that is enough
    // for a suggestion.
    EXPECT_EQ(v.suggest(QStringLiteral("ates")), QStringLiteral("ateş"));
    EXPECT_FALSE(v.suggest(QStringLiteral("ateş")));
    EXPECT_FALSE(v.suggest(QStringLiteral("Ateş")));
    EXPECT_EQ(v.suggest(QStringLiteral("parastemol")), QStringLiteral("parasetamol")); // two edits, 10 letters
    EXPECT_FALSE(v.suggest(QStringLiteral("prasetmal")));                              // three edits
    EXPECT_FALSE(v.suggest(QStringLiteral("axtx")));                                   // two edits, short word
    EXPECT_FALSE(v.suggest(QStringLiteral("ka")));                                     // two letters
    EXPECT_FALSE(v.suggest(QStringLiteral("bates")));                                  // another first letter
    // kalz is one edit from both kalp (3 times) and kalş (once): the commoner wins.
    EXPECT_EQ(v.suggest(QStringLiteral("kalz")), QStringLiteral("kalp"));
    // "ve" has two letters and is kept as typed, while its neighbours are corrected and the extra
    // blanks go.
    EXPECT_EQ(v.correctQuery(QStringLiteral("  Ates  ve kalz ")), QStringLiteral("ateş ve kalp"));
    // Both words are already known, so there is no corrected query.
    EXPECT_FALSE(v.correctQuery(QStringLiteral("ateş kalp")));
}
