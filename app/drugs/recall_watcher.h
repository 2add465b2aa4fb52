#pragma once
// The drug-recall watcher (its checks are not built yet).
namespace rudo {

class RecallWatcher {
public:
    static RecallWatcher& instance();
    // Starts the periodic checks once per process; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }

private:
    bool m_started = false;
};

} // namespace rudo
