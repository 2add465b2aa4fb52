#pragma once
// What the host program `RUDO` does around the App library: the platform
// services set up in a fixed order before the library starts, and leaving
// through the event loop when the system asks the program to stop.

namespace rudo {

// Sets up and records, in this order, the platform services the build has:
// file dialogs, the web view (the Medula portal window, a program of its own
// started when its screen opens), local notifications, the keychain-backed
// secure storage, the camera barcode scanner, printing and opening addresses
// and files (see PlatformServices).
void registerPlatformServices();

// SIGTERM and SIGINT close every window and quit the event loop, so the
// application closes its files as on a normal exit. Needs the application object.
void quitOnStopSignals();

} // namespace rudo
