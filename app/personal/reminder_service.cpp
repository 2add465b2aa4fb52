#include "personal/reminder_service.h"

namespace rudo {

int ReminderService::activeCount() const { return 0; }

std::vector<ReminderEntry> ReminderService::collectForDashboard() const { return {}; }

} // namespace rudo
