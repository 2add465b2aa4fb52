#pragma once
// The user library of works filed in the menu tree. Not built yet: no menu lies
// in the library.
#include <QString>

#include <optional>

namespace rudo {

class LibraryService {
public:
    // Whether the menu lies under the library's root menu; always false for now.
    static bool isInLibrary(const std::optional<QString>& menuId);
};

} // namespace rudo
