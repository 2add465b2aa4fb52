#pragma once
// The menu screen: without a menu id the home screen, with one the list of a
// menu of the reference tree. Not built yet: a plain home page.
#include <QString>
#include <QWidget>

#include <optional>

namespace rudo {

class MenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit MenuScreen(std::optional<QString> menuId = std::nullopt, QString title = QStringLiteral("RUDO"),
                        QWidget* parent = nullptr);

    const std::optional<QString>& menuId() const { return m_menuId; }
    const QString& title() const { return m_title; }

private:
    std::optional<QString> m_menuId;
    QString m_title;
};

} // namespace rudo
