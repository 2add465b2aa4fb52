// The ATC changes, the essential-medicines list and the agency's two lists.
#include "drugs/atc_degisiklik.h"
#include "drugs/code_node_info.h"
#include "drugs/drug_tables.h"
#include "drugs/titck_flags.h"
#include "drugs/who_eml.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {
// A null pointer becomes an empty optional, so the tables below can tell a missing code from an
// empty text. The first arm names std::optional<QString> because both arms of the conditional need
// one common type.
std::optional<QString> text(const char* s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }
} // namespace

TEST(AtcChangesTest, CurrentCodeAndCodesOfTheSameGroup)
{
    // Codes are cleaned before they are looked up: " l04aa10 " loses its spaces, is put in
    // capitals and is then replaced by L04AH01. "n02 be01" has no replacement and only loses its
    // inner space. N03AX16 shows that a new code can lie in quite another group. Empty, blank and
    // null input all give nothing.
    const struct {
        const char* in;
        const char* out; // nullptr: nothing
    } current[] = {
        {" l04aa10 ", "L04AH01"}, {"L04AH01", "L04AH01"}, {"n02 be01", "N02BE01"},
        {"N03AX16", "N02BF02"},   {"", nullptr},          {"  \t", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : current)
        EXPECT_EQ(atcGuncel(text(c.in)), text(c.out)) << (c.in ? c.in : "(yok)");

    // The code asked for comes first and its partner second, so the retired and the new code give
    // the same pair in opposite order. A code without a change gives a list with only itself,
    // cleaned.
    EXPECT_EQ(atcEsKodlari(QStringLiteral("L04AA10")), (QStringList{"L04AA10", "L04AH01"}));
    EXPECT_EQ(atcEsKodlari(QStringLiteral("L04AH01")), (QStringList{"L04AH01", "L04AA10"}));
    EXPECT_EQ(atcEsKodlari(QStringLiteral(" a02bc01")), QStringList{"A02BC01"});
}

TEST(AtcChangesTest, CodeNodeListsDrugsUnderTheirCurrentCode)
{
    auto menu = [](const char* id, const char* title, const char* parent) {
        MenuNode n;
        n.id = QString::fromUtf8(id);
        n.title = QString::fromUtf8(title);
        if (parent)
            n.parentId = QString::fromUtf8(parent);
        return n;
    };
    // The tested node stands for the group L04AH. Neither drug below carries a code that begins
    // with it as written, so a match can come only from replacing a retired code first.
    const std::vector<MenuNode> menus = {menu("atc", "ATC", nullptr),
                                         menu("l04ah", "L04AH - mTOR kinaz inhibitörleri", "atc")};
    auto drug = [](const char* name, const char* atc) {
        PaidDrug d;
        d.name = QString::fromUtf8(name);
        d.atc = QString::fromUtf8(atc);
        return d;
    };
    // " l04aa10" becomes L04AH01 and so falls under L04AH. L04AA06 keeps its code and stays
    // outside, although both drugs start from the same old group.
    const std::vector<PaidDrug> drugs = {drug("Eski kodlu", " l04aa10"), drug("Başka", "L04AA06")};
    // This search finds nothing, so the drug in the result must come from the drugs list passed
    // in.
    const SearchFunction none = [](const ContentList&, const MenuList&, const QString&) {
        return GlobalSearchResult{};
    };
    const auto info = buildCodeNodeInfo({}, drugs, false, std::make_shared<const std::vector<MenuNode>>(menus),
                                        menus[1], none);
    // The optional has to hold a value before the lines below read through it, so a failure here
    // ends the test.
    ASSERT_TRUE(info);
    ASSERT_EQ(info->drugs.size(), 1u);
    EXPECT_EQ(info->drugs[0].name, QStringLiteral("Eski kodlu"));
}

TEST(WhoEmlTest, BuiltInTableHoldsTheListWithItsTellingRows)
{
    EXPECT_FALSE(drugTableIsPartial(DrugTable::whoEml));
    const auto& table = whoEmlTable();
    ASSERT_EQ(table.size(), 677u);
    // The enumerator's number is the index, so the array fits only values 0 to 2. A further AWaRe
    // group needs a larger array here, or the count is written past its end.
    int groups[3] = {0, 0, 0};
    for (const auto& [code, entry] : table)
        if (entry.aware)
            ++groups[int(*entry.aware)];
    // The three counts add up to 56, which leaves 621 of the 677 rows without a group.
    EXPECT_EQ(groups[0], 23);
    EXPECT_EQ(groups[1], 17);
    EXPECT_EQ(groups[2], 16);

    const auto colistin = whoEmlFor(QStringLiteral("J01XB01"));
    ASSERT_TRUE(colistin);
    EXPECT_EQ(colistin->name, QStringLiteral("colistin (injection)"));
    EXPECT_EQ(colistin->section, QStringLiteral("Reserve group antibiotics"));
    EXPECT_EQ(colistin->aware, AwareGroup::reserve);
    const auto barium = whoEmlFor(QStringLiteral("V08BA01"));
    ASSERT_TRUE(barium);
    EXPECT_EQ(barium->section, QStringLiteral("Radiocontrast media"));
    EXPECT_EQ(barium->aware, std::nullopt); // no AWaRe group, so no AWaRe line on the card
    EXPECT_EQ(awareLabel(AwareGroup::watch), QStringLiteral("Watch"));
    EXPECT_EQ(awareDescription(AwareGroup::reserve), QStringLiteral("Son çare — yalnız çok dirençli enfeksiyonlarda"));
    EXPECT_EQ(awareColor(AwareGroup::access), 0xFF2E7D32u);
}

TEST(WhoEmlTest, LookupByCodeTriesSevenCharactersAndTheRetiredOrNewCode)
{
    // A code shorter than seven characters finds nothing; it is not taken as the start of a longer
    // one.
    EXPECT_EQ(whoEmlFor(QStringLiteral("A01AB")), std::nullopt);
    EXPECT_EQ(whoEmlFor(std::nullopt), std::nullopt);
    // The eighth character is dropped and the letters are put in capitals, so "a01ab17x" is looked
    // up as A01AB17.
    const auto eight = whoEmlFor(QStringLiteral("a01ab17x"));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->name, QStringLiteral("metronidazole"));
    // Listed under the retired J05AX16, found from its new code J05AP09; listed
    // under the new L01FE02, found from the retired L01XC08.
    const auto dasabuvir = whoEmlFor(QStringLiteral("J05AP09"));
    ASSERT_TRUE(dasabuvir);
    EXPECT_EQ(dasabuvir->name, QStringLiteral("dasabuvir"));
    const auto panitumumab = whoEmlFor(QStringLiteral("L01XC08"));
    ASSERT_TRUE(panitumumab);
    EXPECT_EQ(panitumumab->name, QStringLiteral("panitumumab"));
    // A code listed itself wins over its new code's row.
    EXPECT_EQ(whoEmlFor(QStringLiteral("J05AB04"))->section, QStringLiteral("Other antivirals"));
}

TEST(WhoEmlTest, LookupByNameFindsTheLowestCode)
{
    // Case and outer spaces do not count in a name, but the entry comes back with its own
    // spelling.
    const auto m = whoEmlByName(QStringLiteral("Metronidazole "));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, QStringLiteral("metronidazole"));
    EXPECT_EQ(m->aware, AwareGroup::access);
    // The sections are compared to tie the entry to the row of A01AB17, the code expected to win
    // when the same name stands under several.
    EXPECT_EQ(whoEmlFor(QStringLiteral("A01AB17"))->section, m->section);
    EXPECT_EQ(whoEmlByName(QStringLiteral("metronidazol")), std::nullopt); // the Turkish form
    EXPECT_EQ(whoEmlByName(QStringLiteral(" ")), std::nullopt);
    // A name made only of punctuation finds nothing, just as a blank one does.
    EXPECT_EQ(whoEmlByName(QStringLiteral("--")), std::nullopt);
    EXPECT_EQ(whoEmlByName(std::nullopt), std::nullopt);
}

TEST(WhoEmlTest, ParsingSkipsShortLinesAndARepeatedCodeKeepsItsPlace)
{
    // The fields are code, name, section and AWaRe group. B01AA02 has only two and is dropped, as
    // are the empty and the blank line. " Watch " is read without its spaces. The second B01AA01
    // line replaces the values of the first but stays in its position, so five lines with text and
    // gaps end as two rows, gamma and then beta.
    setDrugTableTextForTests(DrugTable::whoEml, QStringLiteral("B01AA01|alfa|Bölüm A|\n"
                                                               "B01AA02|eksik\n"
                                                               "\n   \n"
                                                               "B01AA03|beta|Watch group antibiotics| Watch \n"
                                                               "B01AA01|gamma|Bölüm B|Access\n"));
    // The table is asked for only after the text is set, so that it is built from the lines above.
    const auto& table = whoEmlTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].first, QStringLiteral("B01AA01"));
    EXPECT_EQ(table[0].second.name, QStringLiteral("gamma"));
    EXPECT_EQ(table[0].second.aware, AwareGroup::access);
    EXPECT_EQ(table[1].second.aware, AwareGroup::watch);
    EXPECT_EQ(whoEmlFor(QStringLiteral("B01AA02")), std::nullopt);
    // "alfa" was overwritten by "gamma", and the lookup by name must not still find the replaced
    // row.
    EXPECT_EQ(whoEmlByName(QStringLiteral("Alfa")), std::nullopt);
}

TEST(TitckFlagsTest, HelpersFoldSubstancesAndCutCodes)
{
    // Folding turns the hyphen into a space, joins runs of spaces into one, trims the ends and
    // lowers the Turkish capital İ to a plain i. Both the stored keys and the searched text depend
    // on this form being the same.
    EXPECT_EQ(foldSubstanceKey(QStringLiteral(" 5-Aminolevulinik  ASİT ")), QStringLiteral("5 aminolevulinik asit"));
    // The comma goes and ü becomes u, so "bromür, formoterol" reads "bromur formoterol" with a
    // single space.
    EXPECT_EQ(foldSubstanceKey(QStringLiteral("Aklidinyum bromür, formoterol fumarat dihidrat")),
              QStringLiteral("aklidinyum bromur formoterol fumarat dihidrat"));
    EXPECT_EQ(foldSubstanceKey(QStringLiteral("İnsülin glarjin")), QStringLiteral("insulin glarjin"));
    // Inner spaces are removed before the cut to seven characters. A longer code loses its tail,
    // while one that is too short gives nothing instead of a partial code.
    EXPECT_EQ(atc7(QStringLiteral("n05 aa01")), QStringLiteral("N05AA01"));
    EXPECT_EQ(atc7(QStringLiteral("N05AA012")), QStringLiteral("N05AA01"));
    EXPECT_EQ(atc7(QStringLiteral("N05AA")), std::nullopt);
    EXPECT_EQ(atc7(std::nullopt), std::nullopt);
}

TEST(TitckFlagsTest, BuiltInListsArePartialAndHoldTheirTellingRows)
{
    EXPECT_TRUE(vehicleWarningListIsPartial());
    EXPECT_TRUE(additionalMonitoringListIsPartial());
    EXPECT_EQ(kYerlesikListeEksik, QStringLiteral("Yerleşik liste eksik; bu ilaç için bilgi yok."));

    const auto n05 = vehicleWarningFor(QStringLiteral("n05 aa01"));
    ASSERT_TRUE(n05);
    EXPECT_EQ(n05->atc, QStringLiteral("N05AA01"));
    EXPECT_EQ(n05->substance, QStringLiteral("Klorpromazin"));
    // The highest of the listed levels counts: this row has 2 for oral and 3 for parenteral forms,
    // so the result is 3. The detail joins the texts of the levels with a middle dot.
    EXPECT_EQ(n05->maxLevel(), 3);
    EXPECT_EQ(n05->detail(), QStringLiteral("Oral formlar için 2. Seviye · Parenteral formlar için 3. Seviye"));
    const auto a02 = vehicleWarningFor(QStringLiteral("A02BC05"));
    ASSERT_TRUE(a02);
    EXPECT_EQ(a02->maxLevel(), 2);
    // A level may stand without a text; it still counts for maxLevel but adds nothing to the
    // detail.
    EXPECT_EQ(a02->detail(), QString());
    EXPECT_EQ(vehicleWarningFor(QStringLiteral("V09IX18"))->substance, QStringLiteral("Flotufolastat (18F)"));
    EXPECT_EQ(vehicleWarningFor(QStringLiteral("N05AA")), std::nullopt);

    const auto first = additionalMonitoringFor(QStringLiteral("5-aminolevulinik asit"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->substance, QStringLiteral("5-aminolevulinik asit"));
    EXPECT_EQ(first->listedOn, QStringLiteral("20.08.2024"));
    EXPECT_EQ(additionalMonitoringFor(QStringLiteral("İNSÜLİN GLARJİN"))->substance, QStringLiteral("İnsülin glarjin"));
    EXPECT_TRUE(additionalMonitoringFor(QStringLiteral("Abirateron")));
    EXPECT_EQ(additionalMonitoringFor(QStringLiteral("abirateron asetat")), std::nullopt); // keys are whole texts
    EXPECT_EQ(additionalMonitoringFor(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(additionalMonitoringFor(std::nullopt), std::nullopt);
}

TEST(TitckFlagsTest, VehicleListSkipsBadLinesAndFollowsCodeChanges)
{
    // The third field holds level:text pairs parted by semicolons. "1:" is valid with an empty
    // text. A line is dropped when it has too few fields or when no pair is usable: "iki" is not a
    // number and a bare "3" has no colon.
    setDrugTableTextForTests(DrugTable::aracUyari, QStringLiteral("L04AA10|Eski kodla|1:\n"
                                                                  "N02BF01|Yeni kodla|2:\n"
                                                                  "X01XX01|Eksik alan\n"
                                                                  "X01XX02|Sayı yok|iki:metin\n"
                                                                  "X01XX03|Seviyesiz|3\n"
                                                                  "X01XX04|Karışık|x:bozuk;1:geçerli;2\n"));
    // No line here marks the text as incomplete, unlike the first line in the monitoring test
    // below, so the list counts as whole.
    EXPECT_FALSE(vehicleWarningListIsPartial());
    // The row is stored under the retired L04AA10 and asked for by its new code. The next line
    // goes the other way, from the retired N03AX12 to the row under N02BF01.
    EXPECT_EQ(vehicleWarningFor(QStringLiteral("L04AH01"))->substance, QStringLiteral("Eski kodla"));
    EXPECT_EQ(vehicleWarningFor(QStringLiteral("N03AX12"))->substance, QStringLiteral("Yeni kodla"));
    for (const char* code : {"X01XX01", "X01XX02", "X01XX03"})
        EXPECT_EQ(vehicleWarningFor(QString::fromLatin1(code)), std::nullopt) << code;
    const auto mixed = vehicleWarningFor(QStringLiteral("X01XX04"));
    ASSERT_TRUE(mixed);
    // Bad pairs are left out one by one without losing the line: "x:bozuk" and the bare "2" go,
    // and "1:geçerli" stays.
    ASSERT_EQ(mixed->levels.size(), 1u);
    EXPECT_EQ(mixed->levels[0].level, 1);
    EXPECT_EQ(mixed->detail(), QStringLiteral("geçerli"));
}

TEST(TitckFlagsTest, MonitoringListSkipsShortLinesAndKeepsAnEmptyDate)
{
    // The first line marks the list as partial and is not an entry. The alfa line ends in a
    // separator and so has four fields, the last one empty; the beta line has three and is
    // dropped.
    setDrugTableTextForTests(DrugTable::ekIzleme, QStringLiteral("# eksik liste\n"
                                                                 "alfa|Alfa|Ürün|\n"
                                                                 "beta|Beta|Ürün\n"));
    EXPECT_TRUE(additionalMonitoringListIsPartial());
    // The first field is the key, and "ALFA" is folded to "alfa" before the comparison.
    const auto alfa = additionalMonitoringFor(QStringLiteral("ALFA"));
    ASSERT_TRUE(alfa);
    EXPECT_EQ(alfa->listedOn, QString());
    EXPECT_EQ(additionalMonitoringFor(QStringLiteral("Beta")), std::nullopt);
    // The next lookup after the built-in text is back reads the built-in list.
    setDrugTableTextForTests(DrugTable::ekIzleme, std::nullopt);
    EXPECT_EQ(additionalMonitoringFor(QStringLiteral("ALFA")), std::nullopt);
    EXPECT_TRUE(additionalMonitoringFor(QStringLiteral("Vosoritide")));
}
