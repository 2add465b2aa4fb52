#pragma once
// The viewer of field notes ("§§LAB§§": laboratory parameters, library works,
// court cases). Not built yet: a read-only page with the title and the fields'
// text.
#include "reference/content_item.h"

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace rudo {

class LabParamViewScreen : public QWidget {
    Q_OBJECT
public:
    LabParamViewScreen(ContentItem item, QStringList highlight = {}, QWidget* parent = nullptr);

    const ContentItem& item() const { return m_item; }
    const QStringList& highlight() const { return m_highlight; }
    QPlainTextEdit* textView() const { return m_text; }

private:
    ContentItem m_item;
    QStringList m_highlight;
    QPlainTextEdit* m_text;
};

} // namespace rudo
