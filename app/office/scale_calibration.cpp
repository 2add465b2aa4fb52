/*
 * Stores the calibration records of scales and works out when each is due again. The deadline is
 * derived from the last calibration and the period whenever it is asked for and is not written to
 * the map, so an edit of either moves it at once. Adding fills in a new record and hands it to the
 * update path, so both share one write that also looks after the attachment.
 */
#include "office/scale_calibration.h"

#include "core/record_fields.h"
#include "core/record_time.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/office_record_fields.h"

#include <algorithm>

namespace rudo {

CalibrationValidityUnit calibrationValidityUnitFromString(const std::optional<QString>& text)
{
    // An empty optional compares unequal to any text, so a missing unit falls through to yil
    // without a check of its own.
    return text == QStringLiteral("ay") ? CalibrationValidityUnit::ay : CalibrationValidityUnit::yil;
}

QString calibrationValidityUnitName(CalibrationValidityUnit unit)
{
    return unit == CalibrationValidityUnit::ay ? QStringLiteral("ay") : QStringLiteral("yil");
}

QDateTime ScaleCalibration::nextDeadline() const
{
    // Both units are brought to months first: 2 yil become 24, 6 ay stay 6. A calibration on
    // 31.8.2024 with 6 ay is due on 28.2.2025, as February has no 31st.
    const int months = validityUnit == CalibrationValidityUnit::ay ? validityValue : validityValue * 12;
    return addMonths(lastCalibrationDate, months);
}

Record ScaleCalibration::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["brandModel"] = brandModel.toStdString();
    map["serialNo"] = serialNo.toStdString();
    map["lastCalibrationDate"] = fields::isoText(lastCalibrationDate).toStdString();
    map["validityValue"] = validityValue;
    map["validityUnit"] = calibrationValidityUnitName(validityUnit).toStdString();
    // The attachment is flattened into three keys of the record's own map; fromMap must read the
    // same three names, or the link to the file is lost on the next save.
    map["attachmentFileId"] = fields::textOrNull(attachment.fileId);
    map["attachmentPath"] = fields::textOrNull(attachment.path);
    map["attachmentName"] = fields::textOrNull(attachment.name);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

ScaleCalibration ScaleCalibration::fromMap(const Record& map)
{
    ScaleCalibration s;
    s.id = fields::requireText(map, "id");
    s.brandModel = fields::optText(map, "brandModel").value_or(QString());
    s.serialNo = fields::optText(map, "serialNo").value_or(QString());
    // Without a stored date the moment of reading stands in, so the deadline of such a record
    // counts from now and shifts between reads until the record is saved.
    s.lastCalibrationDate = office::optDate(map, "lastCalibrationDate").value_or(TrClock::now());
    s.validityValue = fields::intOr(map, "validityValue", 1);
    s.validityUnit = calibrationValidityUnitFromString(fields::optText(map, "validityUnit"));
    s.attachment.fileId = fields::optText(map, "attachmentFileId");
    s.attachment.path = fields::optText(map, "attachmentPath");
    s.attachment.name = fields::optText(map, "attachmentName");
    s.createdAt = office::optDate(map, "createdAt").value_or(TrClock::now());
    return s;
}

ScaleCalibrationRepository::ScaleCalibrationRepository() : m_box(kScaleCalibrationsBox) {}

std::vector<ScaleCalibration> ScaleCalibrationRepository::all() const
{
    auto list = m_box.decodeAll<ScaleCalibration>(ScaleCalibration::fromMap);
    std::stable_sort(list.begin(), list.end(), [](const ScaleCalibration& a, const ScaleCalibration& b) {
        // Compares the derived deadlines, not the calibration dates: 1 yil from 1.3.2025 is due on
        // 1.3.2026 and sorts after 6 ay from 1.6.2025, due on 1.12.2025. Equal deadlines keep the
        // box order.
        return a.nextDeadline() < b.nextDeadline();
    });
    return list;
}

ScaleCalibration ScaleCalibrationRepository::add(const NewScaleCalibration& input) const
{
    ScaleCalibration s;
    s.id = newRecordId();
    s.brandModel = input.brandModel.trimmed();
    s.serialNo = input.serialNo.trimmed();
    s.lastCalibrationDate = input.lastCalibrationDate;
    s.validityValue = input.validityValue;
    s.validityUnit = input.validityUnit;
    s.attachment = input.attachment;
    s.createdAt = TrClock::now();
    // The id is new, so there is no earlier record under it whose attachment would have to be
    // released.
    update(s);
    return s;
}

void ScaleCalibrationRepository::update(const ScaleCalibration& record) const
{
    putReleasingAttachment(m_box, record.id, record.toMap());
}

void ScaleCalibrationRepository::remove(const QString& id) const { removeReleasingAttachment(m_box, id); }

} // namespace rudo
