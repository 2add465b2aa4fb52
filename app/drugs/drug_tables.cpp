/*
 * Serves each table's text from two layers: a replacement set by a test hides the built-in text,
 * which is read from its Qt resource on first request and then kept. Both layers and the
 * generation counters sit in one function-local static, indexed by the enum value. A generation
 * rises when a replacement is set or dropped, but not on the first read, because until then no
 * caller has seen a text that could differ.
 */
#include "drugs/drug_tables.h"

#include "core/service_registry.h"

#include <QFile>

#include <array>

namespace rudo {
namespace {

// Has to equal the number of DrugTable enumerators, since slot() uses the enum value (0 to 3)
// directly as an array index.
constexpr std::size_t kTables = 4;

struct Texts {
    std::array<std::optional<QString>, kTables> builtIn;
    std::array<std::optional<QString>, kTables> replaced;
    // Never reset: a cache built before a reset must see a new number after it.
    std::array<quint64, kTables> generation{};
};

Texts& texts()
{
    static Texts t;
    return t;
}

std::size_t slot(DrugTable table) { return static_cast<std::size_t>(table); }

void registerReset()
{
    ServiceRegistry::add(QStringLiteral("DrugTables"), [] {
        Texts& t = texts();
        // Only a slot that holds a replacement gets a new number, so caches built from untouched
        // built-in tables stay valid.
        for (std::size_t i = 0; i < kTables; ++i) {
            if (t.replaced[i]) {
                t.replaced[i].reset();
                ++t.generation[i];
            }
        }
    });
}

} // namespace

QString drugTableResource(DrugTable table)
{
    switch (table) {
    case DrugTable::whoEml:
        return QStringLiteral(":/assets/data/who_eml.txt");
    case DrugTable::aracUyari:
        return QStringLiteral(":/assets/data/arac_uyari.txt");
    case DrugTable::ekIzleme:
        return QStringLiteral(":/assets/data/ek_izleme.txt");
    case DrugTable::turkFarmakopesi:
        return QStringLiteral(":/assets/data/turk_farmakopesi.txt");
    }
    return {};
}

const QString& drugTableText(DrugTable table)
{
    Texts& t = texts();
    const std::size_t i = slot(table);
    if (t.replaced[i])
        return *t.replaced[i];
    // A resource that cannot be opened is stored as an empty text, so it is not tried again on
    // later calls.
    if (!t.builtIn[i]) {
        QFile f(drugTableResource(table));
        t.builtIn[i] = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    return *t.builtIn[i];
}

bool drugTableIsPartial(DrugTable table)
{
    const QString& text = drugTableText(table);
    return text.startsWith(QLatin1Char('#'));
}

quint64 drugTableGeneration(DrugTable table) { return texts().generation[slot(table)]; }

void setDrugTableTextForTests(DrugTable table, std::optional<QString> text)
{
    Texts& t = texts();
    const std::size_t i = slot(table);
    t.replaced[i] = std::move(text);
    ++t.generation[i];
    registerReset();
}

} // namespace rudo
