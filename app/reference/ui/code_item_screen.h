#pragma once
// An entry of a code list (ATC, ICD-10, ICD-11): once the search indexes and
// the paid-drug list are ready, the card of its code node; the entry's title
// alone when it is no code of a code tree or the preparation fails.
#include "drugs/code_node_info.h"
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace rudo {

class AppBar;

class CodeItemScreen : public QWidget {
    Q_OBJECT
public:
    explicit CodeItemScreen(ContentItem item, QWidget* parent = nullptr);

    const ContentItem& item() const { return m_item; }
    bool isPrepared() const { return m_prepared; }
    const std::optional<CodeNodeInfo>& info() const { return m_info; }
    AppBar* appBar() const { return m_appBar; }

private:
    QCoro::Task<> prepare();
    void showResult();

    ContentItem m_item;
    std::optional<CodeNodeInfo> m_info;
    bool m_prepared = false;
    AppBar* m_appBar = nullptr;
    QStackedWidget* m_body = nullptr;
};

} // namespace rudo
