/*
 * Runs the global search for the field's text and swaps in a fresh results list after each run. A
 * text change starts search(), which either runs at once or, while the indexes are being built,
 * shows the progress bar and waits for them first. The hits do not know their target screens: they
 * call the openers, one set shared by all of these screens and installed from outside.
 */
#include "notes/ui/related_notes_screen.h"

#include "core/service_registry.h"
#include "notes/search_warmup.h"
#include "notes/ui/global_search_results.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace rudo {
namespace {

// A function-local static is created at its first use, so the openers can be installed regardless
// of the order in which other globals are initialised.
SearchHitOpeners& openers()
{
    static SearchHitOpeners o;
    return o;
}

} // namespace

void setSearchHitOpeners(SearchHitOpeners hitOpeners)
{
    openers() = std::move(hitOpeners);
    ServiceRegistry::add(QStringLiteral("SearchHitOpeners"), [] { openers() = {}; });
}

RelatedNotesScreen::RelatedNotesScreen(const QString& title, const QString& query, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("relatedNotesScreen"));
    setWindowTitle(title);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBar(title, this));

    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(16, 12, 16, 4);
    m_field = new QLineEdit(query, this);
    m_field->setObjectName(QStringLiteral("relatedNotesField"));
    m_field->setPlaceholderText(QStringLiteral("Ara..."));
    m_field->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, scaled(20)),
                       QLineEdit::LeadingPosition);
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText);
    TextScale::setFont(m_field, 14);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 6px 8px;"
                                          " background: transparent; }"
                                          "QLineEdit:focus { border: 2px solid %2; }")
                               .arg(rgb(s.outline), rgb(s.primary)));
    fieldBox->addWidget(m_field);
    column->addLayout(fieldBox);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_busyPage = new QWidget(this);
    auto* busyColumn = new QVBoxLayout(m_busyPage);
    m_progress = new QProgressBar(m_busyPage);
    m_progress->setObjectName(QStringLiteral("relatedNotesProgress"));
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(scaled(160));
    busyColumn->addStretch(1);
    busyColumn->addWidget(m_progress, 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    m_busyPage->hide();
    m_body->addWidget(m_busyPage, 1);
    column->addLayout(m_body, 1);

    // The field already holds the phrase before this connection is made, so the first search has
    // to be started by hand.
    connect(m_field, &QLineEdit::textChanged, this, [this] { search(); });
    search();
}

// QCoro tasks start at once, so with no build pending the results are in place before the
// constructor returns. Each edit during a build starts its own waiting search. They all read the
// field only when they resume, so each one searches for the latest text.
QCoro::Task<> RelatedNotesScreen::search()
{
    QPointer<RelatedNotesScreen> self(this);
    std::optional<Completer<>> build;
    try {
        build = prepareAppSearchIndexes();
    } catch (const std::exception&) {
        // An unreadable reference leaves the build to the search, which shows nothing.
        build.reset();
    }
    if (!build) {
        run();
        co_return;
    }
    setBusy(true);
    co_await build->future();
    // The screen may have been closed during the wait. No member may be touched after the co_await
    // until this pointer has been checked.
    if (!self)
        co_return;
    self->setBusy(false);
    self->run();
}

void RelatedNotesScreen::run()
{
    try {
        // searchAll leaves out hidden and unpublished branches.
        m_result = searchAll(ContentRepository::allList(), MenuRepository::allList(), m_field->text(),
                             DocumentStore::loadSearchTexts());
    } catch (const std::exception&) {
        // A failed search counts as one without hits and leads to the empty text, not to the
        // previous results.
        m_result = {};
    }
    showResults();
}

void RelatedNotesScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_busyPage->setVisible(busy);
    // No list exists until the first search has run.
    if (m_list)
        m_list->setVisible(!busy);
}

void RelatedNotesScreen::showResults()
{
    GlobalSearchResultsList::Callbacks callbacks;
    callbacks.onMenu = [this](const MenuNode& node) { openMenu(node); };
    callbacks.onItem = [this](const ContentItem& item, const QStringList& tokens) { openItem(item, tokens); };
    auto* list = new GlobalSearchResultsList(m_result, {}, {}, 0, QString::fromUtf16(kEmptyText), std::move(callbacks),
                                             this);
    if (m_list) {
        // replaceWidget hands back the layout item of the old list, which the caller must delete.
        // The old list itself is still a child of the screen and has to be deleted separately.
        delete m_body->replaceWidget(m_list, list);
        delete m_list;
    } else {
        m_body->addWidget(list, 1);
    }
    m_list = list;
    // A search can finish while another still waits for the build; its list then stays hidden
    // until setBusy(false).
    m_list->setVisible(!m_busy);
}

// The node is taken by value because the coroutine may still be suspended after the callback that
// passed it by reference has returned.
QCoro::Task<> RelatedNotesScreen::openMenu(MenuNode node)
{
    // Works on a copy of the function, so replacing or resetting the openers while the page is
    // open does not destroy what the coroutine is still using.
    if (const auto open = openers().openMenu)
        co_await open(this, node.id, node.title);
}

QCoro::Task<> RelatedNotesScreen::openItem(ContentItem item, QStringList tokens)
{
    if (const auto open = openers().openItem)
        co_await open(this, std::move(item), std::move(tokens));
}

} // namespace rudo
