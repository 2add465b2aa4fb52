/*
 * Stores official papers as key-value maps in one record box and reads them back in list order.
 * New records get their id and creation time in add and are written through update, the same path
 * that edits take. Optional fields keep their absence through storage: toMap writes null and
 * fromMap reads it as none.
 */
#include "office/official_document.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"

#include <algorithm>

namespace rudo {

Record OfficialDocument::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["documentName"] = documentName.toStdString();
    map["issuingAuthority"] = fields::textOrNull(issuingAuthority);
    map["validUntil"] = validUntil ? Record(fields::isoText(*validUntil).toStdString()) : Record(nullptr);
    map["note"] = fields::textOrNull(note);
    map["attachmentFileId"] = fields::textOrNull(attachment.fileId);
    map["attachmentPath"] = fields::textOrNull(attachment.path);
    map["attachmentName"] = fields::textOrNull(attachment.name);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

OfficialDocument OfficialDocument::fromMap(const Record& map)
{
    OfficialDocument d;
    d.id = fields::requireText(map, "id");
    d.documentName = fields::optText(map, "documentName").value_or(QString());
    d.issuingAuthority = fields::optText(map, "issuingAuthority");
    // No default here, unlike createdAt: an absent date is a state of its own, which all uses to
    // place the record after the dated ones.
    d.validUntil = office::optDate(map, "validUntil");
    d.note = fields::optText(map, "note");
    d.attachment.fileId = fields::optText(map, "attachmentFileId");
    d.attachment.path = fields::optText(map, "attachmentPath");
    d.attachment.name = fields::optText(map, "attachmentName");
    d.createdAt = office::optDate(map, "createdAt").value_or(TrClock::now());
    return d;
}

OfficialDocumentRepository::OfficialDocumentRepository() : m_box(kOfficialDocumentsBox) {}

std::vector<OfficialDocument> OfficialDocumentRepository::all() const
{
    auto list = m_box.decodeAll<OfficialDocument>(OfficialDocument::fromMap);
    std::stable_sort(list.begin(), list.end(), [](const OfficialDocument& a, const OfficialDocument& b) {
        // Names are compared only when both records are undated. Once this branch is entered at
        // least one date exists, so the two checks below settle the mixed cases and both dates can
        // be read at the end.
        if (a.validUntil || b.validUntil) {
            if (!b.validUntil)
                return true;
            if (!a.validUntil)
                return false;
            // Papers with the same date are equal here, whatever their names, and the stable sort
            // leaves them in box order.
            return *a.validUntil < *b.validUntil;
        }
        // Locale-independent lower-casing, compared code unit by code unit.
        return a.documentName.toLower() < b.documentName.toLower();
    });
    return list;
}

OfficialDocument OfficialDocumentRepository::add(const NewOfficialDocument& input) const
{
    OfficialDocument d;
    d.id = newRecordId();
    d.documentName = input.documentName.trimmed();
    // Only the name is trimmed; the authority and the note are taken as the caller gives them.
    d.issuingAuthority = input.issuingAuthority;
    d.validUntil = input.validUntil;
    d.note = input.note;
    d.attachment = input.attachment;
    d.createdAt = TrClock::now();
    update(d);
    return d;
}

void OfficialDocumentRepository::update(const OfficialDocument& record) const
{
    // The key and the map's "id" come from the same record and so stay equal.
    putReleasingAttachment(m_box, record.id, record.toMap());
}

void OfficialDocumentRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
