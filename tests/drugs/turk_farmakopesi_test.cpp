// The pharmacopoeia index: parsing, searching, the readable source name and the
// matching of a drug's active substances.
#include "drugs/turk_farmakopesi.h"
#include "tf_fixture.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Keeps the order of the entries, so comparing the result also checks the order in which the index
// returned them.
QStringList titles(const std::vector<TfKayit>& entries)
{
    QStringList out;
    for (const TfKayit& k : entries)
        out << k.ad();
    return out;
}

} // namespace

TEST(TurkFarmakopesiTest, BuiltInIndexIsPartialAndHoldsItsTellingLines)
{
    EXPECT_TRUE(drugTableIsPartial(DrugTable::turkFarmakopesi));
    const auto& all = turkFarmakopesiKayitlari();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].tur, TfTur::genel);
    EXPECT_EQ(all[0].ingilizce, QStringLiteral("2-ethylhexanoic acid (2.4.28)"));
    EXPECT_EQ(all[0].latince, QString());
    const TfKayit& abakavir = all[1];
    EXPECT_EQ(abakavir.tur, TfTur::monograf);
    EXPECT_EQ(abakavir.tfNo, QStringLiteral("TFB-01/2018:00001"));
    EXPECT_EQ(abakavir.latince, QStringLiteral("Abacaviri sulfas"));
    // The places field is split at the semicolon, and each place keeps its TF number in brackets.
    EXPECT_EQ(abakavir.yayinYerleri,
              (QStringList{"Ek 7.1 s. 383 (TFB-01/2018:00001)", "TF 2017 Cilt III s. 1495 (TFB-01/2016:00001)"}));
    EXPECT_EQ(all[2].tur, TfTur::majistral);
    EXPECT_EQ(all[2].kaynakAdi(), QStringLiteral("İngiliz Farmakopesi (BP)"));
}

TEST(TurkFarmakopesiTest, ParsingSkipsShortLinesAndNamesByEnglishWithoutTurkish)
{
    // The fixture has to be in place before the first read of the index in each test that counts
    // on its lines.
    test::useTfFixture();
    const auto& all = turkFarmakopesiKayitlari();
    ASSERT_EQ(all.size(), 24u); // the line with too few fields is left out
    const TfKayit& sulfur = all.back();
    // The Turkish field of this line is empty, so the shown name falls back to the English one.
    // Its empty places field gives an empty list, not a list with one empty text.
    EXPECT_EQ(sulfur.ad(), QStringLiteral("Sulfur for external use"));
    EXPECT_TRUE(sulfur.tfNo.isEmpty());
    EXPECT_TRUE(sulfur.yayinYerleri.isEmpty());
    EXPECT_EQ(tfTurKodu(TfTur::majistral), QStringLiteral("TFM"));
    EXPECT_EQ(tfTurEtiketi(TfTur::genel), QStringLiteral("Genel bölüm / yöntem"));
}

TEST(TurkFarmakopesiTest, SourceNames)
{
    // A bare number such as 01/2011:1881 is taken as European even without the EP prefix, but
    // 12/2011 lacks the part after the colon and stays as it is. Known short names are trimmed and
    // spelled out, a numbered IP source keeps its number after the name, and an unknown source
    // such as EANM is passed through.
    const struct {
        const char* kaynak;
        const char* ad;
    } cases[] = {
        {"01/2011:1881", "Avrupa Farmakopesi · 01/2011:1881"},
        {"EP-01/2017:2589", "Avrupa Farmakopesi · EP-01/2017:2589"},
        {"USP", "ABD Farmakopesi (USP)"},
        {" BP ", "İngiliz Farmakopesi (BP)"},
        {"NF", "ABD Ulusal Formüleri (NF)"},
        {"TF", "Türk Farmakopesi (özgün)"},
        {"IP-2.2.13", "Uluslararası Farmakope · IP-2.2.13"},
        {"EANM", "EANM"},
        {"EANM-12", "EANM-12"},
        {"12/2011", "12/2011"},
        {"  ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kaynakAdi(QString::fromUtf8(c.kaynak)), QString::fromUtf8(c.ad)) << c.kaynak;
}

TEST(TurkFarmakopesiTest, SearchNeedsEveryWordInAnyOrderWithinTheKind)
{
    test::useTfFixture();
    EXPECT_EQ(titles(turkFarmakopesiAra(QStringLiteral("SÜLFAT abakavir"))), QStringList{"Abakavir sülfat"});
    // The Latin name is searched as well, and "coffeinum" stands in both caffeine rows.
    EXPECT_EQ(titles(turkFarmakopesiAra(QStringLiteral("coffeinum"))), (QStringList{"Kafein", "Kafein monohidrat"}));
    // Part of a TF number is enough to find an entry.
    EXPECT_EQ(titles(turkFarmakopesiAra(QStringLiteral("2099:00021"))), QStringList{"Parasetamol"});
    // A query without words sets no condition, so all entries come back; with a kind given, as on
    // the next line, only those of that kind.
    EXPECT_EQ(turkFarmakopesiAra(QStringLiteral("  ")).size(), 24u);
    EXPECT_EQ(titles(turkFarmakopesiAra(QString(), TfTur::genel)), QStringList{"Çözünürlük"});
    // Two rows are called Parasetamol, one TFB and one TFM. The kind decides which remains.
    const auto magistral = turkFarmakopesiAra(QStringLiteral("parasetamol"), TfTur::majistral);
    ASSERT_EQ(magistral.size(), 1u);
    EXPECT_EQ(magistral[0].tfNo, QStringLiteral("TFM-01/2099:00021"));
    // Both words occur in the index but not in the same entry, so nothing is found.
    EXPECT_TRUE(turkFarmakopesiAra(QStringLiteral("abakavir kafein")).empty());
}

TEST(TurkFarmakopesiTest, DrugSubstancesMatchAtTheFirstLevelThatFinds)
{
    test::useTfFixture();
    // Exact matches come after the wording is evened out: HCL reads as hidroklorür, bracketed text
    // is ignored, and dekstroz is taken as glukoz. AMPİSİLİN has no row of its own, so its hydrate
    // and anhydrous forms are used. KLOPİDOGREL and ÇİNKO have neither and fall to their salts;
    // Çinko oksit is not among the five zinc rows expected.
    const struct {
        const char* substance;
        TfEslesme level;
        std::vector<const char*> entries;
    } cases[] = {
        {"METFORMİN HCL", TfEslesme::tam, {"Metformin hidroklorür"}},
        {"ASETİLSALİSİLİK ASİT (ASPİRİN)", TfEslesme::tam, {"Asetilsalisilik asit"}},
        {"SODYUM BİKARBONAT", TfEslesme::tam, {"Sodyum hidrojen karbonat"}},
        {"DEKSTROZ", TfEslesme::tam, {"Glukoz"}},
        {"SODYUM VALPROAD", TfEslesme::tam, {"Sodyum valproat"}}, // a final "d" reads as "t"
        {"AMPİSİLİN", TfEslesme::hidrat, {"Ampisilin trihidrat", "Ampisilin, susuz"}},
        {"KLOPİDOGREL",
         TfEslesme::tuz,
         {"Klopidogrel besilat", "Klopidogrel hidrojen sülfat", "Klopidogrel hidroklorür"}},
        {"ÇİNKO",
         TfEslesme::tuz,
         {"Çinko asetat dihidrat", "Çinko glukonat", "Çinko klorür", "Çinko stearat", "Çinko sülfat heptahidrat"}},
    };
    for (const auto& c : cases) {
        const auto r = turkFarmakopesiFor(QString::fromUtf8(c.substance));
        ASSERT_EQ(r.size(), 1u) << c.substance;
        // The phrase is returned as the drug has it, brackets and all, not in the form used for
        // matching.
        EXPECT_EQ(r[0].ifade, QString::fromUtf8(c.substance));
        EXPECT_EQ(r[0].eslesme, c.level) << c.substance;
        QStringList expected;
        for (const char* e : c.entries)
            expected << QString::fromUtf8(e);
        EXPECT_EQ(titles(r[0].kayitlar), expected) << c.substance;
    }
    // KALSİYUM finds nothing although the fixture holds Kalsiyum glukonat, while ÇİNKO above does
    // reach its glukonat. The step down to salts is thus not taken for every bare name.
    for (const char* none : {"KALSİYUM", "KLAVULANİK ASİT", "ASD", "", "  "})
        EXPECT_TRUE(turkFarmakopesiFor(QString::fromUtf8(none)).empty()) << none;
    EXPECT_TRUE(turkFarmakopesiFor(std::nullopt).empty());
}

TEST(TurkFarmakopesiTest, DrugPartsMatchInOrderAndAnEntryIsListedOnce)
{
    test::useTfFixture();
    // A plus sign parts the substances, and the results follow the order in the drug's text.
    auto r = turkFarmakopesiFor(QStringLiteral("PARASETAMOL + KAFEİN"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].ifade, QStringLiteral("PARASETAMOL"));
    EXPECT_EQ(titles(r[0].kayitlar), QStringList{"Parasetamol"}); // the magistral monograph is not matched
    EXPECT_EQ(r[0].kayitlar[0].tur, TfTur::monograf);
    EXPECT_EQ(r[1].ifade, QStringLiteral("KAFEİN"));

    // "KAFEİN SUSUZ" reaches Kafein and Kafein monohidrat; Kafein was listed
    // under the earlier part. A part that adds nothing new is left out.
    r = turkFarmakopesiFor(QStringLiteral("kafein ; kafein susuz/ Kafein"));
    // Three parts give two results: the last "Kafein" could only repeat an entry already listed.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(titles(r[0].kayitlar), QStringList{"Kafein"});
    EXPECT_EQ(r[1].ifade, QStringLiteral("kafein susuz"));
    EXPECT_EQ(r[1].eslesme, TfEslesme::hidrat);
    EXPECT_EQ(titles(r[1].kayitlar), QStringList{"Kafein monohidrat"});

    // A comma parts substances too. The first part shares the word trihidrat with Ampisilin
    // trihidrat, but that alone is no match, so it is left out without an empty result.
    r = turkFarmakopesiFor(QStringLiteral("AMOKSİSİLİN TRİHİDRAT, METFORMİN HCL"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].ifade, QStringLiteral("METFORMİN HCL"));
}
