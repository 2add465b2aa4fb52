/*
 * Fills a given widget with an app bar above a read-only text area and hands back pointers to
 * both, which stay valid only as long as that widget, their parent.
 */
#include "notes/ui/plain_note_page.h"

#include "widgets/app_bar.h"
#include "widgets/app_theme.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace rudo {

PlainNotePage buildPlainNotePage(QWidget* page, const QString& title, const QString& text)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PlainNotePage out;
    out.appBar = new AppBar(title, page);
    layout->addWidget(out.appBar);
    out.text = new QPlainTextEdit(page);
    out.text->setObjectName(QStringLiteral("noteText"));
    out.text->setReadOnly(true);
    out.text->setFrameShape(QFrame::NoFrame);
    out.text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // Set as plain text, so any markup in the note shows literally.
    out.text->setPlainText(text);
    out.text->document()->setDocumentMargin(16);
    TextScale::setFont(out.text, 15);
    layout->addWidget(out.text, 1);
    return out;
}

} // namespace rudo
