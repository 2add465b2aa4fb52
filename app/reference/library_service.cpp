/*
 * Files library works as note items in the menu tree and finds them again. submit, approve and
 * reject check their conditions, set the status and hand over to save, which picks the target menu
 * from that status, stores document and note, and moves the item if it lies elsewhere. Reading
 * goes the other way: all keeps the items under the library root whose note text parses as a work,
 * and submissionsBy filters that list. Menus are recognised by normalised title, not by id, so
 * renaming the root menu takes its works out of the library.
 */
#include "reference/library_service.h"

#include "accounts/auth_controller.h"
#include "core/app_errors.h"
#include "core/normalize_import_title.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"

#include <QHash>

#include <algorithm>

namespace rudo {
namespace {

// Bounds the walk up the parents, so that it ends even when damaged records make a menu its own
// ancestor.
constexpr int kMaxMenuWalk = 64;

// The first child of the menu (by sortOrder) whose title matches, normalised.
std::optional<MenuNode> childTitled(const std::optional<QString>& parentId, const QString& title)
{
    const QString wanted = normalizeImportTitle(title);
    for (const MenuNode& node : MenuRepository::childrenOf(parentId)) {
        if (normalizeImportTitle(node.title) == wanted)
            return node;
    }
    return std::nullopt;
}

// Pending and rejected works share the pending menu. An approved work, or one without a status,
// goes to the sub-menu of its type, which is created on first use; without a type it goes to the
// root itself.
QCoro::Task<MenuNode> targetMenu(LibraryResource work)
{
    MenuNode target;
    if (work.status == LibrarySubmissionStatus::pending || work.status == LibrarySubmissionStatus::rejected) {
        target = co_await LibraryService::ensurePendingMenu();
        co_return target;
    }
    target = co_await LibraryService::ensurePath();
    const QString type = work.type.trimmed();
    if (type.isEmpty())
        co_return target;
    const std::optional<MenuNode> child = childTitled(target.id, type);
    if (child) {
        target = *child;
    } else {
        const QString rootId = target.id;
        target = co_await MenuRepository::addNode(rootId, type);
    }
    co_return target;
}

void requirePublishRight()
{
    if (!AuthController::instance().canPublish())
        throw ArgumentError(QStringLiteral("Bu işlem için yayın yetkisi gerekir."));
}

} // namespace

// Climbs from the menu through its parents until a title matches. The match counts at whatever
// depth it occurs, and the start menu itself is tested too, so the root counts as part of the
// library.
bool LibraryService::isInLibrary(const std::optional<QString>& menuId)
{
    const QString wanted = normalizeImportTitle(kRootTitle);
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
        // An unreadable menu box counts as a missing menu.
    }
    return false;
}

std::vector<LibraryEntry> LibraryService::all()
{
    std::vector<LibraryEntry> out;
    QHash<QString, bool> inLibrary; // per menu id, so each menu is walked once
    for (const ContentItem& item : ContentRepository::all()) {
        // Negative answers are kept as well, so a menu outside the library with many items is also
        // walked just once.
        auto known = inLibrary.constFind(item.menuNodeId);
        if (known == inLibrary.constEnd())
            known = inLibrary.insert(item.menuNodeId, isInLibrary(item.menuNodeId));
        if (!known.value())
            continue;
        // An item without note text is parsed as empty text, which lacks the marker and is passed
        // over.
        if (std::optional<LibraryResource> work = LibraryResource::tryParse(item.noteText.value_or(QString()),
                                                                            item.title))
            out.push_back({item, std::move(*work)});
    }
    // The stable sort leaves works with equal titles in the order of the repository.
    std::stable_sort(out.begin(), out.end(), [](const LibraryEntry& a, const LibraryEntry& b) {
        return a.item.title.toLower() < b.item.title.toLower();
    });
    return out;
}

std::vector<LibraryEntry> LibraryService::submissionsBy(const QString& userName)
{
    // A blank name must not match anything, hence the early return. The stored name needs no
    // trimming here because tryParse has trimmed the value.
    const QString user = userName.trimmed().toLower();
    if (user.isEmpty())
        return {};
    std::vector<LibraryEntry> out;
    for (LibraryEntry& entry : all()) {
        if (entry.resource.isSubmission() && entry.resource.submittedBy.toLower() == user)
            out.push_back(std::move(entry));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LibraryEntry& a, const LibraryEntry& b) { return a.item.createdAt > b.item.createdAt; });
    return out;
}

// The order of the steps matters: the document is stored before the item that refers to it, and an
// old document is removed only after the item has been updated. A failure on the way can therefore
// leave an unused document or menu behind, but not an item whose file was deleted first.
QCoro::Task<ContentItem> LibraryService::save(LibraryResource work, std::optional<ContentItem> existing,
                                              std::optional<QByteArray> documentBytes,
                                              std::optional<QString> documentName)
{
    const MenuNode target = co_await targetMenu(work);
    std::optional<QString> documentId;
    if (documentBytes)
        documentId = DocumentStore::put(*documentBytes, documentName.value_or(work.displayTitle()));
    const QString noteText = work.toNoteText();
    ContentItem item;
    if (existing)
        item = *existing;
    else
        item = co_await ContentRepository::addNote(target.id, work.displayTitle(), noteText);

    // Taken before fileId is overwritten, to know below which document was replaced. If no new
    // bytes came, both ids are equal and nothing is removed, so approving or rejecting keeps the
    // document.
    const std::optional<QString> previousFile = item.fileId;
    item.title = work.displayTitle();
    item.noteText = noteText;
    // A blank source leaves the item's own source as it was, although the note text then has no
    // source line.
    if (!work.source.trimmed().isEmpty())
        item.source = work.source.trimmed();
    if (documentId) {
        item.fileId = documentId;
        item.fileName = documentName;
    }
    co_await ContentRepository::update(item);
    // The old document goes only once nothing points to it any more.
    if (previousFile && !previousFile->isEmpty() && previousFile != item.fileId)
        DocumentStore::remove(*previousFile);
    // This is where an approved submission leaves the pending menu: with the type "Tez" it moves
    // to the sub-menu "Tez" of the root.
    if (item.menuNodeId != target.id)
        item = co_await ContentRepository::moveTo(item, target.id);
    co_return item;
}

// Both checks come before save, the first step that stores anything. Submitter, rights, status and
// review note are set here whatever the caller put into the work, and passing no item makes save
// add a new one.
QCoro::Task<ContentItem> LibraryService::submit(LibraryResource work, std::optional<QByteArray> documentBytes,
                                                std::optional<QString> documentName, bool rightsAccepted,
                                                QString submitter)
{
    if (submitter.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Gönderen belli değil; eser göndermek için giriş yapın."));
    if (!rightsAccepted)
        throw ArgumentError(QStringLiteral("Hak beyanını onaylamadan eser gönderilemez."));
    work.submittedBy = submitter.trimmed();
    work.rights = LibraryResource::rightsStatement();
    work.status = LibrarySubmissionStatus::pending;
    work.reviewNote.clear();
    ContentItem stored = co_await save(std::move(work), std::nullopt, std::move(documentBytes),
                                       std::move(documentName));
    co_return stored;
}

QCoro::Task<ContentItem> LibraryService::approve(ContentItem item, LibraryResource work)
{
    requirePublishRight();
    work.status = LibrarySubmissionStatus::approved;
    // Removes the reason of an earlier rejection, which would otherwise stay in the published
    // note.
    work.reviewNote.clear();
    ContentItem stored = co_await save(std::move(work), std::move(item));
    co_return stored;
}

// The reason is required because it is kept in the note text as the review note. The item stays
// stored, in the pending menu, and submissionsBy still returns it.
QCoro::Task<ContentItem> LibraryService::reject(ContentItem item, LibraryResource work, QString reason)
{
    requirePublishRight();
    if (reason.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Red sebebi yazılmadan gönderi reddedilemez."));
    work.status = LibrarySubmissionStatus::rejected;
    work.reviewNote = reason.trimmed();
    ContentItem stored = co_await save(std::move(work), std::move(item));
    co_return stored;
}

QCoro::Task<MenuNode> LibraryService::ensurePath()
{
    MenuNode root;
    const std::optional<MenuNode> found = childTitled(std::nullopt, kRootTitle);
    if (found)
        root = *found;
    else
        root = co_await MenuRepository::addNode(std::nullopt, kRootTitle);
    co_return root;
}

// Makes sure of the root first, since the pending menu is looked up among its children.
QCoro::Task<MenuNode> LibraryService::ensurePendingMenu()
{
    const MenuNode root = co_await ensurePath();
    MenuNode pending;
    const std::optional<MenuNode> found = childTitled(root.id, kPendingTitle);
    if (found)
        pending = *found;
    else
        pending = co_await MenuRepository::addNode(root.id, kPendingTitle);
    // addNode creates menus as published, so a new pending menu is hidden here, as is one that was
    // published since. The local copy is corrected by hand because setPublished changes only the
    // stored record.
    if (pending.isPublished) {
        co_await MenuRepository::setPublished(pending.id, false);
        pending.isPublished = false;
    }
    co_return pending;
}

} // namespace rudo
