#pragma once
// The sale price of one compounded preparation from the user's tariff: labour,
// general-overhead share, raw materials, weighing, ready-made medicine, sterile
// fee and packaging, VAT on their sum and the night-duty multiplier on the
// VAT-inclusive amount. Pure: nothing is rounded or stored.
#include "compounding/majistral_tarife.h"

#include <QList>
#include <QString>

#include <utility>
#include <variant>

namespace rudo {

struct MajistralHammadde {
    double miktar = 0;
    double birimFiyat = 0;
    bool tartili = true;
};

struct MajistralGirdi {
    QString preparatId{};
    double miktar = 0;
    QList<MajistralHammadde> hammaddeler{};
    double mustahzar = 0;
    double ambalaj = 0;
    bool steril = false;
    bool nobet = false;
};

struct MajistralSonuc {
    double iscilik = 0;
    int ilaveBlok = 0;
    double ggp = 0;
    double hammadde = 0;
    double tarti = 0;
    double mustahzar = 0;
    double steril = 0;
    double ambalaj = 0;
    double araToplam = 0;
    double kdv = 0;
    double nobetFarki = 0;
    double toplam = 0;
};

// (additional blocks charged, labour fee) for the quantity: grams of a gram
// type, pieces of an adet type. Only full blocks above the upper limit count.
std::pair<int, double> majistralIscilik(const MajistralPreparat& preparat, double miktar);

// The breakdown, or the Turkish message of the first problem: the type is not
// in the tariff, has no fee, or the quantity is not above 0.
std::variant<MajistralSonuc, QString> majistralHesapla(const MajistralTarife& tarife, const MajistralGirdi& girdi);

} // namespace rudo
