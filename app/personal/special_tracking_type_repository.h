#pragma once
// The tracking types of special days (box be_special_tracking_types).
#include "personal/named_type.h"

#include <QCoro/QCoroTask>

namespace rudo {

using SpecialTrackingType = NamedType;

class SpecialTrackingTypeRepository : public NamedTypeRepository {
public:
    SpecialTrackingTypeRepository();

    // Into an empty box: "Genel" and "İlaç", in this order, in one write;
    // nothing into a locked one. Fails when the box is not open.
    static void writeDefaultsIfEmpty();
    // The same, as a task.
    static QCoro::Task<> seedDefaultsIfEmpty();
};

} // namespace rudo
