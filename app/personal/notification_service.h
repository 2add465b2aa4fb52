#pragma once
// Local reminder notifications (not planned yet).
#include <QCoro/QCoroTask>

namespace rudo {

class NotificationService {
public:
    // Plans the reminder notifications anew; never fails.
    static QCoro::Task<> resync();
};

} // namespace rudo
