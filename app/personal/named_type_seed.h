#pragma once
// The default records of the named-type boxes ({id, name, createdAt}).
#include <QString>
#include <QStringList>

namespace rudo {

// When the open box holds no record, stores one type per name, in order, each
// under a new id. A locked placeholder box is skipped. Throws StorageError when
// the box is not open or a write fails.
void seedNamedTypesIfEmpty(const QString& boxName, const QStringList& names);

} // namespace rudo
