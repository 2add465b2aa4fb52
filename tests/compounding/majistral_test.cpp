/*
 * Tests the tariff, the price calculation and the risk score with worked values. A tariff is built
 * in memory by one helper, or read from JSON text or the settings box. The price tests hand it,
 * with an input record, to a calculation that answers with either a breakdown or a message for the
 * screen. The round trip opens the settings box itself and clears its entry at the end, so a later
 * read finds the defaults again. The risk tests use no tariff: they multiply five factors and
 * check which guide the product leads to.
 */
#include "compounding/majistral_hesap.h"
#include "compounding/majistral_risk.h"
#include "compounding/majistral_tarife.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Starts from the default tariff and overwrites the amounts of the one type whose id matches, so
// the other types stay unfilled. An unknown id changes nothing and gives back the plain default.
// The arguments left out are 0, which the labour rule reads as no limit and no block.
MajistralTarife withType(const QString& id, double tutar, double ust = 0, double blok = 0, double blokTutar = 0,
                         double ggp = 0)
{
    MajistralTarife t;
    for (MajistralPreparat& p : t.preparatlar)
        if (p.id == id) {
            p.tutar = tutar;
            p.ustLimit = ust;
            p.bolunmusMiktar = blok;
            p.bolunmusTutar = blokTutar;
            p.ggp = ggp;
        }
    return t;
}

} // namespace

TEST(MajistralTarife, DefaultTariffIsEmptyWithItsGeneralValues)
{
    const MajistralTarife t = MajistralTarifeRepository().read(); // settings box not open
    EXPECT_FALSE(t.tarih.has_value());
    EXPECT_EQ(t.sterilizasyon, 0);
    EXPECT_EQ(t.tartiUcreti, 0);
    EXPECT_EQ(t.kdvOrani, 0.1);
    EXPECT_EQ(t.nobetCarpani, 1.5);
    // A fatal check, because the lines below index into the list and would read past a shorter
    // one.
    ASSERT_EQ(t.preparatlar.size(), 10);
    EXPECT_EQ(t.preparatlar.first().id, QStringLiteral("yagli_yari_kati"));
    EXPECT_EQ(t.preparatlar.at(4).birim, MajistralBirim::adet);
    EXPECT_EQ(t.preparatlar.last().ad, QStringLiteral("Diğer preparat"));
    EXPECT_TRUE(t.bos());
    // Only the general values set: still empty. An overhead share alone fills a type.
    MajistralTarife general;
    // A sterilisation fee belongs to the whole tariff and not to a type, so it does not make the
    // tariff count as filled.
    general.sterilizasyon = 40;
    EXPECT_TRUE(general.bos());
    EXPECT_FALSE(withType(QStringLiteral("diger"), 0, 0, 0, 0, 3).bos());
}

TEST(MajistralTarife, ReadsWhatItCanOfAStoredText)
{
    // An array, a text that does not parse, an empty text and a bare JSON string all lack the
    // expected object; each gives the default tariff and no error.
    for (const char* broken : {"[1,2]", "not json", "", "\"text\""})
        EXPECT_EQ(MajistralTarife::fromJson(QString::fromUtf8(broken)), MajistralTarife()) << broken;
    EXPECT_EQ(MajistralTarife::fromJson(std::nullopt), MajistralTarife());

    // A stored type may carry only some of its fields. The missing amounts become 0, the missing
    // general values keep their defaults, and the label comes from the built-in list, since the
    // text holds none.
    const MajistralTarife surup = MajistralTarife::fromJson(
        QStringLiteral(R"({"preparatlar":[{"id":"surup","tutar":12}]})"));
    EXPECT_EQ(surup.preparat(QStringLiteral("surup"))->tutar, 12.0);
    EXPECT_EQ(surup.preparat(QStringLiteral("surup"))->ggp, 0);
    EXPECT_EQ(surup.kdvOrani, 0.1);
    EXPECT_EQ(surup.nobetCarpani, 1.5);
    EXPECT_FALSE(surup.bos());
    EXPECT_EQ(surup.preparat(QStringLiteral("surup"))->ad, QStringLiteral("Şurup / süspansiyon"));

    // One bad element does not spoil the rest: the numeric id, the unknown id "yok" and the bare 5
    // are skipped. Of the two elements for "sert_kapsul" the later one wins.
    const MajistralTarife mixed = MajistralTarife::fromJson(QStringLiteral(
        R"({"kdvOrani":"0.2","nobetCarpani":0,"tartiUcreti":2.5,"preparatlar":[
            {"id":7,"tutar":9},{"id":"yok","tutar":9},5,
            {"id":"sert_kapsul","tutar":1,"ggp":1},{"id":"sert_kapsul","tutar":2,"ustLimit":"x"}]})"));
    EXPECT_EQ(mixed.kdvOrani, 0.1);   // a string is no number
    EXPECT_EQ(mixed.nobetCarpani, 0); // a stored 0 stays 0
    EXPECT_EQ(mixed.tartiUcreti, 2.5);
    EXPECT_EQ(mixed.preparat(QStringLiteral("sert_kapsul"))->tutar, 2);
    EXPECT_EQ(mixed.preparat(QStringLiteral("sert_kapsul"))->ggp, 0); // the second element counts whole
    int filled = 0;
    // Each filled type adds 1, so the sum shows that none of the skipped elements reached another
    // type.
    for (const MajistralPreparat& p : mixed.preparatlar)
        filled += p.filled();
    EXPECT_EQ(filled, 1);
    // A stored rate of 0 is a value of its own and must not fall back to the default 0.1.
    EXPECT_EQ(MajistralTarife::fromJson(QStringLiteral(R"({"kdvOrani":0})")).kdvOrani, 0);
}

TEST(MajistralTarife, WriteReadRoundTripAndClearInTheSettingsBox)
{
    // The repository reads and writes through this box, so it has to be open before the first
    // write.
    BoxStore::openBox(kSettingsBox);
    // Every general value is set away from its default, except the weighing fee, so a field lost
    // on the way would show in the comparison.
    MajistralTarife t = withType(QStringLiteral("sert_kapsul"), 2.25, 7, 0, 0, 1.5);
    t.tarih = QStringLiteral("29.08.2026");
    t.kdvOrani = 0.2;
    t.nobetCarpani = 1.25;
    t.sterilizasyon = 30;
    const MajistralTarifeRepository repo;
    repo.write(t);
    EXPECT_EQ(repo.read(), t);
    const auto stored = BoxStore::box(kSettingsBox)->get(MajistralTarifeRepository::kKey);
    // The tariff is kept as JSON text inside a string value, not as a nested object; the string is
    // taken out below only once this holds.
    ASSERT_TRUE(stored && stored->is_string());
    // The stored keys in their fixed order; labels and units are never stored.
    EXPECT_TRUE(QString::fromStdString(stored->get<std::string>())
                    .startsWith(QStringLiteral(
                        R"({"tarih":"29.08.2026","sterilizasyon":30.0,"tartiUcreti":0.0,)"
                        R"("kdvOrani":0.2,"nobetCarpani":1.25,"preparatlar":[{"id":"yagli_yari_kati","tutar":0.0,)"
                        R"("ustLimit":0.0,"bolunmusMiktar":0.0,"bolunmusTutar":0.0,"ggp":0.0})")));
    // copyWith never drops the date.
    EXPECT_EQ(t.copyWith(t.preparatlar, std::nullopt, 0.1, 1.5, 0, 0).tarih, t.tarih);
    // After clearing, the read falls back to the defaults instead of failing on the missing key.
    repo.clear();
    EXPECT_EQ(repo.read(), MajistralTarife());
}

TEST(MajistralTarife, MoneyTextAndNumberReading)
{
    // Points group the thousands, a comma starts the two decimals, and rounding may carry into a
    // new group: 999.999 becomes 1.000,00. A negative zero loses its sign.
    EXPECT_EQ(majistralTl(1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(majistralTl(999.999), QStringLiteral("1.000,00"));
    EXPECT_EQ(majistralTl(-0.5), QStringLiteral("-0,50"));
    EXPECT_EQ(majistralTl(0), QStringLiteral("0,00"));
    EXPECT_EQ(majistralTl(-0.0), QStringLiteral("0,00"));

    // A lone point is ambiguous. Followed by exactly three digits it groups thousands, so "1.250"
    // is 1250, while "1.5" and "1.2345" are decimals. With several points each group needs three
    // digits, which is why "1.2.3" is refused. Blank text counts as 0, but text that is no number,
    // or too large for a double, gives no value.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"", 0.0},           {"  ", 0.0},         {"1,5", 1.5},
        {"1.5", 1.5},        {"2.5", 2.5},        {"1.250", 1250.0},
        {"1.250,5", 1250.5}, {"12.345", 12345.0}, {"1.234.567,89", 1234567.89},
        {"0,50", 0.5},       {"10,00", 10.0},     {"1.2345", 1.2345},
        {"1,2,3", {}},       {"1.2.3", {}},       {"1.5,2", {}},
        {"abc", {}},         {",", {}},           {"1e999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMajistralNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    // What the money text writes reads back unchanged.
    for (double v : {0.0, 0.05, 12.5, 999.99, 1250.5, 1234567.89})
        EXPECT_DOUBLE_EQ(*readMajistralNumber(majistralTl(v)), v);
}

TEST(MajistralHesap, LabourRule)
{
    const MajistralPreparat gram =
        *withType(QStringLiteral("surup"), 100, 100, 50, 20).preparat(QStringLiteral("surup"));
    // Up to the limit of 100 the fee is a flat 100. Above it only whole blocks of 50 add 20 each:
    // at 149 the excess of 49 makes no block, at 150 it makes one (120), and at 260 the excess of
    // 160 makes three (100 + 3 × 20 = 160).
    const struct {
        double q;
        int blocks;
        double fee;
    } cases[] = {{100, 0, 100}, {149, 0, 100}, {150, 1, 120}, {260, 3, 160}, {20, 0, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(majistralIscilik(gram, c.q), std::make_pair(c.blocks, c.fee)) << c.q;

    MajistralPreparat noLimit = gram;
    noLimit.ustLimit = 0;
    // Without a limit the amount is a price per unit: 30 × 100 = 3000.
    EXPECT_EQ(majistralIscilik(noLimit, 30), std::make_pair(0, 3000.0));
    MajistralPreparat noBlock = gram;
    noBlock.bolunmusMiktar = 0;
    // Without a block size there is nothing to count above the limit, so 1000 still costs the flat
    // 100, and no division by 0 may occur.
    EXPECT_EQ(majistralIscilik(noBlock, 1000), std::make_pair(0, 100.0));
    MajistralPreparat adet =
        *withType(QStringLiteral("sert_kapsul"), 2, 5, 1, 9).preparat(QStringLiteral("sert_kapsul"));
    // A type counted in pieces multiplies quantity and amount, 30 × 2 = 60, and ignores its limit
    // of 5 and its blocks.
    EXPECT_EQ(majistralIscilik(adet, 30), std::make_pair(0, 60.0));
}

TEST(MajistralHesap, PriceBreakdownAndMessages)
{
    MajistralTarife t = withType(QStringLiteral("diger"), 0, 0, 0, 0, 100); // filled only by the overhead share
    t.tartiUcreti = 5;
    t.sterilizasyon = 7;
    MajistralGirdi in;
    in.preparatId = QStringLiteral("diger");
    in.miktar = 10;
    in.nobet = true;
    auto result = majistralHesapla(t, in);
    ASSERT_TRUE(std::holds_alternative<MajistralSonuc>(result));
    MajistralSonuc s = std::get<MajistralSonuc>(result);
    // With no labour amount the subtotal is the overhead of 100 alone; the sterilisation fee is
    // left out because the input is not marked sterile. Tax at 0.1 adds 10, and the duty surcharge
    // is (100 + 10) × (1.5 - 1) = 55, giving 165.
    EXPECT_EQ(s.iscilik, 0);
    EXPECT_EQ(s.araToplam, 100);
    EXPECT_DOUBLE_EQ(s.kdv, 10);
    EXPECT_DOUBLE_EQ(s.nobetFarki, 55);
    EXPECT_DOUBLE_EQ(s.toplam, 165);

    in.nobet = false;
    in.steril = true;
    // The first two materials are flagged for weighing and cost nothing themselves, so they bring
    // 2 × 5 = 10 in weighing fees. The third is not flagged and adds only 2 × 3.5 = 7 for the
    // material.
    in.hammaddeler = {{0, 0, true}, {0, 0, true}, {2, 3.5, false}};
    in.mustahzar = 1;
    in.ambalaj = 2;
    s = std::get<MajistralSonuc>(majistralHesapla(t, in));
    EXPECT_EQ(s.nobetFarki, 0);
    EXPECT_EQ(s.hammadde, 7);
    EXPECT_EQ(s.tarti, 10);
    EXPECT_EQ(s.steril, 7);
    EXPECT_DOUBLE_EQ(s.araToplam, 100 + 7 + 10 + 7 + 1 + 2);

    // A multiplier below 1 gives a negative surcharge.
    t.nobetCarpani = 0.5;
    in.nobet = true;
    s = std::get<MajistralSonuc>(majistralHesapla(t, in));
    EXPECT_LT(s.nobetFarki, 0);
    // The subtotal of 127 and its tax of 12.7 make 139.7; the multiplier halves that to 69.85, so
    // the surcharge is -69.85.
    EXPECT_DOUBLE_EQ(s.toplam, (s.araToplam + s.kdv) * 0.5);

    // From here the calculation answers with its other alternative, a message. Taking the wrong
    // alternative out of the variant throws, so a result returned by mistake fails the test.
    in.preparatId = QStringLiteral("yok");
    EXPECT_EQ(std::get<QString>(majistralHesapla(t, in)), QStringLiteral("Preparat türü bulunamadı: yok"));
    in.preparatId = QStringLiteral("surup");
    EXPECT_EQ(
        std::get<QString>(majistralHesapla(t, in)),
        QStringLiteral("\"Şurup / süspansiyon\" için tarife tutarı girilmemiş. Ayarlar > Majistral Tarife'den girin."));
    in.preparatId = QStringLiteral("diger");
    in.miktar = 0;
    EXPECT_EQ(std::get<QString>(majistralHesapla(t, in)), QStringLiteral("Miktar 0'dan büyük olmalı."));
}

TEST(MajistralRisk, FactorsProductAndQualitySystem)
{
    using T = MrPreparatTuru;
    using E = MrFarmakolojikEtki;
    using I = MrHazirlamaIslemi;
    using D = MrTedarik;
    // Both cases differ only in the preparation step, 4 against 5. That moves the product from
    // 100, not yet high risk, to 125, which is, and changes the guide to follow.
    const auto low = majistralRisk(T::parenteral, 1, E::cokGuclu, I::terminalSterilizasyon, D::yalnizIc);
    EXPECT_EQ(low.carpimDegeri(), 100);
    EXPECT_EQ(low.carpim(), QStringLiteral("5 × 1 × 5 × 4 × 1"));
    EXPECT_FALSE(low.yuksekRisk());
    EXPECT_EQ(low.kaliteSistemi(),
              QStringLiteral("PIC/S GPP Kılavuzu (PE 010, iyi hazırlama uygulamaları) esas alınmalı."));
    const auto high = majistralRisk(T::parenteral, 1, E::cokGuclu, I::aseptikDolum, D::yalnizIc);
    EXPECT_EQ(high.carpimDegeri(), 125);
    EXPECT_TRUE(high.yuksekRisk());
    EXPECT_EQ(high.kaliteSistemi(), QStringLiteral("GMP Kılavuzu (iyi üretim uygulamaları) esas alınmalı."));
    EXPECT_EQ(majistralRisk(T::kutanSterilDegil, 1, E::hafif, I::yalnizDolum, D::yalnizIc).carpimDegeri(), 1);
    // All five factors at 5 give the top of the scale, 5 × 5 × 5 × 5 × 5 = 3125; the case above
    // has all at 1.
    EXPECT_EQ(majistralRisk(T::parenteral, 5, E::cokGuclu, I::aseptikDolum, D::yalnizDis).carpimDegeri(), 3125);
    EXPECT_EQ(majistralRisk(T::sindirim, 1, E::guclu, I::cozmeKaristirma, D::icVeDis).carpimDegeri(), 54);
    EXPECT_EQ(majistralRisk(T::sindirim, 2, E::guclu, I::cozmeKaristirma, D::icVeDis).carpimDegeri(), 108);

    // 0 and 6 lie just outside the allowed range of 1 to 5. A call that returns normally is
    // reported as a failure, and the error must carry the name and both bounds.
    for (int bad : {0, 6}) {
        try {
            majistralRisk(T::parenteral, bad, E::hafif, I::yalnizDolum, D::yalnizIc);
            ADD_FAILURE() << bad;
        } catch (const ArgumentRangeError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("miktar"));
            EXPECT_EQ(e.minimum(), 1);
            EXPECT_EQ(e.maximum(), 5);
            EXPECT_EQ(e.message(), QStringLiteral("Yıllık miktar faktörü 1-5 arasında olmalı"));
        }
    }
    // Options in their fixed order with letters a, b, c, ...
    EXPECT_EQ(mrPreparatTurleri().size(), 8);
    // The letter follows from the position in the list, so "e" also shows that the last supply
    // option is the fifth.
    EXPECT_EQ(mrSecenek(mrTedarikler().last()).kod, QStringLiteral("e"));
    EXPECT_EQ(mrSecenek(mrHazirlamaIslemleri().at(1)).ad, QStringLiteral("Son (terminal) sterilizasyon"));
}
