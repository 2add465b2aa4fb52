#include "personal/notification_service.h"

namespace rudo {

QCoro::Task<> NotificationService::resync() { co_return; }

} // namespace rudo
