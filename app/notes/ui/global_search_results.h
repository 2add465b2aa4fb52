#pragma once
// The grouped results of a search, in one scrolling column: the hint, the
// many-results line, then tools, reimbursed drugs, menus, contents and note-text
// hits, each group under its heading. It draws what it is given and reports
// taps; a tap whose optional callback is absent does nothing. Titles,
// breadcrumbs and excerpts are shown as plain text.
#include "drugs/paid_drug.h"
#include "notes/global_search.h"
#include "notes/tool_search_entry.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace rudo {

class ListCard;

class GlobalSearchResultsList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kExcerptLines = 3;

    struct Callbacks {
        std::function<void(const MenuNode&)> onMenu;
        // The item and the tokens to mark in it (none for a title hit).
        std::function<void(const ContentItem&, const QStringList& tokens)> onItem;
        std::function<void(const ToolSearchEntry&)> onTool;
        std::function<void(const PaidDrug&)> onDrug;
        std::function<void()> onAllDrugs;
    };

    GlobalSearchResultsList(GlobalSearchResult result, std::vector<ToolSearchEntry> tools, std::vector<PaidDrug> drugs,
                            int drugTotal, const QString& emptyText, Callbacks callbacks, QWidget* parent = nullptr);

    const GlobalSearchResult& result() const { return m_result; }
    // The empty text, or null when there are results.
    QLabel* emptyLabel() const { return m_empty; }

    // The excerpt of a body hit: the snippet of the item's note text, else of
    // its document's search text, else of an empty text; nothing when none.
    static std::optional<QString> excerptFor(const ContentItem& item, const QStringList& tokens);

private:
    void build(const QString& emptyText);
    ListCard* addCard(QVBoxLayout* column, const QString& key, const QString& icon, const QColor& color,
                      const QString& title, const QString& subtitle, int row, std::function<void()> tap);

    GlobalSearchResult m_result;
    std::vector<ToolSearchEntry> m_tools;
    std::vector<PaidDrug> m_drugs;
    int m_drugTotal;
    Callbacks m_callbacks;
    QLabel* m_empty = nullptr;
};

// "İlaç Veritabanı (23 ilaç)" when more drugs matched than are shown, else
// "İlaç Veritabanı".
QString drugGroupTitle(int shown, int total);

} // namespace rudo
