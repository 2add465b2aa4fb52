#pragma once
// What the host program `RUDO` does around the App library: the process
// settings needed before the application object exists, the platform services
// set up in a fixed order before the library starts, and leaving through the
// event loop when the system asks the program to stop.

namespace rudo {

// Before the application object: the settings the embedded web view needs.
// Nothing else.
void prepareHostEnvironment();

// Sets up and records, in this order, the platform services the build has:
// file dialogs, the embedded web view, local notifications, the keychain-backed
// secure storage, the camera barcode scanner, printing and opening addresses
// and files (see PlatformServices).
void registerPlatformServices();

// SIGTERM and SIGINT close every window and quit the event loop, so the
// application closes its files as on a normal exit. Needs the application object.
void quitOnStopSignals();

} // namespace rudo
