#include "notes/ui/lab_param_view_screen.h"

#include "notes/ui/plain_note_page.h"

namespace rudo {

LabParamViewScreen::LabParamViewScreen(ContentItem item, QStringList highlight, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_highlight(std::move(highlight))
{
    setObjectName(QStringLiteral("labParamViewScreen"));
    // The fields follow the marker line.
    QString text = m_item.noteText.value_or(QString());
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    text = firstBreak < 0 ? QString() : text.mid(firstBreak + 1).trimmed();
    m_text = buildPlainNotePage(this, m_item.title, text).text;
}

} // namespace rudo
