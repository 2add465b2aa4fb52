#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace rudo {

// Read-only access to the built-in assets ("assets/..." paths). They are looked
// up in an "assets" folder beside the program, then one level up, then in the
// source tree the program was built from.
class AssetStore {
public:
    // The asset's bytes, or nothing when no such asset exists.
    static std::optional<QByteArray> read(const QString& assetPath);
    // The file path of an asset, or an empty text.
    static QString locate(const QString& assetPath);
    // Tests may point the store at another root folder ("" restores the search).
    static void setRootOverride(const QString& root);
};

} // namespace rudo
