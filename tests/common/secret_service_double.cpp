/*
 * Starts a dbus-daemon on a socket in a temporary folder and publishes a small Secret Service on a
 * connection to it. The bus must be running before a connection is made, and the service double
 * should go before the bus, whose destructor closes the named connections and then stops the
 * daemon.
 */
#include "common/secret_service_double.h"

#include <QFile>
#include <QStandardPaths>

namespace rudo::test {

namespace {
const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
const QString kCollectionPath = QStringLiteral("/org/freedesktop/secrets/collection/login");
} // namespace

PrivateBus::PrivateBus()
{
    // Each early return leaves m_address empty, which is what isRunning() reports as false.
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_dir.isValid())
        return;
    const QString config = m_dir.path() + QStringLiteral("/bus.conf");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QString::fromLatin1(kConfig).arg(m_dir.path()).toUtf8());
    f.close();
    // Without forking, the daemon stays the QProcess child that the destructor can terminate. It
    // prints its address because the listen setting names just a folder, not the final socket.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits for a whole line; 5 seconds without output or the daemon's exit ends the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString& name) const
{
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

SecretServiceDouble::SecretServiceDouble(QDBusConnection bus, bool hasDefault, bool locked)
    : m_bus(std::move(bus)), m_hasDefault(hasDefault), m_collection(locked)
{
    // Both objects are registered before the service name, so a client that sees the name already
    // finds them.
    m_bus.registerObject(QStringLiteral("/org/freedesktop/secrets"), this, QDBusConnection::ExportAllSlots);
    m_bus.registerObject(kCollectionPath, &m_collection, QDBusConnection::ExportAllProperties);
    m_bus.registerService(QStringLiteral("org.freedesktop.secrets"));
}

SecretServiceDouble::~SecretServiceDouble()
{
    m_bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    m_bus.unregisterObject(kCollectionPath);
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/secrets"));
}

// The slot's name is the D-Bus method name, so renaming it breaks callers. Any alias other than
// "default" also gets "/".
QDBusObjectPath SecretServiceDouble::ReadAlias(const QString& name)
{
    if (name == QLatin1String("default") && m_hasDefault)
        return QDBusObjectPath(kCollectionPath);
    return QDBusObjectPath(QStringLiteral("/"));
}

} // namespace rudo::test
