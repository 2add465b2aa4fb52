#pragma once
// The per-device feature switches (encrypted box be_access): for a visitor who
// is not logged in, each section is available by its switch or, without one,
// by its default; a logged-in user has every section. The device may also
// require a login before anything else (the membership gate).
#include "accounts/app_feature.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace rudo {

class UserAccess : public QObject {
    Q_OBJECT
public:
    static inline const QString kRequireMembershipKey = QStringLiteral("access_require_membership");

    // Created on first use and kept for the whole process (registered with the
    // ServiceRegistry; it holds nothing to reset).
    static UserAccess& instance();

    // Yes when logged in; otherwise the device switch, or the default without one.
    // A switch that is not a yes/no value counts as absent.
    bool isEnabledFor(AppFeature feature, bool loggedIn) const;
    // "access_feature_" followed by the feature's key.
    static QString featureKey(AppFeature feature);
    // Whether a login is required before the home screen (no when absent).
    bool requireMembership() const;

    // Moves the "access_" keys of an older version out of be_settings into
    // be_access, once at start-up; a value already in be_access wins.
    static QCoro::Task<> migrateFromSettings();

signals:
    // Nothing owned here changes after start-up; kept for listeners that
    // watch the switches together with the login state.
    void changed();

private:
    UserAccess() = default;
};

} // namespace rudo
