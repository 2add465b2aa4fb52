#include "office/ui/office_form_parts.h"

#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace rudo {

QLabel* officeFormHeading(const QString& text, QWidget* parent)
{
    auto* heading = textLabel(text, 14, parent);
    TextScale::setFont(heading, 14, QFont::DemiBold);
    return heading;
}

QWidget* officeCaptionedCombo(const QString& label, const QString& key, QComboBox** combo, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    *combo = new QComboBox(box);
    (*combo)->setObjectName(key);
    auto* caption = textLabel(label, 13, box, QStringLiteral("muted"));
    caption->setBuddy(*combo);
    layout->addWidget(caption);
    layout->addWidget(*combo);
    return box;
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace rudo
