#pragma once
// The store of the box content_items. Its memory cache and serial write queue
// are not built yet: reads and writes go to the open box.
#include "platform/box.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace rudo {

class ContentStore {
public:
    // Moves the content items into memory and closes the box (nothing yet).
    static QCoro::Task<> release();
    // The stored record of a content item, or nothing.
    static std::optional<Record> read(const QString& id);
    // Writes one content record.
    static QCoro::Task<> write(QString id, Record record);
    // The number of content items.
    static int length();
    // Runs a job that needs the full boxes open.
    static QCoro::Task<> withFullBox(std::function<QCoro::Task<>()> job);
};

} // namespace rudo
