#include "compounding/majistral_hesap.h"

#include <cmath>
#include <limits>

namespace rudo {

std::pair<int, double> majistralIscilik(const MajistralPreparat& p, double q)
{
    if (p.birim == MajistralBirim::adet || p.ustLimit <= 0)
        return {0, q * p.tutar};
    if (q <= p.ustLimit || p.bolunmusMiktar <= 0)
        return {0, p.tutar};
    const double blocks = std::floor((q - p.ustLimit) / p.bolunmusMiktar);
    // A quantity too large to count its blocks: the count stops at the largest
    // int, and the fee follows the real count.
    const int shown = blocks >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(blocks);
    return {shown, p.tutar + blocks * p.bolunmusTutar};
}

std::variant<MajistralSonuc, QString> majistralHesapla(const MajistralTarife& tarife, const MajistralGirdi& girdi)
{
    const std::optional<MajistralPreparat> p = tarife.preparat(girdi.preparatId);
    if (!p)
        return QStringLiteral("Preparat türü bulunamadı: ") + girdi.preparatId;
    if (!p->filled())
        return QStringLiteral("\"") + p->ad
               + QStringLiteral("\" için tarife tutarı girilmemiş. Ayarlar > Majistral Tarife'den girin.");
    if (!(girdi.miktar > 0))
        return QStringLiteral("Miktar 0'dan büyük olmalı.");

    MajistralSonuc s;
    const auto [blocks, labour] = majistralIscilik(*p, girdi.miktar);
    s.iscilik = labour;
    s.ilaveBlok = blocks;
    int weighed = 0;
    for (const MajistralHammadde& h : girdi.hammaddeler) {
        s.hammadde += h.miktar * h.birimFiyat;
        if (h.tartili)
            ++weighed;
    }
    s.tarti = weighed * tarife.tartiUcreti;
    s.steril = girdi.steril ? tarife.sterilizasyon : 0;
    s.ggp = p->ggp;
    s.mustahzar = girdi.mustahzar;
    s.ambalaj = girdi.ambalaj;
    s.araToplam = s.mustahzar + s.steril + s.iscilik + s.hammadde + s.tarti + s.ggp + s.ambalaj;
    s.kdv = tarife.kdvOrani * s.araToplam;
    const double withVat = s.araToplam + s.kdv;
    const double factor = girdi.nobet ? tarife.nobetCarpani : 1.0;
    s.toplam = factor * withVat;
    s.nobetFarki = s.toplam - withVat;
    return s;
}

} // namespace rudo
