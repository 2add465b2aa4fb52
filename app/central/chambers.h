#pragma once
// The built-in directory of the 60 regional chambers of pharmacists that
// together serve Türkiye's 81 provinces (the resource
// ":/assets/data/bolge_eczaci_odalari.txt"), a province's chamber and a search.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

struct Chamber {
    QString name; // "Ankara Eczacı Odası"; also the key of its stored news
    QStringList provinces;
    QString phone; // as written, with spaces and brackets
    QString email;
    QString website;
    QString address;
    QString contact;

    friend bool operator==(const Chamber&, const Chamber&) = default;
};

// The chambers of a table text: one line per chamber with seven fields split
// at every "|": name, provinces (split at ",", trimmed, empty parts dropped),
// phone, e-mail, web site, address and contact (those five as written). Blank
// lines, lines of fewer than seven fields and lines with an empty name are
// skipped; fields after the seventh are ignored.
QList<Chamber> parseChamberTable(const QString& text);

// The built-in table in its order, read once and kept.
const QList<Chamber>& allChambers();
// The first chamber one of whose provinces equals the province once both are
// folded (foldSearch); nothing for none or a blank province.
std::optional<Chamber> chamberForProvince(const std::optional<QString>& province);
// The chambers whose folded "name provinces address" contains the folded,
// trimmed query; all of them for an empty query. Phone, e-mail and web site
// are not searched.
QList<Chamber> searchChambers(const QString& query);

// Tests put a table of their own in place of the built-in one (the
// ServiceRegistry's reset restores it).
void setChamberTableForTests(const QString& text);

} // namespace rudo
