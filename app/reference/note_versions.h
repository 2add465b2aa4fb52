#pragma once
// Earlier texts of edited notes, kept in the box "content_versions".
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace rudo {

class NoteVersions {
public:
    // Keeps the previous text of a note as a version when it changed; yields
    // whether a version was stored. Versions are not kept yet: stores nothing.
    static QCoro::Task<bool> recordIfChanged(std::shared_ptr<Box> box, QString contentItemId,
                                             std::optional<QString> newText,
                                             std::optional<QString> previousText);
};

} // namespace rudo
