#pragma once
// The two process-wide hooks through which note links are tested and opened.
// The menu screen installs them (registerDefaultNoteLinkHandlers) every time
// it starts; before that every link counts as present and none opens.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace rudo {

// ref → whether its target resolves.
using NoteLinkExistsHandler = std::function<bool(const QString& ref)>;
// context, ref → whether a target was found and opened (completes when the
// opened page closes).
using NoteLinkOpenHandler = std::function<QCoro::Task<bool>(QWidget* context, QString ref)>;

// Replaces both hooks. Registered with the ServiceRegistry, whose reset
// removes them.
void setNoteLinkHandlers(NoteLinkExistsHandler exists, NoteLinkOpenHandler open);

// Opens the link's target through the hook; when nothing opened (no hook, or
// the target is gone) shows "Bu içerik bulunamadı." on the context's snack
// bar, when there is one.
QCoro::Task<> openNoteLink(QWidget* context, QString ref);

// The hook's answer; true when no hook is installed.
bool noteLinkExists(const QString& ref);

} // namespace rudo
