/*
 * Turns a text table of chambers into a list and answers lookups on it by province or by free
 * text. The lookups share one kept list: allChambers() fills it on first use, and a test table
 * replaces it until the registry's reset empties it, after which the next lookup reads the
 * resource again. Both lookups compare folded text, so table and query must go through the same
 * foldSearch.
 */
#include "central/chambers.h"

#include "core/service_registry.h"
#include "core/turkish_text.h"

#include <QFile>

namespace rudo {

namespace {

const QString kTableResource = QStringLiteral(":/assets/data/bolge_eczaci_odalari.txt");

// An unset optional means "not loaded yet"; an empty list counts as loaded.
std::optional<QList<Chamber>>& kept()
{
    static std::optional<QList<Chamber>> table;
    return table;
}

QString searchTextOf(const Chamber& c)
{
    return foldSearch(c.name + QLatin1Char(' ') + c.provinces.join(QStringLiteral(", ")) + QLatin1Char(' ')
                      + c.address);
}

} // namespace

QList<Chamber> parseChamberTable(const QString& text)
{
    QList<Chamber> chambers;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('|'));
        // Empty parts are kept by the split, so a line whose sixth "|" is its last character still
        // has seven fields and passes with an empty contact.
        if (parts.size() < 7 || parts[0].trimmed().isEmpty())
            continue;
        Chamber c;
        c.name = parts[0];
        for (const QString& province : parts[1].split(QLatin1Char(',')))
            if (const QString p = province.trimmed(); !p.isEmpty())
                c.provinces << p;
        c.phone = parts[2];
        c.email = parts[3];
        c.website = parts[4];
        c.address = parts[5];
        c.contact = parts[6];
        chambers.append(std::move(c));
    }
    return chambers;
}

// The reference points into the kept table, so it must not be held across a reset or a new test
// table.
const QList<Chamber>& allChambers()
{
    if (!kept()) {
        QFile file(kTableResource);
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        kept() = parseChamberTable(text);
    }
    return *kept();
}

std::optional<Chamber> chamberForProvince(const std::optional<QString>& province)
{
    if (!province || province->trimmed().isEmpty())
        return std::nullopt;
    const QString wanted = foldSearch(*province);
    for (const Chamber& c : allChambers())
        for (const QString& p : c.provinces)
            if (foldSearch(p) == wanted)
                return c;
    return std::nullopt;
}

QList<Chamber> searchChambers(const QString& query)
{
    const QString folded = foldSearch(query).trimmed();
    if (folded.isEmpty())
        return allChambers();
    QList<Chamber> found;
    for (const Chamber& c : allChambers())
        if (searchTextOf(c).contains(folded))
            found.append(c);
    return found;
}

void setChamberTableForTests(const QString& text)
{
    kept() = parseChamberTable(text);
    ServiceRegistry::add(QStringLiteral("ChamberTable"), [] { kept().reset(); });
}

} // namespace rudo
