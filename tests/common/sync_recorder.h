#pragma once
// Records the file and folder syncs made while it lives (by file name, and
// "klasör:" before a folder's), through the sync seam of durable_file.h: all
// of them, and apart those made on the thread that made the recorder (the
// window thread of a test).
#include "core/durable_file.h"

#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace rudo::test {

class SyncRecorder {
public:
    SyncRecorder() : m_thread(QThread::currentThread())
    {
        durable::setSyncObserverForTesting([this](durable::SyncKind kind, const QString& path) {
            const QString name = QFileInfo(path).fileName();
            const QString entry = kind == durable::SyncKind::Folder ? QStringLiteral("klasör:") + name : name;
            syncs << entry;
            if (QThread::currentThread() == m_thread)
                callerSyncs << entry;
        });
    }
    ~SyncRecorder() { durable::setSyncObserverForTesting({}); }
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    // The syncs made while `step` ran.
    template <typename Step>
    QStringList during(Step&& step)
    {
        syncs.clear();
        callerSyncs.clear();
        step();
        return syncs;
    }

    QStringList syncs;
    // The syncs made on the recorder's own thread.
    QStringList callerSyncs;

private:
    QThread* m_thread;
};

} // namespace rudo::test
