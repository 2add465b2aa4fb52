#pragma once
#include <QObject>

namespace rudo {

// The account back-end: only the local one exists; it holds nothing.
class AccountBackend : public QObject {
    Q_OBJECT
public:
    static AccountBackend& instance();

private:
    AccountBackend() = default;
};

} // namespace rudo
