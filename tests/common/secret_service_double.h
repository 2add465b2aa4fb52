#pragma once
// A private D-Bus session bus (its own dbus-daemon, nothing activatable on it)
// and a stand-in for the keyring's Secret Service on it, answering what the
// keychain's probe asks: the default collection's alias and its Locked state.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace rudo::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False when dbus-daemon is missing or did not start.
    bool isRunning() const { return !m_address.isEmpty(); }
    // A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};

class SecretCollectionDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Collection")
    Q_PROPERTY(bool Locked READ locked)
public:
    explicit SecretCollectionDouble(bool locked) : m_locked(locked) {}
    bool locked() const { return m_locked; }

private:
    bool m_locked;
};

class SecretServiceDouble : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")
public:
    // Takes the name "org.freedesktop.secrets" on the connection; without a
    // default collection ReadAlias answers "/", as a service does before its
    // first keyring is created.
    SecretServiceDouble(QDBusConnection bus, bool hasDefault, bool locked);
    ~SecretServiceDouble() override;

public slots:
    QDBusObjectPath ReadAlias(const QString& name);

private:
    QDBusConnection m_bus;
    bool m_hasDefault;
    SecretCollectionDouble m_collection;
};

} // namespace rudo::test
