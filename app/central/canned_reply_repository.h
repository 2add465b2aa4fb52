#pragma once
// The operators' canned replies (box "canned_replies": key a UUID v4, value the
// text). Only seeded here; they travel with full backups.
#include <QCoro/QCoroTask>
#include <QStringList>

namespace rudo {

class CannedReplyRepository {
public:
    // The six default texts, in their order.
    static const QStringList& defaults();
    // Into an empty box only: each default under its own new key, all in one
    // write. A box holding any record, or a box that is not open, is left alone.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
