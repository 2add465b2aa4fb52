#pragma once
// The boxes of the data packs.
#include <QString>

namespace rudo {

inline const QString kDataPackMetaBox = QStringLiteral("data_pack_meta");

// Start-up: opens the data pack metadata box plain; throws on failure.
void openDataPackBoxes();

} // namespace rudo
