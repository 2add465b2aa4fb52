#pragma once
// The risk of a pharmacy preparation by the model method of the Council of
// Europe resolution CM/Res(2016)1: five criteria give a factor each, the
// product above 100 marks a high-risk preparation (GMP), otherwise low (GPP).
#include "core/app_errors.h"

#include <QList>
#include <QString>

namespace rudo {

// One option of a criterion: its letter, label and factor.
struct MrSecenek {
    QString kod;
    QString ad;
    int faktor = 0;
};

enum class MrPreparatTuru {
    parenteral,
    gozTravmaCerrahi,
    inhalasyon,
    sterilSindirim,
    kutanTransdermal,
    sindirim,
    gozSaglam,
    kutanSterilDegil
};
enum class MrFarmakolojikEtki { cokGuclu, guclu, hafif };
enum class MrHazirlamaIslemi { aseptikDolum, terminalSterilizasyon, cozmeKaristirma, seyreltme, yalnizDolum };
enum class MrTedarik { yalnizDis, cogunlukDis, icVeDis, cogunlukIc, yalnizIc };

MrSecenek mrSecenek(MrPreparatTuru v);
MrSecenek mrSecenek(MrFarmakolojikEtki v);
MrSecenek mrSecenek(MrHazirlamaIslemi v);
MrSecenek mrSecenek(MrTedarik v);

// The members of each criterion in their fixed order.
QList<MrPreparatTuru> mrPreparatTurleri();
QList<MrFarmakolojikEtki> mrFarmakolojikEtkiler();
QList<MrHazirlamaIslemi> mrHazirlamaIslemleri();
QList<MrTedarik> mrTedarikler();

struct MajistralRiskSonucu {
    int turFaktoru = 1;
    int miktarFaktoru = 1;
    int etkiFaktoru = 1;
    int islemFaktoru = 1;
    int tedarikFaktoru = 1;

    int carpimDegeri() const;
    // "5 × 1 × 5 × 4 × 1"
    QString carpim() const;
    bool yuksekRisk() const;
    QString kaliteSistemi() const;
};

// A value outside its allowed range, naming the argument and the range.
class ArgumentRangeError : public RangeError {
public:
    ArgumentRangeError(const QString& name, int minimum, int maximum, const QString& message)
        : RangeError(message), m_name(name), m_minimum(minimum), m_maximum(maximum)
    {}
    const QString& name() const { return m_name; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

private:
    QString m_name;
    int m_minimum;
    int m_maximum;
};

// The five factors; a quantity factor outside 1..5 throws ArgumentRangeError
// ("miktar", 1, 5, "Yıllık miktar faktörü 1-5 arasında olmalı").
MajistralRiskSonucu majistralRisk(MrPreparatTuru tur, int miktarFaktoru, MrFarmakolojikEtki etki,
                                  MrHazirlamaIslemi islem, MrTedarik tedarik);

} // namespace rudo
