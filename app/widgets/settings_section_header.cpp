/*
 * Sets the inherited heading at text size 12, then reads that font back so the letter spacing is
 * added to it.
 */
#include "widgets/settings_section_header.h"

#include "widgets/app_theme.h"

namespace rudo {

SettingsSectionHeader::SettingsSectionHeader(const QString& label, QWidget* parent) : SectionHeader(label, parent)
{
    setObjectName(QStringLiteral("settingsSectionHeader"));
    TextScale::setFont(this, 12, QFont::Bold);
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setFont(f);
    setContentsMargins(16, 16, 16, 4);
}

} // namespace rudo
