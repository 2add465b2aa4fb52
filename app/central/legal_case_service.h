#pragma once
// Files court-case records as case notes in the case archive: the root menu
// "HUKUK", below it "ECZACI DAVALARI", below that one folder per case type,
// each note with an optional decision document.
#include "central/legal_case.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace rudo {

class LegalCaseService {
public:
    static inline const QString kRootTitle = QStringLiteral("HUKUK");
    static inline const QString kArchiveTitle = QStringLiteral("ECZACI DAVALARI");

    // The "ECZACI DAVALARI" menu, made (and "HUKUK" with it) when missing.
    // Titles match trimmed, in Turkish lower case, with white-space runs as one space.
    static QCoro::Task<MenuNode> ensurePath();
    // Stores the case as a note in its case type's folder (made when missing;
    // ECZACI DAVALARI itself for an empty type) and yields the stored item.
    // New bytes are stored as the decision document before any note is written
    // (ArgumentError for an empty or too large one); the replaced or removed
    // document is deleted once the item no longer points to it; an item whose
    // type changed moves to its new folder.
    static QCoro::Task<ContentItem> save(LegalCase legalCase, std::optional<QByteArray> documentBytes,
                                         std::optional<QString> documentName, std::optional<ContentItem> item,
                                         bool removeDocument);
    // Whether the menu is ECZACI DAVALARI or lies below it (at most 64 menus
    // are looked at, the menu itself included).
    static bool isInArchive(const QString& menuId);
    // The first child of the menu (a root for nothing) whose title matches, normalised.
    static std::optional<MenuNode> childTitled(const std::optional<QString>& parentId, const QString& title);
};

} // namespace rudo
