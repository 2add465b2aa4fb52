#pragma once
// The first screen after a successful start-up: the root view RudoApp with its
// theme and first-screen choice (set-up guard, first run, terms, membership
// gate or home).
#include <QString>

class QWidget;

namespace rudo {

struct PersonalBoxesReport;

// The root view (an AppShell) with the personal-data notice above it when the
// opening report asks for one, and the notice of a repair of damaged reference
// data once, at the start that finished it.
QWidget* buildRootView();

// The notice for a personal-box report: why personal data is not encrypted or
// not kept; empty when every personal box opened encrypted.
QString personalDataNotice(const PersonalBoxesReport& report);
// The keychain library's own text behind a key-store failure (masked), shown
// only as the notice's technical detail; empty when there is none.
QString personalDataNoticeDetail(const PersonalBoxesReport& report);

} // namespace rudo
