/*
 * Routes a tapped content item to whatever shows it. openContentItem records the opening, then
 * branches on the type: a link is checked and given to the browser, a note goes to openNote, a
 * document to openDocument. Notes end in a page that is pushed and awaited, or in the drug list;
 * documents are fetched if needed, copied to the temporary folder and launched. codeTreeOfItem
 * decides whether a note is really a code entry by reading the titles of its menus upwards.
 */
#include "reference/ui/content_opener.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/document_launcher.h"
#include "core/mask_home_dir.h"
#include "core/safe_link.h"
#include "core/url_launcher.h"
#include "datapacks/ui/document_download.h"
#include "drugs/drug_db_link.h"
#include "drugs/ui/drug_list_opener.h"
#include "notes/ui/lab_param_view_screen.h"
#include "notes/ui/note_view_screen.h"
#include "reference/code_list_store.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_store.h"
#include "reference/ui/code_item_screen.h"
#include "system/badge_hooks.h"
#include "system/nav_history.h"
#include "system/usage_service.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace rudo {
namespace {

constexpr int kMaxMenuTitles = 64;
const QString kLabMarker = QStringLiteral("§§LAB§§");

// An AppError carries its text as a QString; for other exceptions what() is read as UTF-8.
QString errorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

void notify(QWidget* context, const QString& text)
{
    if (!context)
        return;
    if (SnackBarHost* host = SnackBarHost::of(context))
        host->showMessage(text);
}

// Pushes the page on the context's navigation stack and waits until it is
// closed; without a stack the page is dropped.
QCoro::Task<> pushAndWait(QWidget* context, QWidget* page)
{
    // The page arrives without a parent, so this function must either hand it to the shell or
    // delete it.
    AppShell* shell = context ? AppShell::of(context) : nullptr;
    if (!shell) {
        delete page;
        co_return;
    }
    co_await shell->push(page);
}

QCoro::Task<> openNote(QPointer<QWidget> context, ContentItem item, bool forceEdit, QStringList highlight)
{
    // Tested before the page is chosen, since such a note's text is a reference to the drug list
    // and not something to read.
    if (const std::optional<DrugDbLink> link = parseDrugDbLink(item.noteText)) {
        const bool loggedIn = AuthController::instance().currentUser().has_value();
        if (!UserAccess::instance().isEnabledFor(AppFeature::drugDb, loggedIn)) {
            notify(context, QStringLiteral("İlaç Veritabanı bu hesapta kapalı."));
            co_return;
        }
        co_await openDrugList(context, link->description, link->prescriptionType, item.title);
        co_return;
    }
    QWidget* page = nullptr;
    // The code tree is looked up only when no edit is asked for; a forced edit thus opens even a
    // code entry in the note viewer, where its empty text can be filled in.
    if (forceEdit || !codeTreeOfItem(item)) {
        if (item.noteText.value_or(QString()).startsWith(kLabMarker)) {
            page = new LabParamViewScreen(item, highlight);
        } else {
            std::optional<QString> initialSearch;
            if (!highlight.isEmpty())
                initialSearch = highlight.first();
            page = new NoteViewScreen(item, forceEdit, initialSearch);
        }
    } else {
        page = new CodeItemScreen(item);
    }
    co_await pushAndWait(context, page);
}

// A legacy file path (from packs or backups) opens only when it names a regular
// file inside the application's data folder; any other path opens nothing.
void openLegacyFile(QWidget* context, const QString& path)
{
    // The canonical form resolves links and ".." and is empty for a missing file, so the
    // comparison is between real locations. The added slash makes the prefix end at a folder name:
    // with the root "/data/rudo", the path "/data/rudo-old/a.pdf" is refused.
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(AppPaths::documentsDir()).canonicalFilePath();
    if (file.isEmpty() || root.isEmpty() || !QFileInfo(file).isFile() || !file.startsWith(root + QLatin1Char('/')))
        return;
    if (const auto refusal = DocumentLauncher::open(file))
        notify(context, *refusal);
}

QCoro::Task<> openDocument(QPointer<QWidget> context, ContentItem item)
{
    // A stored document wins over a legacy path; the path is consulted only when the id is missing
    // or empty.
    const bool hasId = item.fileId && !item.fileId->isEmpty();
    if (!hasId) {
        if (item.filePath && !item.filePath->isEmpty())
            openLegacyFile(context, *item.filePath);
        co_return;
    }
    const QString id = *item.fileId;
    const bool onDevice = co_await ensureDocumentForOpen(context, id);
    if (!onDevice)
        co_return;
    QString path;
    try {
        // The other application needs a real file, so the stored document is written out under the
        // temporary folder first. A StateError gets its own notice and is not recorded as an
        // error.
        path = DocumentStore::materialize(id, AppPaths::tempDir(), item.fileName);
    } catch (const StateError&) {
        notify(context, QStringLiteral("Belge veritabanında bulunamadı."));
        co_return;
    } catch (const std::exception& error) {
        // The temporary copy could not be written: reported here, so that no
        // caller has to.
        const QString text = maskHomeDir(errorText(error));
        UsageService::instance().recordError(text, std::nullopt, QStringLiteral("openContentItem"));
        notify(context, QStringLiteral("Belge açılamadı: ") + text);
        co_return;
    }
    if (const auto refusal = DocumentLauncher::open(path))
        notify(context, *refusal);
}

} // namespace

void recordNavVisit(const QString& reference)
{
    // Caught here because openContentItem calls this before opening: a failed history write must
    // not stop the item from showing.
    try {
        appNavHistory().recordVisit(reference);
    } catch (const std::exception& error) {
        UsageService::instance().recordError(maskHomeDir(errorText(error)), std::nullopt, QStringLiteral("platform"));
    }
}

QCoro::Task<> openContentItem(QWidget* context, ContentItem item, bool forceEdit, QStringList highlight)
{
    // The branches below wait for downloads and pages, during which the calling widget may be
    // destroyed; notices then find a null pointer and are dropped.
    QPointer<QWidget> guard(context);
    // Recorded first, so that a failed opening still counts as one.
    recordBadge(BadgeAction::openContent, item.id);
    recordNavVisit(NavRef::item(item.id));
    switch (item.type) {
    case ContentType::link: {
        const std::optional<QString> url = safeHttpLink(item.linkUrl);
        if (!url) {
            notify(guard, QStringLiteral("Bağlantı geçerli bir http(s) adresi değil."));
            co_return;
        }
        UrlLauncher::open(QUrl(*url));
        co_return;
    }
    case ContentType::note:
        co_await openNote(guard, std::move(item), forceEdit, std::move(highlight));
        co_return;
    case ContentType::document:
        co_await openDocument(guard, std::move(item));
        co_return;
    }
}

std::optional<CodeTree> codeTreeOfItem(const ContentItem& item)
{
    // The tests on the item itself come first, so ordinary notes are turned away before any store
    // or menu is read.
    if (item.type != ContentType::note || !item.noteText.value_or(QString()).isEmpty())
        return std::nullopt;
    if (!parseCodeTitle(item.title) || !CodeListStore::byId(item.id))
        return std::nullopt;
    QStringList titles;
    try {
        const std::optional<MenuNode> menu = MenuRepository::findById(item.menuNodeId);
        if (!menu)
            return std::nullopt;
        titles << menu->title;
        std::optional<QString> parent = menu->parentId;
        const auto box = MenuStore::menuBox();
        // Titles are gathered from the entry's own menu upwards, for instance "A00" and then
        // "ICD-10". The limit also ends the walk when menus name each other as parents, which
        // would otherwise loop for good.
        while (parent && titles.size() < kMaxMenuTitles) {
            const std::optional<Record> stored = box->get(*parent);
            if (!stored)
                break;
            const MenuNode node = MenuNode::fromMap(*stored);
            titles << node.title;
            parent = node.parentId;
        }
    } catch (const std::exception&) {
        // An unreadable menu ends the walk like a missing one.
    }
    // Also reached after a missing parent or a read error, so the titles gathered up to that point
    // still count.
    return codeTreeOfPath(titles);
}

} // namespace rudo
