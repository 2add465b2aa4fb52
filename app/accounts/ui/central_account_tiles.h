#pragma once
// The two rows the settings hub reserves for a central account and a publisher
// key. Neither exists in this system: both are empty, take no space and leave
// no gap in a layout.
#include <QWidget>

namespace rudo {

class CentralAccountTile : public QWidget {
    Q_OBJECT
public:
    // Obtains the account back-end (creating it on first use).
    explicit CentralAccountTile(QWidget* parent = nullptr);
};

class PublisherKeyTile : public QWidget {
    Q_OBJECT
public:
    // While the central services run, follows the logged-in user; it stays
    // empty either way.
    explicit PublisherKeyTile(QWidget* parent = nullptr);
};

} // namespace rudo
