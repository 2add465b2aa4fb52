/*
 * Opens boxes of the reference tree and gives an empty menu box its first two-level tree. The
 * fixed groups become flat records in which a child points to its group through the group's fresh
 * id, and list position becomes sort order. Seeding works on a menu box that is already open, so
 * the main boxes are opened before it.
 */
#include "reference/reference_boxes.h"

#include "core/record_time.h"
#include "storage/box_compaction_rule.h"
#include "storage/box_files.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {
namespace {

struct MenuGroup {
    QString title;
    QStringList children;
};

// Reordering entries here changes the sort order of newly seeded boxes only; a box with records
// keeps what it has.
const std::vector<MenuGroup>& initialMenus()
{
    static const std::vector<MenuGroup> groups{
        {QStringLiteral("HUKUK"),
         {QStringLiteral("YASALAR"), QStringLiteral("YÖNETMELİKLER"), QStringLiteral("TÜZÜKLER"),
          QStringLiteral("DİĞER")}},
        {QStringLiteral("SGK"),
         {QStringLiteral("PROTOKOL"), QStringLiteral("SUT"), QStringLiteral("SUT EKLERİ"), QStringLiteral("ED-NORMAL"),
          QStringLiteral("ED-ONKOLOJİ"), QStringLiteral("RESMİ YAZIŞMALAR")}},
        {QStringLiteral("BİLİMSEL"),
         {QStringLiteral("ICD-10"), QStringLiteral("ICD-11"), QStringLiteral("ATC"), QStringLiteral("NFC")}},
        {QStringLiteral("ECZANE"), {QStringLiteral("KISITLI DAĞITIM")}},
        {QStringLiteral("EDEBİYAT"), {QStringLiteral("DENEME")}},
    };
    return groups;
}

Record menuRecord(const QString& id, const QString& title, const std::optional<QString>& parentId, int sortOrder)
{
    Record r = Record::object();
    r["id"] = id.toStdString();
    r["title"] = title.toStdString();
    // A top-level menu stores an explicit null, so the key is present in both cases.
    r["parentId"] = parentId ? Record(parentId->toStdString()) : Record(nullptr);
    r["sortOrder"] = sortOrder;
    r["colorHex"] = nullptr;
    r["isPublished"] = true;
    return r;
}

} // namespace

void openMainReferenceBoxes()
{
    openPlainBox(kMenuBox, mainBoxOptions());
    openPlainBox(kContentBox, mainBoxOptions());
}

void openCodeListBox() { openPlainBox(kCodeListBox); }

void openContentVersionsBox() { openPlainBox(kContentVersionsBox); }

void seedInitialMenus(Box& menu)
{
    if (!menu.isEmpty())
        return;
    // One batch: a cut leaves the box empty, and the next start seeds it again.
    std::vector<std::pair<BoxKey, Record>> nodes;
    int rootOrder = 0;
    for (const MenuGroup& group : initialMenus()) {
        const QString rootId = newRecordId();
        nodes.emplace_back(rootId, menuRecord(rootId, group.title, std::nullopt, rootOrder++));
        // Numbering restarts in each group: SGK is root 1, and its child SUT also gets 1, under
        // SGK's id.
        int childOrder = 0;
        for (const QString& child : group.children) {
            const QString id = newRecordId();
            nodes.emplace_back(id, menuRecord(id, child, rootId, childOrder++));
        }
    }
    menu.putAll(nodes);
}

} // namespace rudo
