#pragma once
// Checks a record repository's release of attachments: an update that keeps
// the record's attachment keeps it, an update naming another releases the old
// one, and removing the record releases the last. Needs be_attachments open.
#include "personal/attachment_store.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

namespace rudo::test {

// `record` is a stored record naming no attachment; `name` makes it name the
// attachment of that id, `save` writes it, `remove` removes the record by id.
template <typename T>
void expectAttachmentsReleased(T record, const std::function<void(T&, const QString&)>& name,
                               const std::function<void(const T&)>& save,
                               const std::function<void(const QString&)>& remove)
{
    const QString first = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 ilk"), QStringLiteral("ilk.pdf"));
    const QString second = AttachmentStore::put(QByteArrayLiteral("%PDF-1.4 ikinci"), QStringLiteral("ikinci.pdf"));
    name(record, first);
    save(record);
    save(record);
    EXPECT_TRUE(AttachmentStore::bytes(first)) << "an update keeping the attachment keeps it";
    name(record, second);
    save(record);
    EXPECT_FALSE(AttachmentStore::bytes(first)) << "the replaced attachment is released";
    EXPECT_TRUE(AttachmentStore::bytes(second));
    remove(record.id);
    EXPECT_FALSE(AttachmentStore::bytes(second)) << "the removed record's attachment is released";
}

} // namespace rudo::test
