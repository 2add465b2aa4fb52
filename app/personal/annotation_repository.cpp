/*
 * Keeps at most one annotation per content item in a storage box, keyed by the item's id. Each
 * operation obtains the box anew through annotationBox(), so a change in the lock state takes
 * effect at the next call. save() relies on remove() for blank texts and on forContent() for the
 * original creation time.
 */
#include "personal/annotation_repository.h"

#include "core/app_errors.h"
#include "core/record_fields.h"
#include "core/tr_date.h"
#include "personal/personal_record_boxes.h"
#include "storage/box.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <algorithm>

namespace rudo {

namespace {

std::shared_ptr<Box> annotationBox()
{
    // Being open is not enough: a locked box may have an open placeholder in its place, so the set
    // of locked boxes is asked as well.
    if (!BoxStore::isBoxOpen(kAnnotationsBox) || PersonalBoxes::last().locked.contains(kAnnotationsBox))
        return nullptr;
    return BoxStore::box(kAnnotationsBox);
}

} // namespace

QString AnnotationRepository::lockedMessage()
{
    return QStringLiteral("Şerh kutusu açık değil; kişisel veriler bu oturumda kilitli.");
}

bool AnnotationRepository::available() const { return annotationBox() != nullptr; }

std::optional<Annotation> AnnotationRepository::forContent(const QString& contentId) const
{
    const auto box = annotationBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(contentId);
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        return Annotation::fromMap(*value);
    } catch (const RecordTypeError&) {
        return std::nullopt;
    }
}

std::vector<Annotation> AnnotationRepository::all() const
{
    const auto box = annotationBox();
    if (!box)
        return {};
    auto list = decodeAll<Annotation>(box->values(), Annotation::fromMap, kAnnotationsBox);
    std::stable_sort(list.begin(), list.end(),
                     [](const Annotation& a, const Annotation& b) { return a.updatedAt > b.updatedAt; });
    return list;
}

std::optional<Annotation> AnnotationRepository::save(const QString& contentId, const QString& contentTitle,
                                                     const QString& text) const
{
    const QString trimmed = text.trimmed();
    // Blank text is dealt with before the box is checked, so without an available box it yields
    // nothing rather than throwing.
    if (trimmed.isEmpty()) {
        remove(contentId);
        return std::nullopt;
    }
    const auto box = annotationBox();
    if (!box)
        throw StateError(lockedMessage());
    const QDateTime now = TrClock::now();
    Annotation a;
    a.contentId = contentId;
    a.text = trimmed;
    a.contentTitle = contentTitle;
    // Editing on Tuesday a remark first saved on Monday keeps Monday as createdAt. An old record
    // that does not decode counts as absent, and both times become now.
    const auto earlier = forContent(contentId);
    a.createdAt = earlier ? earlier->createdAt : now;
    a.updatedAt = now;
    box->put(contentId, a.toMap());
    return a;
}

void AnnotationRepository::remove(const QString& contentId) const
{
    const auto box = annotationBox();
    if (box && box->containsKey(contentId))
        box->remove(contentId);
}

} // namespace rudo
