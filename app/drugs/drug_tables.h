#pragma once
// The built-in reference tables of the drug database, compiled into the program
// as Qt resources (assets/data/*.txt): the WHO essential-medicines list, the
// vehicle-warning list, the additional-monitoring list and the Turkish
// Pharmacopoeia index. They are constants: never missing, never changed at run
// time. A table whose first line begins with "#" is partial: it holds only some
// rows of the published list, so a drug missing from it tells nothing.
#include <QString>
#include <optional>

namespace rudo {

enum class DrugTable { whoEml, aracUyari, ekIzleme, turkFarmakopesi };

// The resource path of the table (":/assets/data/who_eml.txt", ...).
QString drugTableResource(DrugTable table);

// The table's text (UTF-8 decoded; read once).
const QString& drugTableText(DrugTable table);

// Whether the table's first line begins with "#".
bool drugTableIsPartial(DrugTable table);

// A number that changes whenever the table's text may have changed; caches
// built from a table compare it to know when to build again.
quint64 drugTableGeneration(DrugTable table);

// Tests: puts the text in place of the built-in table (nothing: the built-in
// table again). Every test starts again from the built-in tables.
void setDrugTableTextForTests(DrugTable table, std::optional<QString> text);

} // namespace rudo
