// Precompiled header of the screen and widget libraries: the same headers as
// the logic libraries' one, compiled again because these libraries have other
// Qt flags (a precompiled header is only used with the flags it was made with).
#pragma once
#ifdef __cplusplus
#include "pch/logic_pch.h"
#endif
