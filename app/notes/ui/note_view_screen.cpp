#include "notes/ui/note_view_screen.h"

#include "notes/ui/plain_note_page.h"

namespace rudo {

NoteViewScreen::NoteViewScreen(ContentItem item, bool forceEdit, std::optional<QString> initialSearch,
                               std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_forceEdit(forceEdit), m_initialSearch(std::move(initialSearch)),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("noteViewScreen"));
    m_text = buildPlainNotePage(this, m_item.title, m_item.noteText.value_or(QString())).text;
}

QString NoteViewScreen::deepLinkRef() const { return QStringLiteral("i:") + m_item.id; }

} // namespace rudo
