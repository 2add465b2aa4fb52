#pragma once
// A data site on 127.0.0.1 for the benchmarks: answers GET requests for the
// files it was given by path, one request per connection, from a thread of its
// own, so that serving costs the window thread nothing; 404 for other paths.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace rudo::bench {

class LoopbackSite {
public:
    LoopbackSite();
    ~LoopbackSite();
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    // Serves the file at `filePath` (read when requested) under `path` ("/x.gz").
    void serveFile(const QByteArray& path, const QString& filePath);
    // Serves the bytes under `path`.
    void serveBytes(const QByteArray& path, const QByteArray& bytes);
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const;

private:
    struct Entry {
        QString file;
        QByteArray bytes;
    };
    void loop(std::promise<quint16>* port);
    std::optional<Entry> entry(const QByteArray& path) const;

    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace rudo::bench
