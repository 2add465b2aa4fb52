/*
 * Shows one code-list entry as a page that first waits and then fills itself. The constructor
 * builds the app bar and a stack holding a busy indicator, then starts prepare(). That coroutine
 * waits for the search indexes, loads the drug list and asks buildCodeNodeInfo for the card's
 * data. showResult() then puts either the card or a plain title page on the stack, so it relies on
 * m_info being settled first.
 */
#include "reference/ui/code_item_screen.h"

#include "drugs/paid_drug_repository.h"
#include "notes/search_warmup.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "reference/ui/code_node_card.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace rudo {

CodeItemScreen::CodeItemScreen(ContentItem item, QWidget* parent) : QWidget(parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("codeItemScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const std::optional<CodeAndText> code = parseCodeTitle(m_item.title);
    m_appBar = new AppBar(code ? code->code : m_item.title, this);
    root->addWidget(m_appBar);

    m_body = new QStackedWidget(this);
    auto* waiting = new QWidget(m_body);
    waiting->setObjectName(QStringLiteral("codeItemPreparing"));
    auto* waitLayout = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar(waiting);
    // An empty range turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(200);
    waitLayout->addStretch(1);
    waitLayout->addWidget(progress, 0, Qt::AlignHCenter);
    waitLayout->addStretch(1);
    m_body->addWidget(waiting);
    root->addWidget(m_body, 1);

    // Started last and not awaited: with no index build to wait for, it can run straight through
    // to showResult(), which needs m_body.
    prepare();
}

QCoro::Task<> CodeItemScreen::prepare()
{
    QPointer<CodeItemScreen> self(this);
    std::optional<CodeNodeInfo> info;
    try {
        // The notes that mention the code are found through the search.
        if (std::optional<Completer<>> build = prepareAppSearchIndexes()) {
            co_await build->future();
            if (!self)
                co_return;
        }
        PaidDrugRepository& drugs = PaidDrugRepository::instance();
        drugs.ensureLoaded();
        // The entry is dressed as a menu node, since the card's data is built for nodes; its own
        // menu becomes the parent.
        MenuNode node;
        node.id = self->m_item.id;
        node.title = self->m_item.title;
        node.parentId = self->m_item.menuNodeId;
        node.sortOrder = self->m_item.sortOrder;
        node.isPublished = true;
        info = buildCodeNodeInfo(ContentRepository::allList(), drugs.all(), false, MenuRepository::allList(), node);
    } catch (const std::exception&) {
        // A failed preparation shows the entry's title alone.
        info.reset();
    }
    // Needed again here, because a wait that fails after the screen has closed arrives through the
    // handler above.
    if (!self)
        co_return;
    self->m_info = std::move(info);
    // Set after a failure too: it says that the attempt is over, and m_info says whether there is
    // a card.
    self->m_prepared = true;
    self->showResult();
}

void CodeItemScreen::showResult()
{
    QWidget* page = nullptr;
    if (m_info) {
        // The card gets a copy, so info() on this screen keeps its value.
        page = new CodeNodeCard(*m_info, m_body);
    } else {
        page = new QWidget(m_body);
        page->setObjectName(QStringLiteral("codeItemTitleOnly"));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* title = textLabel(m_item.title, 17, page);
        title->setObjectName(QStringLiteral("codeItemTitle"));
        TextScale::setFont(title, 17, QFont::Bold);
        layout->addWidget(title);
        layout->addStretch(1);
    }
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
}

} // namespace rudo
