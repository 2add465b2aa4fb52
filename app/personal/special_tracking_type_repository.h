#pragma once
#include <QCoro/QCoroTask>

namespace rudo {

// The tracking types of special days (box be_special_tracking_types).
class SpecialTrackingTypeRepository {
public:
    // Into an empty box: "Genel" and "İlaç". Fails when the box is not open.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
