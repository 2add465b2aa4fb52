/*
 * Builds the result page of the home search once, from results that were already gathered: tools,
 * drugs, menus, contents and hits inside note texts, in that order. The constructor stores the
 * results and callbacks and calls build, which adds a heading and a run of cards for each group
 * that isn't empty. All cards go through addCard, and a tap leads to the matching callback. With
 * nothing found, a centred text takes the place of the scroll area.
 */
#include "notes/ui/global_search_results.h"

#include "drugs/paid_drug_repository.h"
#include "notes/ui/search_highlight.h"
#include "reference/document_store.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/menu_visual.h"
#include "widgets/screen_layout.h"
#include "widgets/section_header.h"
#include "widgets/style_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {
namespace {

// There is no default case, so the compiler can warn when a new type is added; notes share the
// final return.
QString contentIcon(ContentType type)
{
    switch (type) {
    case ContentType::document:
        return QStringLiteral("description_outlined");
    case ContentType::link:
        return QStringLiteral("link");
    case ContentType::note:
        break;
    }
    return QStringLiteral("notes_outlined");
}

// The colour the menu tree gives a menu: its own valid colour, else its title's.
QColor menuColor(const MenuNode& node, const QColor& fallback)
{
    // hexToColor gives no value when the menu's own colour can't be read, and the search then goes
    // on to the title's colour and at last to the fallback.
    if (const auto own = hexToColor(node.colorHex))
        return *own;
    return visualForMenuTitle(node.title).color.value_or(fallback);
}

// Joins the parts that exist with a dot, so a drug without an active substance starts with its
// barcode and has no stray separator.
QString drugSubtitle(const PaidDrug& drug)
{
    QStringList parts;
    if (drug.activeSubstance && !drug.activeSubstance->isEmpty())
        parts << *drug.activeSubstance;
    parts << drug.barcode;
    // Only a list that holds EK-4/A data can say a drug is outside it.
    if (!drug.inEk4a && PaidDrugRepository::instance().hasReimbursementData())
        parts << QStringLiteral("EK-4/A dışı");
    return parts.join(QStringLiteral(" · "));
}

} // namespace

// The total is named only when the list is cut short: 5 shown of 42 gives "(42 ilaç)", while 5 of
// 5 gives the plain title.
QString drugGroupTitle(int shown, int total)
{
    if (total > shown)
        return QStringLiteral("İlaç Veritabanı (%1 ilaç)").arg(total);
    return QStringLiteral("İlaç Veritabanı");
}

GlobalSearchResultsList::GlobalSearchResultsList(GlobalSearchResult result, std::vector<ToolSearchEntry> tools,
                                                 std::vector<PaidDrug> drugs, int drugTotal, const QString& emptyText,
                                                 Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_result(std::move(result)), m_tools(std::move(tools)), m_drugs(std::move(drugs)),
      m_drugTotal(drugTotal), m_callbacks(std::move(callbacks))
{
    // The members are already set here, which build needs, as it reads the results from them and
    // not from the moved-from parameters.
    setObjectName(QStringLiteral("globalSearchResults"));
    build(emptyText);
}

// A note's own text comes first, and the stored search text of a file is read only for an item
// without one. With neither, the snippet is sought in an empty text.
std::optional<QString> GlobalSearchResultsList::excerptFor(const ContentItem& item, const QStringList& tokens)
{
    QString text;
    if (item.noteText)
        text = *item.noteText;
    else if (item.fileId)
        text = DocumentStore::loadSearchTexts().value(*item.fileId);
    return NoteSearchIndex::snippet(text, tokens);
}

// Makes one card, wires its tap and appends it to the column. The key becomes the object name, and
// row is the card's position within its group, counted from 0 under each heading.
ListCard* GlobalSearchResultsList::addCard(QVBoxLayout* column, const QString& key, const QString& icon,
                                           const QColor& color, const QString& title, const QString& subtitle, int row,
                                           std::function<void()> tap)
{
    auto* card = new ListCard(icon, color, title, subtitle, row);
    card->setObjectName(key);
    card->setTrailing(
        MaterialIcons::label(QStringLiteral("chevron_right"), scaled(20), AppTheme::current().scheme.onSurfaceVariant));
    // The card's signal is tied to this list, so the connection ends when either of them is
    // destroyed.
    connect(card, &ListCard::tapped, this, [tap = std::move(tap)] { tap(); });
    column->addWidget(card);
    return card;
}

void GlobalSearchResultsList::build(const QString& emptyText)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const ColorScheme& s = AppTheme::current().scheme;

    // All three sources must be empty, since tools and drugs are held apart from m_result.
    if (m_result.isEmpty() && m_tools.empty() && m_drugs.empty()) {
        m_empty = textLabel(emptyText, 14, this, QStringLiteral("muted"));
        m_empty->setObjectName(QStringLiteral("searchEmptyText"));
        m_empty->setTextFormat(Qt::PlainText);
        m_empty->setWordWrap(true);
        m_empty->setAlignment(Qt::AlignCenter);
        outer->addWidget(m_empty, 1);
        // The early return leaves the text as the only child, with no scroll area built.
        return;
    }

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("searchResultsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because setWidget below hands it over to the scroll area.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(2);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // Adds its own spacing around the title, so a group that is skipped leaves no gap behind.
    const auto heading = [&](const QString& title, const QString& key) {
        auto* header = new SectionHeader(title);
        header->setObjectName(key);
        column->addSpacing(10);
        column->addWidget(header);
        column->addSpacing(4);
    };

    if (m_result.hint) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(MaterialIcons::label(QStringLiteral("lightbulb_outline"), scaled(18), s.primary), 0,
                       Qt::AlignTop);
        auto* hint = plainLabel(*m_result.hint, 13, nullptr);
        hint->setObjectName(QStringLiteral("searchHint"));
        hint->setWordWrap(true);
        setTextColor(hint, s.primary);
        row->addWidget(hint, 1);
        column->addLayout(row);
    }
    // Tells the user that the title matches were cut off, ahead of the groups so that it is seen
    // without scrolling.
    if (m_result.moreTitles) {
        auto* more = plainLabel(
            QStringLiteral("Çok sayıda sonuç var, ilk eşleşmeler gösteriliyor. Aramanızı daraltmayı deneyin."), 12,
            nullptr);
        more->setObjectName(QStringLiteral("searchMoreTitles"));
        more->setWordWrap(true);
        setTextColor(more, s.onSurfaceVariant);
        column->addWidget(more);
    }

    if (!m_tools.empty()) {
        heading(QStringLiteral("Araçlar"), QStringLiteral("searchToolsHeader"));
        int row = 0;
        // Each closure holds its own copy of the tool, since the tap comes long after the loop.
        // The callback is tested at the tap because calling an empty std::function throws.
        for (const ToolSearchEntry& tool : m_tools)
            addCard(column, QStringLiteral("arac-sonuc-") + tool.title, tool.icon, s.primary, tool.title,
                    QStringLiteral("Araç"), row++, [this, tool] {
                        if (m_callbacks.onTool)
                            m_callbacks.onTool(tool);
                    });
    }

    if (!m_drugs.empty()) {
        const int shown = static_cast<int>(m_drugs.size());
        heading(drugGroupTitle(shown, m_drugTotal), QStringLiteral("searchDrugsHeader"));
        int row = 0;
        for (const PaidDrug& drug : m_drugs)
            addCard(column, QStringLiteral("ilac-sonuc-") + drug.barcode, QStringLiteral("medication"), s.primary,
                    drug.name, drugSubtitle(drug), row++, [this, drug] {
                        if (m_callbacks.onDrug)
                            m_callbacks.onDrug(drug);
                    });
        // Needs both a cut list and a callback to lead to the rest; otherwise the card would do
        // nothing. It carries on the row count, so after 5 drugs in rows 0 to 4 it gets row 5.
        if (m_drugTotal > shown && m_callbacks.onAllDrugs)
            addCard(column, QStringLiteral("ilac-sonuc-tumu"), QStringLiteral("list"), s.primary,
                    QStringLiteral("Tümünü İlaç Veritabanı'nda gör (%1)").arg(m_drugTotal), {}, row, [this] {
                        if (m_callbacks.onAllDrugs)
                            m_callbacks.onAllDrugs();
                    });
    }

    if (!m_result.menus.empty()) {
        heading(QStringLiteral("Menüler"), QStringLiteral("searchMenusHeader"));
        int row = 0;
        // The path is asked for the parent, because the card's title already names the menu
        // itself.
        for (const MenuNode& node : m_result.menus)
            addCard(column, QStringLiteral("menu-sonuc-") + node.id, visualForMenuTitle(node.title).icon,
                    menuColor(node, s.primary), node.title, m_result.breadcrumbFor(node.parentId), row++, [this, node] {
                        if (m_callbacks.onMenu)
                            m_callbacks.onMenu(node);
                    });
    }

    if (!m_result.contents.empty()) {
        heading(QStringLiteral("İçerikler"), QStringLiteral("searchContentsHeader"));
        int row = 0;
        // These items are opened with an empty token list, so the receiver has no words to mark,
        // unlike for the hits in the note text below.
        for (const ContentItem& item : m_result.contents)
            addCard(column, QStringLiteral("icerik-sonuc-") + item.id, contentIcon(item.type), s.primary, item.title,
                    m_result.breadcrumbFor(item.menuNodeId), row++, [this, item] {
                        if (m_callbacks.onItem)
                            m_callbacks.onItem(item, {});
                    });
    }

    if (!m_result.bodyHits.empty()) {
        QString title = QStringLiteral("Not içeriğinde");
        // The 60 is fixed wording and isn't taken from the result, so it has to be kept in step
        // with the limit used by the search.
        if (m_result.moreBodies)
            title += QStringLiteral(" (en çok eşleşen 60)");
        heading(title, QStringLiteral("searchBodiesHeader"));
        int row = 0;
        // Left without any format, so the ordinary excerpt text carries no colour of its own and
        // the palette below supplies it.
        QTextCharFormat base;
        for (const NoteSearchHit& hit : m_result.bodyHits) {
            // The closure copies the item alone and reads the tokens from m_result at the tap,
            // which stays valid as long as this list exists. Passing them on lets the receiver
            // find the matched words again.
            ListCard* card = addCard(column, QStringLiteral("not-sonuc-") + hit.item.id, contentIcon(hit.item.type),
                                     s.primary, hit.item.title, m_result.breadcrumbFor(hit.item.menuNodeId), row++,
                                     [this, item = hit.item] {
                                         if (m_callbacks.onItem)
                                             m_callbacks.onItem(item, m_result.tokens);
                                     });
            // Without an excerpt the card simply stays at title and path.
            if (const std::optional<QString> excerpt = excerptFor(hit.item, m_result.tokens)) {
                // Marks the same tokens that the excerpt was chosen for, and shows at most
                // kExcerptLines lines so that long notes don't push the other hits away.
                auto* view = new HighlightedText(highlightSpans(*excerpt, m_result.tokens, base), kExcerptLines);
                view->setObjectName(QStringLiteral("searchExcerpt"));
                TextScale::setFont(view, 12);
                QPalette palette = view->palette();
                palette.setColor(QPalette::WindowText, s.onSurfaceVariant);
                view->setPalette(palette);
                card->setExtra(view);
            }
        }
    }
    // Takes up the spare height, so a short result stays at the top instead of being spread over
    // the page.
    column->addStretch(1);
}

} // namespace rudo
