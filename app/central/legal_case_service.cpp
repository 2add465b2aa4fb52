/*
 * Files a court case as a note in the menu tree and tells whether a menu belongs to that archive.
 * save() first makes sure of the folders, then stores a new document, then writes the note, and
 * only after that deletes the replaced document and moves the note if its folder changed. The
 * order matters, because a step that throws leaves the later ones undone. Menus are found by
 * normalised title, not by a stored id.
 */
#include "central/legal_case_service.h"

#include "core/normalize_import_title.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"

namespace rudo {
namespace {

// Bounds the climb in isInArchive(), which would not end if parent links formed a loop.
constexpr int kMaxMenuWalk = 64;

// Takes its arguments by value, because the coroutine frame must own them while addNode() is
// awaited.
QCoro::Task<MenuNode> childOrNew(std::optional<QString> parentId, QString title)
{
    MenuNode node;
    const std::optional<MenuNode> found = LegalCaseService::childTitled(parentId, title);
    if (found)
        node = *found;
    else
        node = co_await MenuRepository::addNode(parentId, title);
    co_return node;
}

} // namespace

std::optional<MenuNode> LegalCaseService::childTitled(const std::optional<QString>& parentId, const QString& title)
{
    const QString wanted = normalizeImportTitle(title);
    for (const MenuNode& node : MenuRepository::childrenOf(parentId))
        if (normalizeImportTitle(node.title) == wanted)
            return node;
    return std::nullopt;
}

QCoro::Task<MenuNode> LegalCaseService::ensurePath()
{
    const std::optional<QString> noParent;
    const QString rootTitle = kRootTitle;
    const MenuNode root = co_await childOrNew(noParent, rootTitle);
    const std::optional<QString> rootId = root.id;
    const QString archiveTitle = kArchiveTitle;
    MenuNode archive = co_await childOrNew(rootId, archiveTitle);
    co_return archive;
}

QCoro::Task<ContentItem> LegalCaseService::save(LegalCase legalCase, std::optional<QByteArray> documentBytes,
                                                std::optional<QString> documentName, std::optional<ContentItem> item,
                                                bool removeDocument)
{
    MenuNode target = co_await ensurePath();
    const QString type = legalCase.caseType.trimmed();
    if (!type.isEmpty()) {
        const std::optional<QString> archiveId = target.id;
        target = co_await childOrNew(archiveId, type);
    }

    // Before any note is written, so a refused document leaves the note as it was.
    std::optional<QString> documentId;
    // The name is used only together with new bytes; documentName alone changes nothing.
    const QString fileName = documentName.value_or(QStringLiteral("karar"));
    if (documentBytes)
        documentId = DocumentStore::put(*documentBytes, fileName);

    const QString noteText = legalCase.toNoteText();
    const QString title = legalCase.displayTitle();
    ContentItem stored;
    if (item) {
        stored = *item;
        stored.title = title;
        stored.noteText = noteText;
    } else {
        const QString targetId = target.id;
        stored = co_await ContentRepository::addNote(targetId, title, noteText);
    }

    // Kept before fileId changes, for the deletion further down. New bytes win over removeDocument
    // when both are given.
    const std::optional<QString> previousDocument = stored.fileId;
    if (documentId) {
        stored.fileId = documentId;
        stored.fileName = fileName;
    } else if (removeDocument) {
        stored.fileId.reset();
        stored.fileName.reset();
    }
    const QString source = legalCase.source.trimmed();
    stored.source = source.isEmpty() ? QStringLiteral("Mahkeme kararı: ") + legalCase.court.trimmed() : source;
    if (legalCase.decisionDate)
        stored.sourceDate = LegalCase::formatDate(*legalCase.decisionDate);
    // Only a missing or empty status is filled in, so editing a case keeps the status its note
    // already has.
    if (!stored.reviewStatus || stored.reviewStatus->isEmpty())
        stored.reviewStatus = QStringLiteral("derleme");
    const ContentItem toStore = stored;
    co_await ContentRepository::update(toStore);

    // If update() throws, this is not reached and the old document is still there. When put()
    // gives the id the item already had, nothing is deleted.
    if (previousDocument && !previousDocument->isEmpty() && previousDocument != stored.fileId)
        DocumentStore::remove(*previousDocument);
    if (stored.menuNodeId != target.id) {
        const QString targetId = target.id;
        stored = co_await ContentRepository::moveTo(toStore, targetId);
    }
    co_return stored;
}

bool LegalCaseService::isInArchive(const QString& menuId)
{
    // Only the title is compared, so a menu of this title counts under whatever parent. From a
    // case type folder the first step looks at the folder and the second finds the archive; from a
    // root "HUKUK" no parent is left after the first step, and the answer is false.
    const QString wanted = normalizeImportTitle(kArchiveTitle);
    std::optional<QString> id = menuId;
    try {
        for (int i = 0; id && i < kMaxMenuWalk; ++i) {
            const std::optional<MenuNode> node = MenuRepository::findById(*id);
            if (!node)
                return false;
            if (normalizeImportTitle(node->title) == wanted)
                return true;
            id = node->parentId;
        }
    } catch (const std::exception&) {
        // An unreadable menu ends the walk.
    }
    return false;
}

} // namespace rudo
