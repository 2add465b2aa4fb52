#pragma once
// The user library: works filed as library notes in the menu tree. Published
// works lie under the root menu "KÜTÜPHANE VE KAYNAKLAR" in a sub-menu named
// after their type; pending and rejected submissions in its unpublished
// sub-menu "Onay Bekleyen Gönderiler". A work's file goes to the document store.
#include "reference/content_item.h"
#include "reference/library_resource.h"
#include "reference/menu_node.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// A library note and the work it holds.
struct LibraryEntry {
    ContentItem item;
    LibraryResource resource;
};

class LibraryService {
public:
    static inline const QString kRootTitle = QStringLiteral("KÜTÜPHANE VE KAYNAKLAR");
    static inline const QString kPendingTitle = QStringLiteral("Onay Bekleyen Gönderiler");

    // Whether the menu or one of its ancestors (at most 64 menus, read through
    // the menu box) is the library root; false for none and for unreadable menus.
    static bool isInLibrary(const std::optional<QString>& menuId);
    // Every library work, by item title lower-cased.
    static std::vector<LibraryEntry> all();
    // The submissions of one user (name matched trimmed, in any case), newest first.
    static std::vector<LibraryEntry> submissionsBy(const QString& userName);

    // Stores the work (a new note when no item is given) in its target menu and
    // yields the stored item. Document bytes go to the document store first; a
    // replaced document is deleted once the item is stored.
    static QCoro::Task<ContentItem> save(LibraryResource work, std::optional<ContentItem> existing = std::nullopt,
                                         std::optional<QByteArray> documentBytes = std::nullopt,
                                         std::optional<QString> documentName = std::nullopt);
    // Checks the submitter and the rights, marks the work pending and saves it as
    // a new item. ArgumentError with the Turkish reason; nothing is stored then.
    static QCoro::Task<ContentItem> submit(LibraryResource work, std::optional<QByteArray> documentBytes,
                                           std::optional<QString> documentName, bool rightsAccepted, QString submitter);
    // Publish or reject a submission; both need the publishing right
    // (ArgumentError "Bu işlem için yayın yetkisi gerekir." and nothing changes).
    static QCoro::Task<ContentItem> approve(ContentItem item, LibraryResource work);
    static QCoro::Task<ContentItem> reject(ContentItem item, LibraryResource work, QString reason);

    // The library root menu and its pending menu (kept unpublished), created
    // when missing.
    static QCoro::Task<MenuNode> ensurePath();
    static QCoro::Task<MenuNode> ensurePendingMenu();
};

} // namespace rudo
