#pragma once
// The app-bar button that copies a menu's or content item's share address.
#include <QString>
#include <QToolButton>

namespace rudo {

// Puts the share address of `ref` on the clipboard as plain text and returns
// the confirmation to show ("Bağlantı kopyalandı", for 2 seconds).
QString copyShareLink(const QString& ref);

class ShareLinkButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kNoticeMs = 2000;

    explicit ShareLinkButton(const QString& ref, QWidget* parent = nullptr);
    const QString& ref() const { return m_ref; }

Q_SIGNALS:
    // The confirmation for the window's notice bar, which replaces the notice
    // it is showing.
    void notice(const QString& text, int ms);

private:
    QString m_ref;
};

} // namespace rudo
