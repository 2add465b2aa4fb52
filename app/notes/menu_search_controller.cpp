/*
 * Turns a menu screen's typed text into results: each change restarts a single-shot timer, and its
 * timeout starts a run that waits for a pending index build, computes tools, drugs and global hits
 * together, then emits changed(). The brand map and drug search come through two process-wide
 * slots, shared by all controllers and empty until installed. The first computation queues one
 * read of the document texts, which may trigger a second computation. Disposal sets a flag that
 * setText, run and loadDocumentTexts check before working.
 */
#include "notes/menu_search_controller.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "core/service_registry.h"
#include "notes/search_warmup.h"
#include "notes/tool_search.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"

#include <QPointer>

namespace rudo {
namespace {

MenuSearchController::BrandMapSource& brandSource()
{
    static MenuSearchController::BrandMapSource source;
    return source;
}

MenuSearchController::DrugSearchSource& drugSource()
{
    static MenuSearchController::DrugSearchSource source;
    return source;
}

} // namespace

void MenuSearchController::setDrugSearchSource(DrugSearchSource source)
{
    drugSource() = std::move(source);
    ServiceRegistry::add(QStringLiteral("MenuSearchDrugs"), [] { drugSource() = {}; });
}

void MenuSearchController::setBrandMapSource(BrandMapSource source)
{
    brandSource() = std::move(source);
    ServiceRegistry::add(QStringLiteral("MenuSearchBrandMap"), [] { brandSource() = {}; });
}

MenuSearchController::MenuSearchController(QObject* parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { run(); });
}

MenuSearchController::~MenuSearchController() { dispose(); }

void MenuSearchController::setText(const QString& text)
{
    if (m_disposed)
        return;
    m_text = text;
    m_debounce.stop();
    // Starts the build during the wait, from the first non-blank character on. The returned handle
    // is dropped here, as run() calls prepare() again and awaits what it gets then.
    if (!text.trimmed().isEmpty())
        prepare();
    m_debounce.start();
}

bool MenuSearchController::active() const { return m_query.trimmed().size() >= kMinQueryLength; }

std::optional<Completer<>> MenuSearchController::prepare()
{
    try {
        return prepareAppSearchIndexes();
    } catch (const std::exception&) {
        // An unreadable reference leaves the build to the search, which finds nothing.
        return std::nullopt;
    }
}

QCoro::Task<> MenuSearchController::run()
{
    if (m_disposed)
        co_return;
    QPointer<MenuSearchController> self(this);
    if (m_text.trimmed().size() >= kMinQueryLength) {
        if (std::optional<Completer<>> build = prepare()) {
            m_query = m_text;
            m_preparing = true;
            emit changed();
            // The controller may be destroyed or disposed while this is suspended, so self is
            // tested before any member is touched again.
            co_await build->future();
            if (!self || self->m_disposed)
                co_return;
        }
    }
    self->m_preparing = false;
    // Takes the text afresh, as it may have changed during the wait: a run begun with "as"
    // searches "aspirin" if that is in the field by now.
    self->m_query = self->m_text;
    self->compute();
    emit self->changed();
}

void MenuSearchController::compute()
{
    static const BrandMap noBrands;
    static const DocumentTexts noTexts;
    const QString trimmed = m_query.trimmed();
    const bool loggedIn = AuthController::instance().currentUser().has_value();
    m_tools = searchTools(m_query, loggedIn);
    // Cleared first, so a query that is too short, a closed gate or a throwing source leaves no
    // drugs from the previous query.
    m_drugs.reset();
    m_drugTotal = 0;
    // The drug list's own gate holds for its search too.
    if (trimmed.size() >= kMinDrugQueryLength && drugSource()
        && UserAccess::instance().isEnabledFor(AppFeature::drugDb, loggedIn)) {
        try {
            DrugMatches found = drugSource()(trimmed);
            m_drugs = std::move(found.shown);
            m_drugTotal = found.total;
        } catch (const std::exception&) {
            // An unreadable drug list finds no drug; the rest of the search stands.
        }
    }
    try {
        // A throw from the brand source also empties the global result, while the tools and drugs
        // found above stay.
        const BrandMap& brands = brandSource() ? brandSource()() : noBrands;
        m_result = searchAllSmart(brands, ContentRepository::allList(), m_documentTexts ? *m_documentTexts : noTexts,
                                  MenuRepository::allList(), m_query);
    } catch (const std::exception&) {
        m_result = {};
    }
    if (!m_documentTextsAsked) {
        // Reading the documents' texts blocks; the first answer goes out first.
        m_documentTextsAsked = true;
        QMetaObject::invokeMethod(this, &MenuSearchController::loadDocumentTexts, Qt::QueuedConnection);
    }
}

void MenuSearchController::loadDocumentTexts()
{
    if (m_disposed)
        return;
    try {
        m_documentTexts = DocumentStore::loadSearchTexts();
    } catch (const std::exception&) {
        // An empty value still counts as read: later computations use it, and the test below can
        // dereference it.
        m_documentTexts = DocumentTexts();
    }
    // While a build is awaited, the waiting run will compute with these texts itself.
    if (m_documentTexts->isEmpty() || !active() || m_preparing)
        return;
    compute();
    emit changed();
}

void MenuSearchController::dispose()
{
    m_disposed = true;
    m_debounce.stop();
}

} // namespace rudo
