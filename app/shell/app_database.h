#pragma once
// The box registry: the fixed order in which start-up opens and seeds the boxes
// (each area names its boxes and opens and seeds them), the schema
// version, the reference boxes of the drug lists and the compaction of the two
// main reference boxes.
#include "storage/box.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace rudo {

class AppDatabase {
public:
    // Finishes or undoes a restore that a crash interrupted, then opens every
    // box of the registry in order (the personal boxes through PersonalBoxes).
    // Throws the first failure; a plain box that cannot be opened (a file
    // error, a lock held by another process) is such a failure.
    static QCoro::Task<> openBoxes();
    // The first menus (into an empty menu box) and the defaults of the record
    // boxes, each only into an empty box.
    static QCoro::Task<> seedDefaults();
    // Opens the drug reference boxes, fills the prices from the built-in asset
    // when empty and lets the repositories release what they keep in memory.
    static QCoro::Task<> openReferenceBoxes();
    // Compacts the menu and content boxes inside the content store's full-box job.
    static QCoro::Task<> compactMainBoxes();

    // Content items plus code-list entries.
    static int totalContentCount();
    // The file of the menu box.
    static QString mainBoxPath();
    // The plain boxes opened by openBoxes, in order (the personal boxes apart).
    static const QStringList& plainBoxNames();
};

class MainBoxes {
public:
    // The menu store: the released in-memory view, or the open menu_nodes box.
    static std::shared_ptr<Box> menu();
    // The open content_items box; throws StorageError while it is closed.
    static std::shared_ptr<Box> content();
};

struct SchemaStatus {
    long long storedVersion = 0;
    long long version = 0;
};

class SchemaMigrations {
public:
    static constexpr int kCurrentVersion = 1;
    // Writes the schema version 1 and the application version (each only when
    // the stored one differs, in one batch) unless a newer schema (2 or more)
    // is stored.
    static QCoro::Task<SchemaStatus> run();
};

} // namespace rudo
