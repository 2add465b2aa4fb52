#pragma once
// A whole branch of the reference tree as one collapsible list; the menu
// screens open it for the roots of the code lists. Not built yet: the title
// and "Henüz bir şey yok.".
#include <QString>
#include <QWidget>

namespace rudo {

class TreeMenuScreen : public QWidget {
    Q_OBJECT
public:
    TreeMenuScreen(QString menuId, QString title, QWidget* parent = nullptr);

    const QString& menuId() const { return m_menuId; }
    const QString& title() const { return m_title; }

private:
    QString m_menuId;
    QString m_title;
};

} // namespace rudo
