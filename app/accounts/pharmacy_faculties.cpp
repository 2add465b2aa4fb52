/*
 * Holds a fixed list of faculty names and answers two kinds of lookup over it.
 * canonicalPharmacyFaculty demands the whole name and gives back the list's own spelling, while
 * searchPharmacyFaculties accepts fragments in any order and gives back the entries that hold them
 * all. Both bring the typed text to Turkish upper case and handle white space through one shared
 * pattern, whereas the entries are used as they stand. The list is built on the first call and not
 * changed afterwards.
 */
#include "accounts/pharmacy_faculties.h"

#include "core/turkish_text.h"

#include <QRegularExpression>

namespace rudo {

namespace {
const QRegularExpression& whiteSpaceRuns()
{
    // Compiled on first use and kept, since a search may run at every keystroke. The Unicode
    // option lets \s also match spaces outside ASCII, such as the no-break space that pasted text
    // can carry.
    static const QRegularExpression re(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}
} // namespace

const QStringList& pharmacyFaculties()
{
    static const QStringList list = {
        QStringLiteral("ACIBADEM MEHMET ALİ AYDINLAR ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ADIYAMAN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("AFYONKARAHİSAR SAĞLIK BİLİMLERİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("AĞRI İBRAHİM ÇEÇEN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ALTINBAŞ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ANADOLU ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ANKARA MEDİPOL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ANKARA ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ATATÜRK ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("BAHÇEŞEHİR ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("BAŞKENT ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("BEZM-İ ALEM VAKIF ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("BİRUNİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ÇUKUROVA ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("DİCLE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("DOĞU AKDENİZ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("DÜZCE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("EGE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ERCİYES ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ERZİNCAN BİNALİ YILDIRIM ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("FENERBAHÇE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("FIRAT ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("GAZİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("GİRNE AMERİKAN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("HACETTEPE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("HARRAN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İNÖNÜ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL AYDIN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL KENT ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL MEDİPOL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL OKAN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL SAĞLIK VE TEKNOLOJİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL ÜNİVERSİTESİ-CERRAHPAŞA ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTANBUL YENİ YÜZYIL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İSTİNYE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("İZMİR KATİP ÇELEBİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("KARADENİZ TEKNİK ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("KOCAELİ SAĞLIK VE TEKNOLOJİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("LOKMAN HEKİM ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("MARMARA ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("MERSİN ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ONDOKUZ MAYIS ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("SAĞLIK BİLİMLERİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("SELÇUK ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("SİVAS CUMHURİYET ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("SÜLEYMAN DEMİREL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("TOKAT GAZİOSMANPAŞA ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("TRAKYA ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ULUSLARARASI KIBRIS ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("VAN YÜZÜNCÜ YIL ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("YAKIN DOĞU ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("YEDİTEPE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
        QStringLiteral("ZONGULDAK BÜLENT ECEVİT ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"),
    };
    return list;
}

std::optional<QString> canonicalPharmacyFaculty(const QString& text)
{
    // Trimming comes first, because a leading run would otherwise shrink to one space and spoil
    // the equality test. For example, "  ege   üniversitesi eczacılık fakültesi" becomes "EGE
    // ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ", which is in the list.
    const QString key = turkishUpper(text.trimmed().replace(whiteSpaceRuns(), QStringLiteral(" ")));
    for (const QString& entry : pharmacyFaculties())
        if (entry == key)
            return entry;
    // Empty text ends here too, as no entry is empty, and so does part of a name: "ege" alone is a
    // match for the search but not for this function.
    return std::nullopt;
}

QStringList searchPharmacyFaculties(const QString& query)
{
    // "med ist" gives the pieces MED and İST, and only the İSTANBUL MEDİPOL entry contains both. A
    // piece may match in the middle of a word, and the order of the pieces does not matter.
    const QStringList pieces = turkishUpper(query.trimmed()).split(whiteSpaceRuns(), Qt::SkipEmptyParts);
    // A query of nothing but white space also leaves no pieces and so lists everything.
    if (pieces.isEmpty())
        return pharmacyFaculties();
    QStringList out;
    for (const QString& entry : pharmacyFaculties()) {
        bool all = true;
        for (const QString& p : pieces)
            if (!entry.contains(p)) {
                // One absent piece rules the entry out, so the remaining pieces need no look.
                all = false;
                break;
            }
        if (all)
            out << entry;
    }
    return out;
}

} // namespace rudo
