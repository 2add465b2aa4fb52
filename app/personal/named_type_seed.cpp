/*
 * Seeds a box through a temporary repository, sparing callers the NamedType header.
 */
#include "personal/named_type_seed.h"

#include "personal/named_type.h"

namespace rudo {

void seedNamedTypesIfEmpty(const QString& boxName, const QStringList& names)
{
    NamedTypeRepository(boxName).seedIfEmpty(names);
}

} // namespace rudo
