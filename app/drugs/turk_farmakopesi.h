#pragma once
// The index of the Turkish Pharmacopoeia 2017 and its supplements 7.1 to 7.3
// (built in): TF numbers, Turkish, English and Latin titles, the source
// pharmacopoeia reference and the places of publication. The monograph texts
// are not part of the program. The index is searched by words, and a drug's
// active substances find the monographs whose Turkish titles match them.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rudo {

// The agency's pharmacopoeia web site, named in the index's source lines.
inline const QString kTurkFarmakopesiHost = QStringLiteral("www.titck.gov.tr");

enum class TfTur { monograf, majistral, genel };

QString tfTurKodu(TfTur tur);    // "TFB", "TFM", "TFA"
QString tfTurEtiketi(TfTur tur); // "Monograf", "Majistral monograf", "Genel bölüm / yöntem"

// The readable name of a source reference: "01/2011:1881" -> "Avrupa
// Farmakopesi · 01/2011:1881", "USP" -> "ABD Farmakopesi (USP)", "EANM" -> "EANM".
QString kaynakAdi(const QString& kaynak);

struct TfKayit {
    TfTur tur = TfTur::monograf;
    QString tfNo; // "TFB-01/2018:00001"; empty in a few entries
    QString turkce;
    QString ingilizce;
    QString latince;
    QString kaynak;           // "EP-01/2017:2589", "USP", ...; may be empty
    QStringList yayinYerleri; // newest first

    // turkce, or ingilizce when turkce is empty.
    QString ad() const { return turkce.isEmpty() ? ingilizce : turkce; }
    QString kaynakAdi() const { return rudo::kaynakAdi(kaynak); }
};

// How a substance matched a title: whole, without its hydrate words, without
// its hydrate and salt words.
enum class TfEslesme { tam, hidrat, tuz };

struct TfIlacEslesmesi {
    QString ifade; // the trimmed part of the drug's substance text that matched
    TfEslesme eslesme = TfEslesme::tam;
    std::vector<TfKayit> kayitlar; // never empty
};

// Every entry in index order (parsed on the first call).
const std::vector<TfKayit>& turkFarmakopesiKayitlari();

// The entries of the kind (every kind for none) whose folded Turkish, English
// and Latin titles and TF number contain every word of the query.
std::vector<TfKayit> turkFarmakopesiAra(const QString& query, std::optional<TfTur> tur = std::nullopt);

// The monographs matching each part of a drug's active-substance text (parts
// split at "+", ",", ";" and "/"), in the order of the parts; an entry found by
// an earlier part is not listed again.
std::vector<TfIlacEslesmesi> turkFarmakopesiFor(const std::optional<QString>& etkinMadde);

} // namespace rudo
