#pragma once
// The reminder-notification switch, "push_notifications_enabled" in be_settings.
namespace rudo {

class NotificationSettingsRepository {
public:
    // Yes only when the stored value is the boolean true; no when it is absent
    // (or of another kind) and while be_settings is closed.
    bool isEnabled() const;
    // Stores the value. Throws StorageError when the write fails or be_settings
    // is not open.
    void setEnabled(bool enabled);
};

} // namespace rudo
