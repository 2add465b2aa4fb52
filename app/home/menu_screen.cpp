/*
 * Shows one menu level, or the home screen when there is no menu id. The data path is reload(),
 * which reads the children and items and fills the list model, then rebuild(), which picks one of
 * five bodies, and updatePane(), which shows or hides a note viewer beside the list. Changes of
 * account, access, badges and search go straight to rebuild(). Taps go through coroutines that
 * push a page and reload when control comes back, checking first that this screen still exists.
 * The constructor also installs the hooks through which links, drug screens and search hits open
 * their targets.
 */
#include "home/menu_screen.h"

#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "calculators/ui/calculator_note_opener.h"
#include "central/ui/home_central_panels.h"
#include "central/ui/legal_case_brief.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "datapacks/data_pack_service.h"
#include "datapacks/ui/data_pack_screen.h"
#include "drugs/drug_brand_map.h"
#include "drugs/drug_db_link.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/drug_list_opener.h"
#include "drugs/ui/drug_note_opener.h"
#include "drugs/ui/interaction_checker_screen.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "home/home_header.h"
#include "home/home_menu_grid.h"
#include "home/home_panels.h"
#include "home/tool_search_table.h"
#include "notes/menu_search_controller.h"
#include "notes/ui/favorite_button.h"
#include "notes/ui/global_search_results.h"
#include "notes/ui/lab_param_view_screen.h"
#include "notes/ui/note_link_handlers.h"
#include "notes/ui/note_view_screen.h"
#include "notes/ui/related_notes_screen.h"
#include "reference/content_repository.h"
#include "reference/library_service.h"
#include "reference/menu_repository.h"
#include "reference/ui/branch_export_sheet.h"
#include "reference/ui/code_node_card.h"
#include "reference/ui/content_opener.h"
#include "reference/ui/library_submissions_screen.h"
#include "reference/ui/menu_actions.h"
#include "reference/ui/menu_breadcrumb.h"
#include "reference/ui/menu_list_view.h"
#include "reference/ui/menu_opener.h"
#include "reference/ui/quick_access.h"
#include "reference/ui/tree_menu_screen.h"
#include "system/badge_service.h"
#include "system/nav_history.h"
#include "system/ui/disclaimer_screen.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/share_link_button.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

// A note whose text begins with this marker is shown in the side pane by LabParamViewScreen, other
// notes by NoteViewScreen; updatePane() makes that choice.
const QString kMenuLabMarker = QStringLiteral("§§LAB§§");

// The code-list roots, which open as tree views.
bool opensAsTree(const QString& title)
{
    // The whole title must match, letter case included: "ATC" opens as a tree, while "atc" or "ATC
    // 2" would open as an ordinary menu.
    static const QStringList titles = {QStringLiteral("ATC"), QStringLiteral("ICD-10"), QStringLiteral("ICD-11"),
                                       QStringLiteral("NFC"), QStringLiteral("SGK ETKEN MADDE KOD LİSTESİ")};
    return titles.contains(title);
}

// The frequently-asked-questions menu: "SSS", "SSS …" or "…SIKÇA SORULAN…"
// in plain (not Turkish) upper case.
bool isFaqTitle(const QString& title)
{
    // QString::toUpper ignores the locale, so "i" and "ı" both become "I": "Sıkça Sorulan Sorular"
    // turns into "SIKÇA SORULAN SORULAR" and matches. Turkish rules would turn "i" into "İ".
    const QString upper = title.toUpper();
    // The trailing space in the prefix keeps other words out: "SSS Genel" matches, "SSSX" does
    // not.
    return upper == QLatin1String("SSS") || upper.startsWith(QLatin1String("SSS "))
           || upper.contains(QStringLiteral("SIKÇA SORULAN"));
}

// An AppError carries its own message text; for other exceptions what() is read as UTF-8. Callers
// pass the result through maskHomeDir() before recording it.
QString menuErrorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// The key becomes the object name, by which the label can be found or styled.
QLabel* centredText(const QString& text, const QString& key, QWidget* parent)
{
    auto* label = textLabel(text, 14, parent, QStringLiteral("muted"));
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Returns a page without a parent; showDynamicPage() puts it into the body stack, which then owns
// it. With an empty text the bar stands alone.
QWidget* progressWithText(const QString& text, const QString& key)
{
    auto* page = new QWidget;
    page->setObjectName(key);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto* progress = new QProgressBar(page);
    // A range of 0 to 0 makes Qt draw a busy indicator rather than a percentage, as the length of
    // the wait is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        layout->addSpacing(12);
        layout->addWidget(centredText(text, QStringLiteral("progressText"), page));
    }
    layout->addStretch(1);
    return page;
}

// Takes a widget out of view and deletes it once control is back in the event
// loop (it may hold the control whose signal got here).
void drop(QPointer<QWidget>& widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    // Cleared at once although the deletion comes later, so callers that test the pointer already
    // see the place as empty and can put a new widget there.
    widget = nullptr;
}

} // namespace

// The order matters: the hooks come first, then the bar or home header with the search field, then
// the body stack and pane, and last restyle() and reload(), which use those widgets. A missing
// menu id makes this the home screen, with no app bar, breadcrumb or side pane.
MenuScreen::MenuScreen(std::optional<QString> menuId, QString title, QWidget* parent)
    : QWidget(parent), m_menuId(std::move(menuId)), m_title(std::move(title)), m_search(new MenuSearchController(this))
{
    setObjectName(m_menuId ? QStringLiteral("menuScreen") : QStringLiteral("homeScreen"));

    // Every menu screen installs the same builders and handlers, so that note
    // links and drug-database notes can open screens they do not depend on.
    setMenuScreenBuilder(
        [](const QString& id, const QString& menuTitle) -> QWidget* { return new MenuScreen(id, menuTitle); });
    registerDefaultNoteLinkHandlers({&openMenuScreen, [](QWidget* context, ContentItem item) {
                                         return openContentItem(context, std::move(item));
                                     }});
    // The drug type filter comes from the caller, and the last argument, the search query, stays
    // empty; buildSearchResults() is the place that passes one.
    setDrugListBuilder([](const QString& listTitle, const std::optional<QString>& description,
                          const std::optional<QString>& prescriptionType) -> QWidget* {
        PaidDrugFilter filter;
        filter.prescriptionType = prescriptionType;
        return new PaidDrugsScreen(listTitle, description, filter, QString());
    });
    setInteractionNoteOpener([](QWidget* context, const ContentItem& item) { return openContentItem(context, item); });
    setCalculatorNoteOpener([](QWidget* context, const ContentItem& item) { return openContentItem(context, item); });
    setDrugNoteOpener([](QWidget* context, ContentItem item, QStringList highlight) {
        return openContentItem(context, std::move(item), false, std::move(highlight));
    });
    // The repository is loaded before the map is handed out, since the map is returned by
    // reference and read by the caller afterwards.
    MenuSearchController::setBrandMapSource([]() -> const BrandMap& {
        PaidDrugRepository::instance().ensureLoaded();
        return paidDrugBrandMap();
    });
    // Gives the search the number of all matches but copies of the first kMaxDrugs alone. If the
    // cap were 5 and 12 drugs matched, total would be 12 and shown would hold 5. Without an index,
    // shown is an empty vector.
    MenuSearchController::setDrugSearchSource([](const QString& query) {
        PaidDrugRepository::instance().ensureLoaded();
        MenuSearchController::DrugMatches matches;
        std::vector<PaidDrug> shown;
        // Holding the shared pointer keeps the index alive while its results, which are plain
        // pointers, are copied out.
        if (std::shared_ptr<const PaidDrugIndex> index = PaidDrugRepository::instance().index()) {
            const std::vector<const PaidDrug*> found = index->search(query);
            matches.total = int(found.size());
            for (const PaidDrug* drug : found) {
                if (int(shown.size()) >= MenuSearchController::kMaxDrugs)
                    break;
                shown.push_back(*drug);
            }
        }
        // buildSearchResults() reads this back with any_cast, which needs exactly the type
        // std::vector<PaidDrug>. Change the type in both places or the drug section disappears
        // without an error.
        matches.shown = std::move(shown);
        return matches;
    });
    installToolSearchTable();
    setSearchHitOpeners({&openMenuScreen, [](QWidget* context, ContentItem item, QStringList tokens) {
                             return openContentItem(context, std::move(item), false, std::move(tokens));
                         }});

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (m_menuId) {
        buildAppBar(root);
        auto* crumb = new MenuBreadcrumb(m_menuId, this);
        connect(crumb, &MenuBreadcrumb::homeTapped, this, &MenuScreen::popToHome);
        connect(crumb, &MenuBreadcrumb::ancestorTapped, this, [this](const MenuNode& node) { openAncestor(node); });
        root->addWidget(crumb);
    }
    if (m_menuId) {
        buildSearchEntry(root);
    } else {
        // On the home screen the field, its icon and the clear action belong to the header and are
        // merely borrowed here, so rebuild() can use the same pointers on either kind of screen.
        m_header = new HomeHeader([this] { refresh(); }, [this] { openHelp(); }, this);
        m_searchField = m_header->searchField();
        m_searchIcon = m_header->searchIcon();
        m_clearAction = m_header->clearAction();
        connect(m_searchField, &QLineEdit::textChanged, m_search, &MenuSearchController::setText);
        root->addWidget(m_header);
    }

    auto* bodyRow = new QWidget(this);
    bodyRow->setObjectName(QStringLiteral("menuBody"));
    auto* row = new QHBoxLayout(bodyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_bodyStack = new QStackedWidget(bodyRow);
    // The list stays in the stack for the life of the screen; the other bodies are pages that
    // showDynamicPage() adds and removes beside it.
    m_list = new MenuListView(m_bodyStack);
    m_bodyStack->addWidget(m_list);
    connect(m_list, &MenuListView::tapped, this, &MenuScreen::onRowTapped);
    connect(m_list, &MenuListView::trailingTapped, this, &MenuScreen::onRowInfoTapped);
    row->addWidget(m_bodyStack, 1);
    m_divider = new QFrame(bodyRow);
    m_divider->setObjectName(QStringLiteral("paneDivider"));
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setFixedWidth(1);
    m_divider->hide();
    row->addWidget(m_divider);
    m_paneHost = new QWidget(bodyRow);
    m_paneHost->setObjectName(QStringLiteral("paneHost"));
    auto* paneLayout = new QVBoxLayout(m_paneHost);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    m_paneHost->hide();
    row->addWidget(m_paneHost, 1);
    root->addWidget(bodyRow, 1);

    // These signals change what may be shown, not what was read, so they call rebuild() and leave
    // m_children and m_items as they are.
    connect(&AuthController::instance(), &AuthController::changed, this, &MenuScreen::rebuild);
    connect(&UserAccess::instance(), &UserAccess::changed, this, &MenuScreen::rebuild);
    connect(&BadgeService::instance(), &BadgeService::changed, this, &MenuScreen::rebuild);

    // At this point there is no page yet, so restyle() sets colours without building the home
    // body; reload() then builds the first body once.
    restyle();
    reload();
    connect(m_search, &MenuSearchController::changed, this, [this] {
        // A query too short to search leaves a shown home body as it is.
        if (isHome() && m_body == Body::home && !m_search->active() && m_dynamicPage) {
            // Typing a first letter thus changes just the clear button. A full rebuild here would
            // make all home views anew, with their data reads, at each keystroke.
            m_clearAction->setVisible(!m_search->query().isEmpty());
            return;
        }
        rebuild();
    });
}

// The colours set by hand follow the theme (light or dark).
void MenuScreen::restyle()
{
    // A palette event can arrive while the constructor is still running, before these widgets
    // exist.
    if (!m_searchField || !m_divider)
        return;
    const ColorScheme& s = AppTheme::current().scheme;
    const QString key = s.primary.name() + s.surface.name();
    if (key == m_styledFor)
        return;
    // Stored before any style is set, so a palette event raised by the styling itself finds the
    // key unchanged and returns.
    m_styledFor = key;
    m_divider->setStyleSheet(QStringLiteral("#paneDivider { color: %1; background: %1; border: none; }")
                                 .arg(s.outlineVariant.name(QColor::HexRgb)));
    if (m_header) {
        // The home views take their colours when built: build them anew.
        if (m_body == Body::home && m_dynamicPage)
            showDynamicPage(buildHomeBody());
        return; // the home header draws its own field
    }
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px;"
                                                " padding: 6px 8px; background: %2; color: %3; }"
                                                "QLineEdit:focus { border-color: %4; }")
                                     .arg(s.outline.name(QColor::HexRgb), s.surface.name(QColor::HexRgb),
                                          s.onSurface.name(QColor::HexRgb), s.primary.name(QColor::HexRgb)));
    m_searchIcon->setIcon(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, 20));
    m_clearAction->setIcon(MaterialIcons::icon(QStringLiteral("close"), s.onSurfaceVariant, 20));
}

bool MenuScreen::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        restyle();
    return QWidget::event(event);
}

// The controller is a child of this widget and is deleted by the base class after this body, so
// dispose() still runs on a live object.
MenuScreen::~MenuScreen() { m_search->dispose(); }

// The home screen has no reference of its own and gives an empty result.
std::optional<QString> MenuScreen::deepLinkRef() const
{
    if (!m_menuId)
        return std::nullopt;
    return NavRef::menu(*m_menuId);
}

bool MenuScreen::canEdit() const { return AuthController::instance().canPublish(); }

// The home screen is never wide, whatever the window's size. The width is that of the top-level
// window, not of this widget, so a screen not yet placed in a window measures itself.
bool MenuScreen::isWide() const { return m_menuId && window()->width() >= kTwoPaneMinWidth; }

// Made on first use and then kept. Its callbacks lead back to reload() and openItem(), so changes
// made through it show up in the list.
MenuActions& MenuScreen::actions()
{
    if (!m_actions) {
        m_actions = std::make_unique<MenuActions>(
            this, m_menuId, [this] { reload(); },
            [this](ContentItem item, bool forceEdit) { return openItem(std::move(item), forceEdit); });
    }
    return *m_actions;
}

// Call it only with a menu id set: the id is dereferenced for the export, the share link and the
// favourite button.
void MenuScreen::buildAppBar(QLayout* root)
{
    m_appBar = new AppBar(m_title, this);
    m_libraryButton = appBarGlyphButton(QStringLiteral("upload"), QStringLiteral("Eserimi gönder"),
                                        QStringLiteral("kutuphane-gonderiler"), m_appBar);
    connect(m_libraryButton, &QToolButton::clicked, this, [this] { openSubmissions(); });
    // Hidden at first; rebuild() shows it when the menu lies in the library.
    m_libraryButton->hide();
    m_appBar->addAction(m_libraryButton);
    auto* exportButton = appBarGlyphButton(QStringLiteral("download"), QStringLiteral("Bu dalı dışa aktar"),
                                           QStringLiteral("dali-disa-aktar"), m_appBar);
    connect(exportButton, &QToolButton::clicked, this, [this] {
        // Unpublished menus stay out: the publisher right is never granted.
        exportBranchFlow(this, ContentRepository::allList(), false, MenuRepository::allList(), *m_menuId, m_title);
    });
    m_appBar->addAction(exportButton);
    auto* share = new ShareLinkButton(NavRef::menu(*m_menuId), m_appBar);
    connect(share, &ShareLinkButton::notice, this, [this](const QString& text, int ms) {
        // Without a snack bar host above this widget the notice is dropped.
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->showMessage(text, ms);
        }
    });
    m_appBar->addAction(share);
    m_appBar->addAction(new FavoriteButton(NavRef::menu(*m_menuId), m_appBar));
    root->addWidget(m_appBar);
}

void MenuScreen::buildSearchEntry(QLayout* root)
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchEntry"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(4);
    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Ara... (tüm uygulamada)"));
    m_searchField->setClearButtonEnabled(false);
    TextScale::setFont(m_searchField, 14);
    m_searchIcon = m_searchField->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clearAction = m_searchField->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setObjectName(QStringLiteral("searchClear"));
    m_clearAction->setToolTip(QStringLiteral("Temizle"));
    m_clearAction->setVisible(false);
    // Clearing the field emits textChanged, so the controller gets the empty query by the same way
    // as typed text and the body follows from its signal.
    connect(m_clearAction, &QAction::triggered, m_searchField, &QLineEdit::clear);
    connect(m_searchField, &QLineEdit::textChanged, m_search, &MenuSearchController::setText);
    row->addWidget(m_searchField, 1);
    root->addWidget(bar);
}

// Returns copies in their stored order. m_children itself keeps the unpublished nodes too, which
// openHelp() relies on.
std::vector<MenuNode> MenuScreen::publishedChildren() const
{
    std::vector<MenuNode> out;
    out.reserve(m_children.size());
    for (const MenuNode& node : m_children)
        if (node.isPublished)
            out.push_back(node);
    return out;
}

// Reads everything anew, fills the model and then rebuilds. Code card data is dropped first,
// because it was worked out from the old contents.
void MenuScreen::reload()
{
    m_codeInfoComputed = false;
    m_codeInfo.reset();
    try {
        m_children = MenuRepository::childrenOf(m_menuId);
        // The home screen holds menus alone; content items are read for a menu with an id.
        m_items = m_menuId ? ContentRepository::itemsOf(*m_menuId) : std::vector<ContentItem>{};
    } catch (const std::exception& error) {
        // The reference caches cannot be read (their boxes are closed): an
        // empty screen, and the error recorded.
        m_children.clear();
        // Both lists are emptied because the failure may come after the children were already
        // read; half a screen would otherwise remain.
        m_items.clear();
        UsageService::instance().recordError(maskHomeDir(menuErrorText(error)), std::nullopt,
                                             QStringLiteral("MenuScreen.reload"));
    }
    // Must come before rebuild(), which may bring the list into view. Unpublished children are
    // filtered out here, so a row number always refers to the model and not to m_children.
    m_list->menuModel()->setContents(m_items, publishedChildren(), !isHome());
    rebuild();
}

void MenuScreen::refresh()
{
    reload();
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QStringLiteral("Veriler yenilendi."), kRefreshNoticeMs);
}

// Chooses the body from the present state without reading the menu's lists again. An active search
// wins over everything, then home, then a menu with nothing to show, then the list.
void MenuScreen::rebuild()
{
    if (m_libraryButton)
        m_libraryButton->setVisible(LibraryService::isInLibrary(m_menuId));
    m_clearAction->setVisible(!m_search->query().isEmpty());

    const bool searching = m_search->active();
    if (searching)
        m_body = Body::searchResults;
    else if (isHome())
        m_body = Body::home;
    else if (m_items.empty() && publishedChildren().empty())
        m_body = DataPackService::instance().isExtraRoot(m_menuId) ? Body::extraPackHint : Body::empty;
    else
        m_body = Body::list;

    switch (m_body) {
    case Body::searchResults:
        showDynamicPage(buildSearchResults());
        break;
    case Body::extraPackHint:
        showDynamicPage(buildExtraPackHint());
        break;
    case Body::empty:
        showDynamicPage(buildEmptyBody());
        break;
    case Body::home:
        showDynamicPage(buildHomeBody());
        break;
    case Body::list:
        showDynamicPage(nullptr);
        break;
    }

    m_wideBefore = isWide();
    // A menu made up of submenus alone stays in one column even in a wide window, as there is no
    // item to show beside it. A search also closes the pane, but m_paneItem is kept, so the note
    // returns when the search ends.
    m_twoPane = m_wideBefore && !searching && !m_items.empty();
    updatePane();
}

// Takes over the page and retires the one before; null brings the list forward. Callers build the
// new page before this call, which lets buildHomeBody() still read the scroll position of the old
// one.
void MenuScreen::showDynamicPage(QWidget* page)
{
    // removeWidget() does not delete the page, so drop() has to follow. The deletion waits for the
    // event loop because the click that led here may come from a button on that page.
    if (m_dynamicPage)
        m_bodyStack->removeWidget(m_dynamicPage);
    drop(m_dynamicPage);
    m_dynamicPage = page;
    if (page) {
        m_bodyStack->addWidget(page);
        m_bodyStack->setCurrentWidget(page);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
}

QWidget* MenuScreen::buildSearchResults()
{
    if (m_search->preparing())
        return progressWithText(QStringLiteral("Arama hazırlanıyor…"), QStringLiteral("searchPreparing"));
    GlobalSearchResultsList::Callbacks open;
    // These handlers start coroutines that take their arguments by value, so the node or item
    // outlives the result list, which a rebuild may replace.
    open.onMenu = [this](const MenuNode& node) { openMenuNode(node); };
    open.onItem = [this](const ContentItem& item, const QStringList& highlight) { openItem(item, false, highlight); };
    open.onTool = [this](const ToolSearchEntry& tool) {
        UsageService::instance().recordModule(QStringLiteral("arac:arama/") + tool.title);
        pushPage(tool.builder());
    };
    std::vector<PaidDrug> drugs;
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing; the list then has no drugs.
    if (const auto* shown = std::any_cast<std::vector<PaidDrug>>(&m_search->drugs()))
        drugs = *shown;
    // The two drug handlers are set only when there are drugs to tap.
    if (!drugs.empty()) {
        open.onDrug = [this](const PaidDrug& drug) {
            UsageService::instance().recordModule(QStringLiteral("arac:arama/ilac"));
            pushPage(new PaidDrugDetailScreen(drug));
        };
        open.onAllDrugs = [this] {
            pushPage(new PaidDrugsScreen(std::nullopt, std::nullopt, PaidDrugFilter{}, m_search->query().trimmed()));
        };
    }
    return new GlobalSearchResultsList(m_search->result(), m_search->tools(), std::move(drugs), m_search->drugTotal(),
                                       QStringLiteral("Arama sonucu bulunamadı."), std::move(open));
}

// The home body: one scrolling column of the home views and, fixed below it,
// the version footer. A view whose store read fails is left out and the error
// recorded; the scroll position survives the rebuild.
QWidget* MenuScreen::buildHomeBody()
{
    // Worked example: the old column stood at 300, so 300 is noted in restoreTo and waits for the
    // new column. If another rebuild comes before the layout is done, the bar still reads 0 and
    // the 300 is taken from restoreTo instead.
    int scrolledTo = 0;
    if (m_dynamicPage && m_dynamicPage->objectName() == QLatin1String("homeBody"))
        if (auto* old = m_dynamicPage->findChild<QScrollArea*>(QStringLiteral("homeScroll"))) {
            // A place still waiting to be restored counts as where it is.
            scrolledTo = old->verticalScrollBar()->value();
            if (scrolledTo == 0)
                scrolledTo = old->property("restoreTo").toInt();
        }

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homeBody"));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("homeColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 10, 12, 16);
    layout->setSpacing(10);

    QPointer<MenuScreen> self(this);
    // Runs each maker at once, so the makers may capture local variables by reference. If one
    // throws, nothing is added to the column and the next view is still built; the given name
    // tells in the error record which view failed.
    auto add = [&](const char* where, const std::function<QWidget*()>& make) {
        try {
            layout->addWidget(make());
        } catch (const std::exception& error) {
            UsageService::instance().recordError(maskHomeDir(menuErrorText(error)), std::nullopt,
                                                 QString::fromLatin1(where));
        }
    };
    add("AppUpdateBand", [&] { return new AppUpdateBand(column); });
    add("HomeMenuGrid", [&] {
        return new HomeMenuGrid(
            publishedChildren(),
            [self](const MenuNode& node) {
                if (self)
                    self->openMenuNode(node);
            },
            [self] {
                if (self)
                    self->reload();
            },
            column);
    });
    layout->addSpacing(4);
    add("HomeQuickRow",
        [&] { return new HomeQuickRow([this](MenuNode node) { return openMenuNode(std::move(node)); }, column); });
    add("HomeCasesPanel", [&] {
        return new HomeCasesPanel(
            [self](const MenuNode& folder) {
                if (self)
                    startDetached(openMenuScreen(self, folder.id, folder.title),
                                  QStringLiteral("HomeCasesPanel.folder"));
            },
            column);
    });
    add("HomeStatsPanel", [&] { return new HomeStatsPanel(column); });
    add("RemindersInfoPanel", [&] { return new RemindersInfoPanel(column); });
    add("UpdatesPanel", [&] { return new UpdatesPanel(column); });
    layout->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    // Added to the outer layout rather than the column, so the footer stays in sight while the
    // column scrolls.
    outer->addWidget(new VersionFooter(page));
    if (scrolledTo > 0) {
        // Back to the same place once the new column is tall enough.
        QScrollBar* bar = scroll->verticalScrollBar();
        // Removed once the position is restored, so that a later rebuild from the top of the page
        // does not jump back to an old place.
        scroll->setProperty("restoreTo", scrolledTo);
        // The handler has to disconnect itself, but its connection is known only after connect()
        // returns; the shared pointer lets the handler see the value filled in afterwards.
        auto done = std::make_shared<QMetaObject::Connection>();
        *done = connect(bar, &QScrollBar::rangeChanged, scroll, [scroll, bar, scrolledTo, done](int, int max) {
            // With 300 wanted, a first range ending at 0 is passed over and one ending at 900 sets
            // the bar to 300. Setting it too early would be cut down to the shorter range.
            if (max < scrolledTo)
                return;
            bar->setValue(scrolledTo);
            scroll->setProperty("restoreTo", QVariant());
            // One restore is enough; later range changes must not pull the user back from where
            // they have scrolled.
            QObject::disconnect(*done);
        });
    }
    return page;
}

QWidget* MenuScreen::buildEmptyBody()
{
    // Has to be asked first, since this call is what may start the wait that m_codeInfoWaiting
    // reports. The result is a code card, a busy bar while the search indexes are prepared, or the
    // plain text.
    if (const CodeNodeInfo* info = codeNodeInfo())
        return new CodeNodeCard(*info);
    if (m_codeInfoWaiting)
        return progressWithText({}, QStringLiteral("codeInfoPreparing"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emptyBody"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(centredText(QStringLiteral("Henüz bir şey yok."), QStringLiteral("emptyText"), page));
    return page;
}

QWidget* MenuScreen::buildExtraPackHint()
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("extraPackHint"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(MaterialIcons::label(QStringLiteral("download"), 48, s.outline, page), 0, Qt::AlignHCenter);
    layout->addWidget(centredText(QStringLiteral("Bu bölüm ek pakettir ve bu cihazda kurulu değil.\n"
                                                 "Uygulamayı hafif tutmak için isteğe bağlı kurulur."),
                                  QStringLiteral("extra-hint"), page));
    auto* open = themedFilledButton(QStringLiteral("Ek paketleri aç"), page);
    open->setObjectName(QStringLiteral("extra-hint-open"));
    connect(open, &QPushButton::clicked, this, [this] { pushPage(new DataPackScreen); });
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Brings the right-hand side in line with m_twoPane and m_paneItem: closed, a prompt to pick
// something, or a viewer. It may be called any number of times, and widgets that still fit are
// kept.
void MenuScreen::updatePane()
{
    if (!m_twoPane) {
        // Undoes setFixedWidth(), which sets both the minimum and the maximum; without this the
        // list would stay narrow after the pane closes.
        m_bodyStack->setMinimumWidth(0);
        m_bodyStack->setMaximumWidth(QWIDGETSIZE_MAX);
        m_divider->hide();
        m_paneHost->hide();
        drop(m_paneViewer);
        drop(m_panePlaceholder);
        return;
    }
    // With the list fixed, the pane host takes up the rest of the row.
    m_bodyStack->setFixedWidth(kListColumnWidth);
    m_divider->show();
    m_paneHost->show();
    if (!m_paneItem) {
        drop(m_paneViewer);
        if (!m_panePlaceholder) {
            m_panePlaceholder = centredText(QStringLiteral("Soldan bir içerik seçin"),
                                            QStringLiteral("panePlaceholder"), m_paneHost);
            m_paneHost->layout()->addWidget(m_panePlaceholder);
        }
        return;
    }
    drop(m_panePlaceholder);
    // A new item gets a fresh viewer; the same item keeps the one it has.
    const QString key = QStringLiteral("pane-") + m_paneItem->id;
    if (m_paneViewer && m_paneViewer->objectName() == key)
        return;
    drop(m_paneViewer);
    QWidget* viewer = nullptr;
    // An item without note text counts as an empty string, which lacks the marker, and goes to the
    // note viewer.
    if (m_paneItem->noteText.value_or(QString()).startsWith(kMenuLabMarker)) {
        viewer = new LabParamViewScreen(*m_paneItem, {}, m_paneHost);
    } else {
        // A reload started by the viewer leads back to this method, which finds the same key and
        // keeps that viewer, so the note on show is not rebuilt under the reader.
        viewer = new NoteViewScreen(
            *m_paneItem, false, std::nullopt,
            [self = QPointer<MenuScreen>(this)] {
                if (self)
                    self->reload();
            },
            m_paneHost);
    }
    // The object name doubles as the record of which item is shown. The check above compares it,
    // so without this line each rebuild would replace the viewer.
    viewer->setObjectName(key);
    // Beside the list the viewer has no way back of its own: the screen's bar has it.
    if (auto* bar = viewer->findChild<AppBar*>())
        bar->setBackEnabled(false);
    m_paneViewer = viewer;
    m_paneHost->layout()->addWidget(viewer);
}

// Null has two meanings: no card for this menu, which is remembered until the next reload(), or
// not ready yet, in which case m_codeInfoWaiting is set. buildEmptyBody() tells them apart by that
// flag.
const CodeNodeInfo* MenuScreen::codeNodeInfo()
{
    if (m_codeInfoComputed)
        return m_codeInfo ? &*m_codeInfo : nullptr;
    std::optional<MenuNode> node;
    try {
        if (m_menuId)
            node = MenuRepository::findById(*m_menuId);
    } catch (const std::exception&) {
        // A failed read is treated like a menu that was not found, so the screen falls back to the
        // plain empty text.
        node.reset();
    }
    if (!node || !parseCodeTitle(node->title)) {
        m_codeInfoComputed = true;
        m_codeInfo.reset();
        return nullptr;
    }
    // An empty result means there is nothing to wait for and the card can be built at once;
    // otherwise it is the preparation under way.
    std::optional<Completer<>> running = m_search->prepare();
    if (!running) {
        m_codeInfoComputed = true;
        PaidDrugRepository& drugs = PaidDrugRepository::instance();
        drugs.ensureLoaded();
        m_codeInfo = buildCodeNodeInfo(ContentRepository::allList(), drugs.all(), canEdit(), MenuRepository::allList(),
                                       *node);
        return m_codeInfo ? &*m_codeInfo : nullptr;
    }
    // Rebuilds may come many times during the preparation; the flag keeps them from starting a
    // second wait.
    if (!m_codeInfoWaiting) {
        m_codeInfoWaiting = true;
        waitForSearchIndexes(std::move(*running));
    }
    return nullptr;
}

// The completer is taken by value so that it lives in the coroutine for the whole wait. The screen
// may be closed meanwhile, hence the guarded pointer.
QCoro::Task<> MenuScreen::waitForSearchIndexes(Completer<> running)
{
    QPointer<MenuScreen> self(this);
    co_await running.future();
    if (!self)
        co_return;
    // Cleared before the rebuild: if no card comes out of it, buildEmptyBody() would otherwise go
    // on showing the busy bar.
    self->m_codeInfoWaiting = false;
    self->rebuild();
}

void MenuScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rebuilds just when the window crosses the two-pane width, not at each step of a resize;
    // rebuild() stores the new state in m_wideBefore.
    if (isWide() != m_wideBefore)
        rebuild();
}

void MenuScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first body was built in the constructor, when the screen may not yet have been in its
    // window, so the width is checked again here.
    if (isWide() != m_wideBefore)
        rebuild();
}

void MenuScreen::onRowTapped(int row)
{
    // The row is looked up as an item first and then as a menu. Both calls copy the object, which
    // matters because a later reload() refills the model these pointers lead into.
    if (const ContentItem* item = m_list->menuModel()->itemAt(row))
        openItem(*item);
    else if (const MenuNode* node = m_list->menuModel()->menuAt(row))
        openMenuNode(*node);
}

void MenuScreen::onRowInfoTapped(int row)
{
    const ContentItem* item = m_list->menuModel()->itemAt(row);
    if (!item)
        return;
    const std::optional<LegalCase> legalCase = m_list->menuModel()->legalCase(*item);
    if (!legalCase)
        return;
    // The item is copied into the handler, as the model may be refilled while the sheet is open
    // and the pointer would then no longer hold.
    showLegalCaseBriefSheet(this, *legalCase, [self = QPointer<MenuScreen>(this), opened = *item] {
        if (self)
            self->openItem(opened);
    });
}

// Shows the item in the pane or on a page of its own. The pane takes plain notes in a wide window,
// opened for reading, without highlights, with no search running and no link to the drug database;
// everything else gets a page.
QCoro::Task<> MenuScreen::openItem(ContentItem item, bool forceEdit, QStringList highlight)
{
    const bool inPane = isWide() && highlight.isEmpty() && !forceEdit
                        && m_search->query().trimmed().size() < MenuSearchController::kMinQueryLength
                        && item.type == ContentType::note && !parseDrugDbLink(item.noteText);
    if (inPane) {
        // Shown beside the list: the visit is recorded, no badge action.
        recordNavVisit(NavRef::item(item.id));
        m_paneItem = std::move(item);
        rebuild();
        co_return;
    }
    QPointer<MenuScreen> self(this);
    co_await openContentItem(this, std::move(item), forceEdit, std::move(highlight));
    // The page may have changed the item or its neighbours, so the list is read anew, provided
    // this screen is still there.
    if (self)
        self->reload();
}

QCoro::Task<> MenuScreen::openMenuNode(MenuNode node)
{
    recordNavVisit(NavRef::menu(node.id));
    // The two classes share no direct pointer conversion, so one side is cast to QWidget* to give
    // the expression a common type.
    QWidget* page = opensAsTree(node.title) ? static_cast<QWidget*>(new TreeMenuScreen(node.id, node.title))
                                            : new MenuScreen(node.id, node.title);
    QPointer<MenuScreen> self(this);
    co_await pushPage(page);
    if (self)
        self->reload();
}

QCoro::Task<> MenuScreen::openAncestor(MenuNode node)
{
    // Another screen on top: no visit, code-list roots open as menus too, and
    // nothing is reloaded when it returns.
    co_await pushPage(new MenuScreen(node.id, node.title));
}

// After the shell is found the loop uses the local pointer alone, so it does not matter that this
// screen is itself among those popped.
void MenuScreen::popToHome()
{
    if (AppShell* shell = AppShell::of(this)) {
        while (shell->canPop())
            shell->pop();
    }
}

QCoro::Task<> MenuScreen::openSubmissions()
{
    QPointer<MenuScreen> self(this);
    co_await pushPage(new LibrarySubmissionsScreen);
    if (self)
        self->reload();
}

QCoro::Task<> MenuScreen::openHelp()
{
    std::optional<MenuNode> faq;
    // Searches all children, unpublished ones too, and stops at the first title that matches. If
    // that node is not published, the disclaimer opens instead, just as when there is none.
    for (const MenuNode& node : m_children) {
        if (isFaqTitle(node.title)) {
            faq = node;
            break;
        }
    }
    if (faq && faq->isPublished)
        co_await openMenuNode(*faq);
    else
        co_await pushPage(new DisclaimerScreen);
}

// Takes over a page made without a parent. Callers that await it go on once the shell's push has
// finished, which is where they reload.
QCoro::Task<> MenuScreen::pushPage(QWidget* page)
{
    AppShell* shell = AppShell::of(this);
    if (!shell) {
        // With no shell to hand it to, nothing else would own the page.
        delete page;
        co_return;
    }
    co_await shell->push(page);
}

} // namespace rudo
