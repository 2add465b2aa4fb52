#pragma once
// Who is logged in. Until accounts exist nobody ever is.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace rudo {

class AuthController : public QObject {
    Q_OBJECT
public:
    static AuthController& instance();

    std::optional<QString> currentUserId() const { return std::nullopt; }
    std::optional<QString> currentUserName() const { return std::nullopt; }
    // Whether the logged-in user may publish central content: never here.
    bool canPublish() const { return false; }
    // Logs in the remembered user; yields whether somebody was logged in.
    QCoro::Task<bool> tryAutoLogin();

signals:
    void changed();

private:
    AuthController() = default;
};

} // namespace rudo
