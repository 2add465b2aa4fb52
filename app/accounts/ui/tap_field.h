#pragma once
// A form field that is tapped rather than typed in: it shows a text (a chosen
// value or a prompt) beside an icon in the look of the filled text fields, and
// reports clicks, Space and Enter.
#include "widgets/tap_field_frame.h"

class QLabel;

namespace rudo {

class TapField : public TapFieldFrame {
    Q_OBJECT
public:
    // The icon is drawn at the end of the field.
    TapField(const QString& iconName, int iconSize, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    QString fieldStyleSheet() const override;

private:
    QLabel* m_text;
};

} // namespace rudo
