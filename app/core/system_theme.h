#pragma once

namespace rudo {

// Whether the desktop asks for a dark appearance. Qt 6.4 has no colour-scheme
// query, so this judges the platform palette's window colour (lightness below
// the middle counts as dark). The palette is taken as the platform gave it:
// captureSystemPalette() records it before the application styles itself.
bool systemPrefersDark();
void captureSystemPalette();

} // namespace rudo
