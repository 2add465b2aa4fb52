#pragma once
// The only reader and writer of be_annotations. The box counts only when it is
// open as itself: while the personal boxes are locked (absent, or an empty
// placeholder whose writes would vanish at exit) nothing is found and writes
// fail with the locked-box message.
#include "personal/annotation.h"

#include <optional>
#include <vector>

namespace rudo {

class AnnotationRepository {
public:
    // "Şerh kutusu açık değil; kişisel veriler bu oturumda kilitli."
    static QString lockedMessage();

    // Whether be_annotations is open and not a placeholder.
    bool available() const;
    // The annotation of that item; nothing when there is none or the box is not available.
    std::optional<Annotation> forContent(const QString& contentId) const;
    // Every annotation, the most recently updated first; records that cannot be
    // decoded are skipped and counted under "be_annotations". Empty when the box
    // is not available.
    std::vector<Annotation> all() const;

    // Stores the trimmed text under the item's id, keeping an earlier createdAt,
    // with updatedAt now, and yields the stored annotation. A text that trims to
    // nothing removes the item's annotation and yields nothing. Throws
    // StateError (lockedMessage) when the box is not available, StorageError
    // when the write fails.
    std::optional<Annotation> save(const QString& contentId, const QString& contentTitle, const QString& text) const;
    // Deletes the item's annotation; nothing happens when there is none or the
    // box is not available. Throws StorageError when the delete fails.
    void remove(const QString& contentId) const;
};

} // namespace rudo
