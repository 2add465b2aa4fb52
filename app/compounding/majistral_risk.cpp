#include "compounding/majistral_risk.h"

namespace rudo {
namespace {
MrSecenek option(const char* kod, const char* ad, int faktor)
{
    return {QString::fromUtf8(kod), QString::fromUtf8(ad), faktor};
}
} // namespace

MrSecenek mrSecenek(MrPreparatTuru v)
{
    switch (v) {
    case MrPreparatTuru::parenteral:
        return option("a", "Parenteral preparatlar", 5);
    case MrPreparatTuru::gozTravmaCerrahi:
        return option("b", "Travma ya da cerrahide kullanılan göz preparatları", 4);
    case MrPreparatTuru::inhalasyon:
        return option("c", "İnhalasyon preparatları", 4);
    case MrPreparatTuru::sterilSindirim:
        return option("d", "Steril sindirim yolu dozaj şekilleri (oral, dil altı, rektal gibi)", 4);
    case MrPreparatTuru::kutanTransdermal:
        return option("e", "Kutan ve transdermal preparatlar (h dışındakiler)", 4);
    case MrPreparatTuru::sindirim:
        return option("f", "Sindirim yolu dozaj şekilleri (oral, dil altı, rektal gibi)", 3);
    case MrPreparatTuru::gozSaglam:
        return option("g", "Sağlam göze uygulanan göz preparatları", 1);
    case MrPreparatTuru::kutanSterilDegil:
        break;
    }
    return option("h", "Sterilite gerekmeyen kutan ve transdermal preparatlar / dozaj şekilleri", 1);
}

MrSecenek mrSecenek(MrFarmakolojikEtki v)
{
    switch (v) {
    case MrFarmakolojikEtki::cokGuclu:
        return option("a", "Çok güçlü", 5);
    case MrFarmakolojikEtki::guclu:
        return option("b", "Güçlü", 3);
    case MrFarmakolojikEtki::hafif:
        break;
    }
    return option("c", "Hafif", 1);
}

MrSecenek mrSecenek(MrHazirlamaIslemi v)
{
    switch (v) {
    case MrHazirlamaIslemi::aseptikDolum:
        return option("a", "Aseptik dolum", 5);
    case MrHazirlamaIslemi::terminalSterilizasyon:
        return option("b", "Son (terminal) sterilizasyon", 4);
    case MrHazirlamaIslemi::cozmeKaristirma:
        return option("c", "Çözme, karıştırma (sulandırma amacıyla değil)", 2);
    case MrHazirlamaIslemi::seyreltme:
        return option("d", "Seyreltme (sulandırma amacıyla değil)", 2);
    case MrHazirlamaIslemi::yalnizDolum:
        break;
    }
    return option("e", "Yalnız dolum (steril olmayan ürün)", 1);
}

MrSecenek mrSecenek(MrTedarik v)
{
    switch (v) {
    case MrTedarik::yalnizDis:
        return option("a", "Yalnız dış tedarik", 5);
    case MrTedarik::cogunlukDis:
        return option("b", "Çoğunlukla dış (iç:dış ≈ 1:2)", 4);
    case MrTedarik::icVeDis:
        return option("c", "İç ve dış (iç:dış ≈ 1:1)", 3);
    case MrTedarik::cogunlukIc:
        return option("d", "Çoğunlukla iç (iç:dış ≈ 2:1)", 2);
    case MrTedarik::yalnizIc:
        break;
    }
    return option("e", "Yalnız iç tedarik (hastaya doğrudan)", 1);
}

QList<MrPreparatTuru> mrPreparatTurleri()
{
    using T = MrPreparatTuru;
    return {T::parenteral,       T::gozTravmaCerrahi, T::inhalasyon, T::sterilSindirim,
            T::kutanTransdermal, T::sindirim,         T::gozSaglam,  T::kutanSterilDegil};
}

QList<MrFarmakolojikEtki> mrFarmakolojikEtkiler()
{
    using E = MrFarmakolojikEtki;
    return {E::cokGuclu, E::guclu, E::hafif};
}

QList<MrHazirlamaIslemi> mrHazirlamaIslemleri()
{
    using I = MrHazirlamaIslemi;
    return {I::aseptikDolum, I::terminalSterilizasyon, I::cozmeKaristirma, I::seyreltme, I::yalnizDolum};
}

QList<MrTedarik> mrTedarikler()
{
    using T = MrTedarik;
    return {T::yalnizDis, T::cogunlukDis, T::icVeDis, T::cogunlukIc, T::yalnizIc};
}

int MajistralRiskSonucu::carpimDegeri() const
{
    return turFaktoru * miktarFaktoru * etkiFaktoru * islemFaktoru * tedarikFaktoru;
}

QString MajistralRiskSonucu::carpim() const
{
    QStringList parts;
    for (int f : {turFaktoru, miktarFaktoru, etkiFaktoru, islemFaktoru, tedarikFaktoru})
        parts << QString::number(f);
    return parts.join(QStringLiteral(" × "));
}

bool MajistralRiskSonucu::yuksekRisk() const { return carpimDegeri() > 100; }

QString MajistralRiskSonucu::kaliteSistemi() const
{
    return yuksekRisk() ? QStringLiteral("GMP Kılavuzu (iyi üretim uygulamaları) esas alınmalı.")
                        : QStringLiteral("PIC/S GPP Kılavuzu (PE 010, iyi hazırlama uygulamaları) esas alınmalı.");
}

MajistralRiskSonucu majistralRisk(MrPreparatTuru tur, int miktarFaktoru, MrFarmakolojikEtki etki,
                                  MrHazirlamaIslemi islem, MrTedarik tedarik)
{
    if (miktarFaktoru < 1 || miktarFaktoru > 5)
        throw ArgumentRangeError(QStringLiteral("miktar"), 1, 5,
                                 QStringLiteral("Yıllık miktar faktörü 1-5 arasında olmalı"));
    return {mrSecenek(tur).faktor, miktarFaktoru, mrSecenek(etki).faktor, mrSecenek(islem).faktor,
            mrSecenek(tedarik).faktor};
}

} // namespace rudo
