#include "compounding/majistral_tarife.h"

#include "core/money_format.h"
#include "core/record.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace rudo {
namespace {

MajistralPreparat builtIn(const char* id, const char* ad, MajistralBirim birim)
{
    MajistralPreparat p;
    p.id = QString::fromUtf8(id);
    p.ad = QString::fromUtf8(ad);
    p.birim = birim;
    return p;
}

double numberOr(const Record& object, const char* key, double fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return fallback;
    return it->get<double>();
}

std::shared_ptr<Box> settingsBox() { return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr; }

} // namespace

const QList<MajistralPreparat>& majistralBuiltInPreparatlar()
{
    using B = MajistralBirim;
    static const QList<MajistralPreparat> list{
        builtIn("yagli_yari_kati", "Yağlı / yarı katı formlar (merhem, krem, pomat)", B::gram),
        builtIn("sulu_cozelti", "Sulu çözeltiler (losyon, solüsyon)", B::gram),
        builtIn("soguk_cozelti", "Soğukta hazırlanan çözeltiler", B::gram),
        builtIn("surup", "Şurup / süspansiyon", B::gram),
        builtIn("toz_bolunmus", "Bölünmüş tozlar (paket)", B::adet),
        builtIn("sert_kapsul", "Sert kapsül", B::adet),
        builtIn("supozituar", "Supozituar / ovül", B::adet),
        builtIn("goz_damlasi", "Göz damlası (steril)", B::gram),
        builtIn("kulak_damlasi", "Kulak / burun damlası", B::gram),
        builtIn("diger", "Diğer preparat", B::gram),
    };
    return list;
}

bool MajistralTarife::bos() const
{
    return std::none_of(preparatlar.begin(), preparatlar.end(), [](const MajistralPreparat& p) { return p.filled(); });
}

std::optional<MajistralPreparat> MajistralTarife::preparat(const QString& id) const
{
    for (const MajistralPreparat& p : preparatlar)
        if (p.id == id)
            return p;
    return std::nullopt;
}

MajistralTarife MajistralTarife::copyWith(const QList<MajistralPreparat>& newPreparatlar,
                                          const std::optional<QString>& newTarih, double newKdv, double newNobet,
                                          double newSteril, double newTarti) const
{
    MajistralTarife t = *this;
    t.preparatlar = newPreparatlar;
    if (newTarih)
        t.tarih = newTarih;
    t.kdvOrani = newKdv;
    t.nobetCarpani = newNobet;
    t.sterilizasyon = newSteril;
    t.tartiUcreti = newTarti;
    return t;
}

MajistralTarife MajistralTarife::fromJson(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const Record root = Record::parse(text->toStdString(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return {};

    QHash<QString, Record> stored;
    if (const auto list = root.find("preparatlar"); list != root.end() && list->is_array()) {
        for (const Record& element : *list) {
            if (!element.is_object())
                continue;
            const auto id = element.find("id");
            if (id == element.end() || !id->is_string())
                continue;
            stored.insert(QString::fromStdString(id->get<std::string>()), element);
        }
    }

    MajistralTarife t;
    if (const auto tarih = root.find("tarih"); tarih != root.end() && tarih->is_string())
        t.tarih = QString::fromStdString(tarih->get<std::string>());
    t.sterilizasyon = numberOr(root, "sterilizasyon", 0);
    t.tartiUcreti = numberOr(root, "tartiUcreti", 0);
    t.kdvOrani = numberOr(root, "kdvOrani", 0.1);
    t.nobetCarpani = numberOr(root, "nobetCarpani", 1.5);
    for (MajistralPreparat& p : t.preparatlar) {
        const auto it = stored.constFind(p.id);
        if (it == stored.constEnd())
            continue;
        p.tutar = numberOr(*it, "tutar", 0);
        p.ustLimit = numberOr(*it, "ustLimit", 0);
        p.bolunmusMiktar = numberOr(*it, "bolunmusMiktar", 0);
        p.bolunmusTutar = numberOr(*it, "bolunmusTutar", 0);
        p.ggp = numberOr(*it, "ggp", 0);
    }
    return t;
}

QString MajistralTarife::toJson() const
{
    Record root = Record::object();
    root["tarih"] = tarih ? Record(tarih->toStdString()) : Record(nullptr);
    root["sterilizasyon"] = sterilizasyon;
    root["tartiUcreti"] = tartiUcreti;
    root["kdvOrani"] = kdvOrani;
    root["nobetCarpani"] = nobetCarpani;
    Record list = Record::array();
    for (const MajistralPreparat& p : preparatlar) {
        Record item = Record::object();
        item["id"] = p.id.toStdString();
        item["tutar"] = p.tutar;
        item["ustLimit"] = p.ustLimit;
        item["bolunmusMiktar"] = p.bolunmusMiktar;
        item["bolunmusTutar"] = p.bolunmusTutar;
        item["ggp"] = p.ggp;
        list.push_back(std::move(item));
    }
    root["preparatlar"] = std::move(list);
    return QString::fromStdString(root.dump());
}

QString majistralTl(double amount)
{
    // Beyond what a count of kuruş can hold there is nothing sensible to show.
    const double kurus = std::round(std::fabs(amount) * 100.0);
    if (!std::isfinite(kurus) || kurus > 9.0e18)
        return QStringLiteral("—");
    const QString digits = formatMoneyFromCents(qint64(kurus));
    return amount < 0 ? QStringLiteral("-") + digits : digits;
}

std::optional<double> readMajistralNumber(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return 0.0;
    static const QRegularExpression shape(QStringLiteral("^-?[0-9.]*(,[0-9]*)?$"));
    if (!shape.match(s).hasMatch())
        return std::nullopt;
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? s : s.left(comma);
    const QString fraction = comma < 0 ? QString() : s.mid(comma + 1);
    if (whole.contains(QLatin1Char('.'))) {
        static const QRegularExpression grouped(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})+$"));
        if (grouped.match(whole).hasMatch())
            whole.remove(QLatin1Char('.'));
        else if (comma >= 0 || whole.count(QLatin1Char('.')) > 1)
            return std::nullopt; // "1.5,2", "1.2.3": neither grouping nor one decimal point
    }
    QString number = whole;
    if (comma >= 0)
        number += QLatin1Char('.') + fraction;
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const QString MajistralTarifeRepository::kKey = QStringLiteral("majistral_tarife");

MajistralTarife MajistralTarifeRepository::read() const
{
    const auto box = settingsBox();
    if (!box)
        return {};
    const std::optional<Record> value = box->get(kKey);
    if (!value || !value->is_string())
        return MajistralTarife::fromJson(std::nullopt);
    return MajistralTarife::fromJson(QString::fromStdString(value->get<std::string>()));
}

void MajistralTarifeRepository::write(const MajistralTarife& tarife) const
{
    if (const auto box = settingsBox())
        box->put(kKey, Record(tarife.toJson().toStdString()));
}

void MajistralTarifeRepository::clear() const
{
    if (const auto box = settingsBox())
        box->remove(kKey);
}

} // namespace rudo
