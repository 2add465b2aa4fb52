#pragma once
// The heading of a section on a settings screen.
#include "widgets/section_header.h"

namespace rudo {

// A list heading (upper-cased by the Turkish rules, bold, letter-spaced, in the
// theme's primary colour) in the settings' smaller size.
class SettingsSectionHeader : public SectionHeader {
    Q_OBJECT
public:
    explicit SettingsSectionHeader(const QString& label, QWidget* parent = nullptr);
};

} // namespace rudo
