#pragma once
// A form field that is tapped rather than typed in: it shows a text (a chosen
// value or a prompt) beside an icon in the look of the text fields, and
// reports clicks, Space and Enter.
#include <QFrame>

class QLabel;

namespace rudo {

class TapField : public QFrame {
    Q_OBJECT
public:
    // The icon is drawn at the end of the field.
    TapField(const QString& iconName, int iconSize, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_iconName;
    int m_iconSize;
    QLabel* m_text;
    QLabel* m_icon;
};

} // namespace rudo
