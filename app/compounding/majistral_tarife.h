#pragma once
// The compounding tariff that the pharmacist types in once: the general values
// (sterile fee, weighing fee, VAT, night-duty multiplier, the tariff's date)
// and the fees of ten fixed preparation types. RUDO ships no amount: every fee
// is 0 until the user enters it. The tariff is one JSON text in the settings
// box under "majistral_tarife".
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

enum class MajistralBirim { gram, adet };

// One preparation type of the tariff; id, label and unit are fixed.
struct MajistralPreparat {
    QString id;
    QString ad;
    MajistralBirim birim = MajistralBirim::gram;
    double tutar = 0;          // basic labour fee (gram: up to ustLimit; adet: per piece)
    double ustLimit = 0;       // grams that the basic fee covers
    double bolunmusMiktar = 0; // grams of one additional block
    double bolunmusTutar = 0;  // fee of each full additional block
    double ggp = 0;            // general-overhead share, once per preparation

    // A type is offered for pricing once it has a labour fee or an overhead share.
    bool filled() const { return tutar > 0 || ggp > 0; }
    bool operator==(const MajistralPreparat&) const = default;
};

// The ten types in their fixed order, all amounts 0.
const QList<MajistralPreparat>& majistralBuiltInPreparatlar();

struct MajistralTarife {
    std::optional<QString> tarih;
    double sterilizasyon = 0;
    double tartiUcreti = 0;
    double kdvOrani = 0.1; // a fraction: 0.1 is 10 %
    double nobetCarpani = 1.5;
    QList<MajistralPreparat> preparatlar = majistralBuiltInPreparatlar();

    // No type is filled (the general values play no part).
    bool bos() const;
    // The first type with this id, or none.
    std::optional<MajistralPreparat> preparat(const QString& id) const;
    // A new tariff with these values; a none date keeps the old one.
    MajistralTarife copyWith(const QList<MajistralPreparat>& preparatlar, const std::optional<QString>& tarih,
                             double kdvOrani, double nobetCarpani, double sterilizasyon, double tartiUcreti) const;

    // The tariff read from its stored text; the default tariff for no text,
    // an empty text, text that is not JSON or JSON that is not an object.
    static MajistralTarife fromJson(const std::optional<QString>& text);
    // The stored text, keys in their fixed order.
    QString toJson() const;

    bool operator==(const MajistralTarife&) const = default;
};

// The money text of the compounding screens: "1.234.567,89", "-0,50".
QString majistralTl(double amount);

// Reads a typed number of the compounding screens: "," is the decimal comma;
// "." separates thousands only when every group after it has exactly three
// digits ("1.250", "1.250,5"), otherwise a single "." is the decimal point
// ("1.5"). An empty text reads 0; anything else that is no finite number gives
// none ("1,2,3", "1.2.3", "abc").
std::optional<double> readMajistralNumber(const QString& text);

// The tariff in the settings box. Without the box open, read gives the default
// tariff and write and clear do nothing. Box failures reach the caller.
class MajistralTarifeRepository {
public:
    static const QString kKey;
    MajistralTarife read() const;
    void write(const MajistralTarife& tarife) const;
    void clear() const;
};

} // namespace rudo
