#pragma once
// Set-up shared by the benchmarks over the reference menus.
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace rudo::bench {

// The menu, content and code-list boxes of a fresh store in `dir` (the
// settings box is opened too), with `dir` as the documents folder; the stores
// and services a benchmark before may have left are reset first.
struct ReferenceBoxes {
    std::shared_ptr<Box> menus;
    std::shared_ptr<Box> contents;
    std::shared_ptr<Box> codes;
};
ReferenceBoxes openReferenceBoxes(const QString& dir);

// Releases the content, menu and code-list stores into their caches.
QCoro::Task<> releaseReferenceStores();

} // namespace rudo::bench
