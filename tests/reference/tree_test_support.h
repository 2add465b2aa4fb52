/*
 * Builds menu nodes, notes and code lists in memory and stores them in named boxes under their own
 * ids, so a test can seed a tree without going through the repositories. SetUp only points
 * BoxStore at the documents folder and opens no box by name; openReferenceBoxes and open do that.
 * The free functions node and item build the same types for tests that need no storage.
 */
#pragma once
// The fixture of the reference tree tests: boxes in the test's documents folder,
// every store and cache reset (through the ServiceRegistry) before the boxes close.
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "reference/code_list_store.h"
#include "reference/content_item.h"
#include "reference/content_repository.h"
#include "reference/content_store.h"
#include "reference/menu_fill.h"
#include "reference/menu_node.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/reference_boxes.h"
#include "reference/reference_stores.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "storage/safe_decode.h"
#include "system/system_boxes.h"

#include <QFile>
#include <gtest/gtest.h>

namespace rudo::test {

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { BoxStore::init(AppPaths::documentsDir()); }
    void TearDown() override
    {
        ServiceRegistry::resetForTests(); // the released menu view leaves the box registry first
        BoxStore::closeAll();
    }

    static std::shared_ptr<Box> open(const QString& name) { return BoxStore::openBox(name); }
    static void openReferenceBoxes()
    {
        open(kMenuBox);
        open(kContentBox);
        open(kCodeListBox);
        open(kSettingsBox);
    }
    // Hands the three releases to runTask in turn: contents, menus, code lists. It closes no box
    // itself; that is left to TearDown.
    static void releaseAll()
    {
        runTask(ContentStore::release());
        runTask(MenuStore::release());
        runTask(CodeListStore::release());
    }
    // Looks at the disk rather than asking BoxStore, so a test can check the lock file of one box
    // by name.
    static bool lockExists(const QString& name)
    {
        return QFile::exists(boxFilePath(AppPaths::documentsDir(), name, kLockFileExtension));
    }

    // Without a parent, parentId stays empty, which makes the node a root.
    static MenuNode menu(const char* id, const char* title, std::optional<QString> parent = {}, int sort = 0)
    {
        MenuNode n;
        n.id = QString::fromUtf8(id);
        n.title = QString::fromUtf8(title);
        n.parentId = parent;
        n.sortOrder = sort;
        return n;
    }
    // The title is the id, so a row for note("n1", "k") reads n1. The creation time is fixed to
    // keep the clock out of the results.
    static ContentItem note(const char* id, const char* menuId, int sort = 0, const char* text = "metin")
    {
        ContentItem c;
        c.id = QString::fromUtf8(id);
        c.menuNodeId = QString::fromUtf8(menuId);
        c.type = ContentType::note;
        c.title = QString::fromUtf8(id);
        c.sortOrder = sort;
        c.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
        c.noteText = QString::fromUtf8(text);
        return c;
    }
    static void putMenu(const MenuNode& n) { BoxStore::box(kMenuBox)->put(n.id, n.toMap()); }
    static void putItem(const ContentItem& c) { BoxStore::box(kContentBox)->put(c.id, c.toMap()); }
    // Makes a flat array in the given order. Code lists use it as pairs: {"A00", "A00 - Kolera"}
    // is one entry, its code followed by its title.
    static Record list(std::initializer_list<const char*> texts)
    {
        Record r = Record::array();
        for (const char* t : texts)
            r.push_back(t);
        return r;
    }
};

// A menu node or content item with just the fields the tree walks need.
inline MenuNode node(const char* id, const char* title, const char* parent = nullptr)
{
    MenuNode n;
    n.id = QString::fromUtf8(id);
    n.title = QString::fromUtf8(title);
    if (parent)
        n.parentId = QString::fromUtf8(parent);
    return n;
}

// Type, order, date and text keep the defaults of ContentItem.
inline ContentItem item(const char* id, const char* menuId)
{
    ContentItem c;
    c.id = QString::fromUtf8(id);
    c.menuNodeId = QString::fromUtf8(menuId);
    c.title = c.id;
    return c;
}

} // namespace rudo::test
