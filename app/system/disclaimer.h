#pragma once
// The accepted version of the terms of use: the integer entry
// "disclaimer_accepted_version" of be_settings.
#include <QString>

namespace rudo {

// The version of the current terms text.
inline constexpr int kDisclaimerVersion = 1;
inline const QString kDisclaimerAcceptedKey = QStringLiteral("disclaimer_accepted_version");

// True when be_settings is not open, or when the entry holds an integer of at
// least the current version; false when it is absent, not an integer, or lower.
bool disclaimerAccepted();
// Stores the current version when be_settings is open (throws StorageError when
// the write fails); otherwise does nothing.
void markDisclaimerAccepted();

} // namespace rudo
