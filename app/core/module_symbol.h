#pragma once
// A symbol of a module the program loads at run time (a shared library it is
// not linked with), so that a start maps neither the module nor what it needs.

namespace rudo {

// The named symbol of the module, which is loaded (RTLD_NOW | RTLD_LOCAL) and
// found through the program's run path; null when the module or the symbol
// cannot be loaded, after a warning with the loader's reason. Callers keep
// the result, so that a failure is tried and reported once.
void* loadModuleSymbol(const char* module, const char* symbol);

} // namespace rudo
