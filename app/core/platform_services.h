#pragma once
// The platform services the application reaches (dialogs, web view,
// notifications, keychain, camera scanner, printing, launching addresses), as
// the host program set them up before the application started: which ones this
// build has, in the order they were set up, and which library serves each.
#include <QString>

#include <vector>

namespace rudo {

enum class PlatformService {
    fileDialogs,
    webView,
    notifications,
    secureStorage,
    barcodeScanner,
    printing,
    urlLauncher
};

struct PlatformServiceEntry {
    PlatformService service;
    QString backEnd; // the library that serves it, e.g. "QtKeychain (Secret Service)"
    friend bool operator==(const PlatformServiceEntry&, const PlatformServiceEntry&) = default;
};

class PlatformServices {
public:
    // Records a service as set up; a service already recorded keeps its place
    // and takes the new back-end. Registers the record with the ServiceRegistry,
    // whose reset empties it.
    static void add(PlatformService service, const QString& backEnd);
    // In the order they were added.
    static std::vector<PlatformServiceEntry> list();
    static bool has(PlatformService service);
};

} // namespace rudo
