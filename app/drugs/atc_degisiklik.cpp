/*
 * Translates between retired ATC codes and their replacements. One table of pairs feeds two
 * hashes, one for each direction, and both public functions normalise their input first, so
 * spacing and case do not affect a lookup. Whole codes only are replaced: "L04AA" stays as it is.
 */
#include "drugs/atc_degisiklik.h"

#include <QHash>

#include <utility>

namespace rudo {
namespace {

// Old code -> new code, in the map's order. No new code is itself an old code.
constexpr std::pair<const char*, const char*> kChanges[] = {
    {"J05AB04", "J05AP01"}, {"J05AX16", "J05AP09"}, {"L01XC08", "L01FE02"}, {"L01XC11", "L01FX04"},
    {"L01XC18", "L01FF02"}, {"L01XE11", "L01EX03"}, {"L01XE16", "L01ED01"}, {"L01XX48", "L01XJ02"},
    {"L04AA10", "L04AH01"}, {"L04AA13", "L04AK01"}, {"L04AA18", "L04AH02"}, {"L04AA23", "L04AG03"},
    {"L04AA25", "L04AJ01"}, {"L04AA27", "L04AE01"}, {"L04AA29", "L04AF01"}, {"L04AA31", "L04AK02"},
    {"L04AA33", "L04AG05"}, {"L04AA34", "L04AG06"}, {"L04AA36", "L04AG08"}, {"L04AA37", "L04AF02"},
    {"L04AA38", "L04AE02"}, {"L04AA42", "L04AE03"}, {"L04AA44", "L04AF03"}, {"L04AA51", "L04AG11"},
    {"L04AA52", "L04AG12"}, {"L04AG16", "L04AL02"}, {"N03AX12", "N02BF01"}, {"N03AX16", "N02BF02"},
};

const QHash<QString, QString>& newCodes()
{
    // Built on the first call and then shared; initialising a local static is thread-safe in C++.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const auto& [oldCode, newCode] : kChanges)
            m.insert(QString::fromLatin1(oldCode), QString::fromLatin1(newCode));
        return m;
    }();
    return map;
}

// New code -> its old codes, in the map's order.
const QHash<QString, QStringList>& oldCodes()
{
    static const QHash<QString, QStringList> map = [] {
        QHash<QString, QStringList> m;
        for (const auto& [oldCode, newCode] : kChanges)
            m[QString::fromLatin1(newCode)].append(QString::fromLatin1(oldCode));
        return m;
    }();
    return map;
}

// Removes white space inside the code as well as around it: "l04 aa10" becomes "L04AA10".
QString normalised(const QString& code)
{
    QString out;
    out.reserve(code.size());
    for (const QChar c : code)
        if (!c.isSpace())
            out.append(c);
    return out.toUpper();
}

} // namespace

std::optional<QString> atcGuncel(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    const QString c = normalised(*code);
    if (c.isEmpty())
        return std::nullopt;
    // One lookup is enough, because no new code is itself retired.
    return newCodes().value(c, c);
}

// "N03AX12" gives N03AX12, N02BF01, and "N02BF01" gives N02BF01, N03AX12. A blank code gives a
// list holding one empty text.
QStringList atcEsKodlari(const QString& code)
{
    const QString c = normalised(code);
    const QString current = newCodes().value(c, c);
    QStringList out{c};
    if (current != c)
        out.append(current);
    // The given code already heads the list, so it is skipped here to avoid a duplicate.
    for (const QString& old : oldCodes().value(current))
        if (old != c)
            out.append(old);
    return out;
}

} // namespace rudo
