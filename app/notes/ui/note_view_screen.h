#pragma once
// The full-screen note viewer, pushed or shown in the pane of a wide menu
// screen. Not built yet: a read-only page with the item's title and text.
#include "reference/content_item.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace rudo {

class NoteViewScreen : public QWidget {
    Q_OBJECT
public:
    // onSaved runs after the viewer has saved the note (never, while it only reads).
    NoteViewScreen(ContentItem item, bool forceEdit = false, std::optional<QString> initialSearch = std::nullopt,
                   std::function<void()> onSaved = {}, QWidget* parent = nullptr);

    const ContentItem& item() const { return m_item; }
    bool forceEdit() const { return m_forceEdit; }
    const std::optional<QString>& initialSearch() const { return m_initialSearch; }
    // "i:" and the item's id.
    QString deepLinkRef() const;
    QPlainTextEdit* textView() const { return m_text; }

private:
    ContentItem m_item;
    bool m_forceEdit;
    std::optional<QString> m_initialSearch;
    std::function<void()> m_onSaved;
    QPlainTextEdit* m_text;
};

} // namespace rudo
