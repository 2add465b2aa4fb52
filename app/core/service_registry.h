#pragma once
// The one owner of the process-wide services and global state. Every singleton
// and every holder of global state registers here when it comes into being, in
// that order; at exit the registry ends them newest first, and tests put them
// all back into their fresh state between tests the same way.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace rudo {

class ServiceRegistry {
public:
    using Action = std::function<void()>;

    // Registers an entry under its name: `reset` puts it back into its fresh
    // state, `shutdown` ends it at exit (nothing when empty). A name that is
    // already registered keeps its place and its actions.
    static void add(const QString& name, Action reset, Action shutdown = {});
    // The registered names, oldest first.
    static QStringList names();

    // Ends every entry, newest first, and forgets them all. Entries that an
    // ending registers anew stay registered.
    static void shutdown();
    // Resets every entry but those named in `keep`, newest first; the entries
    // stay registered. Tests start from here; a test that restarts the program
    // within itself keeps what lies outside the process (the keychain, the clock).
    static void resetForTests(const QStringList& keep = {});
    // Resets the one entry of that name; false when none is registered.
    static bool reset(const QString& name);
};

// A service created on first use and owned through the registry: its creation
// registers it, and a reset or the shutdown destroys it, so that the next use
// creates a fresh one.
template <typename T>
class RegisteredService {
public:
    explicit RegisteredService(QString name) : m_name(std::move(name)) {}
    RegisteredService(const RegisteredService&) = delete;
    RegisteredService& operator=(const RegisteredService&) = delete;

    // The service, made by `make` (a callable returning a new T*) when there is none.
    template <typename Make>
    T& get(Make&& make)
    {
        if (!m_instance)
            set(std::unique_ptr<T>(make()));
        return *m_instance;
    }
    // Puts `instance` in place of the current one (which is destroyed).
    void set(std::unique_ptr<T> instance)
    {
        m_instance = std::move(instance);
        const auto destroy = [this] { m_instance.reset(); };
        ServiceRegistry::add(m_name, destroy, destroy);
    }

private:
    QString m_name;
    std::unique_ptr<T> m_instance;
};

} // namespace rudo
