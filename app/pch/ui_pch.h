// Precompiled headers of the screen and widget libraries: those of the logic
// libraries plus Qt Gui and Qt Widgets.
#pragma once
#ifdef __cplusplus
#include "pch/logic_pch.h"

#include <QtGui>
#include <QtWidgets>
#endif
