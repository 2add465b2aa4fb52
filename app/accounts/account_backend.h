#pragma once
#include <QObject>

namespace rudo {

// The account back-end. Its only form is the local one, which has no
// operations and holds nothing.
class AccountBackend : public QObject {
    Q_OBJECT
public:
    // Created on first use and kept for the whole process (registered with the
    // ServiceRegistry; it holds nothing to reset).
    static AccountBackend& instance();

protected:
    AccountBackend() = default;
};

class LocalAccountBackend : public AccountBackend {
    Q_OBJECT
public:
    LocalAccountBackend() = default;
};

} // namespace rudo
