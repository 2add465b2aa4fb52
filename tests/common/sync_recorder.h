#pragma once
// Records the file and folder syncs made while it lives (by file name, and
// "klasör:" before a folder's), through the sync seam of durable_file.h.
#include "core/durable_file.h"

#include <QFileInfo>
#include <QStringList>

namespace rudo::test {

class SyncRecorder {
public:
    SyncRecorder()
    {
        durable::setSyncObserverForTesting([this](durable::SyncKind kind, const QString& path) {
            const QString name = QFileInfo(path).fileName();
            syncs << (kind == durable::SyncKind::Folder ? QStringLiteral("klasör:") + name : name);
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
        step();
        return syncs;
    }

    QStringList syncs;
};

} // namespace rudo::test
