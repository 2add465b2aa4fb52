#pragma once
// The dialog that sends feedback on a part of the program. For now it shows
// nothing and completes at once.
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace rudo {

// contextLabel: what the feedback is about (a note's title, a screen's name).
QCoro::Task<> showSendFeedbackDialog(QWidget* context, QString contextLabel,
                                     QString category = QStringLiteral("content"),
                                     QString dialogTitle = QStringLiteral("Geri Bildirim Gönder"));

} // namespace rudo
