#pragma once
// The pharmacy's weighing scales with their last calibration stamp and the
// legal validity period (box be_scale_calibrations).
#include "core/record.h"
#include "personal/attachment_store.h"
#include "personal/record_box.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

enum class CalibrationValidityUnit { ay, yil };

// "ay" gives ay; any other text, and none, give yil.
CalibrationValidityUnit calibrationValidityUnitFromString(const std::optional<QString>& text);
QString calibrationValidityUnitName(CalibrationValidityUnit unit); // "ay" / "yil"

struct ScaleCalibration {
    QString id;
    QString brandModel;
    QString serialNo;
    QDateTime lastCalibrationDate;
    int validityValue = 1;
    CalibrationValidityUnit validityUnit = CalibrationValidityUnit::yil;
    RecordAttachment attachment; // attachmentFileId, attachmentPath, attachmentName
    QDateTime createdAt;

    // The next legal calibration: the last calibration's day moved by the
    // period in months (years × 12), clamped to the target month, at midnight.
    QDateTime nextDeadline() const;
    // The reminder id of the record ("terazi_" + id).
    QString reminderId() const { return QStringLiteral("terazi_") + id; }

    Record toMap() const;
    // "id" must be a text; a value of the wrong kind raises RecordTypeError.
    static ScaleCalibration fromMap(const Record& map);
};

struct NewScaleCalibration {
    QString brandModel;
    QString serialNo;
    QDateTime lastCalibrationDate;
    int validityValue = 1;
    CalibrationValidityUnit validityUnit = CalibrationValidityUnit::yil;
    RecordAttachment attachment;
};

class ScaleCalibrationRepository {
public:
    ScaleCalibrationRepository();
    // Every readable record, earliest deadline first.
    std::vector<ScaleCalibration> all() const;
    // A new record (texts trimmed, new id, createdAt now), stored.
    ScaleCalibration add(const NewScaleCalibration& input) const;
    // Writes the record; the attachment it no longer names is released
    // (putReleasingAttachment).
    void update(const ScaleCalibration& record) const;
    // Removes the record, then its attachment (removeReleasingAttachment).
    void remove(const QString& id) const;

private:
    RecordBox m_box;
};

} // namespace rudo
