#include "reference/note_versions.h"

namespace rudo {

QCoro::Task<bool> NoteVersions::recordIfChanged(std::shared_ptr<Box>, QString, std::optional<QString>,
                                                std::optional<QString>)
{
    co_return false;
}

} // namespace rudo
