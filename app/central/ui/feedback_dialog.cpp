#include "central/ui/feedback_dialog.h"

namespace rudo {

QCoro::Task<> showSendFeedbackDialog(QWidget* context, QString contextLabel, QString category, QString dialogTitle)
{
    Q_UNUSED(context);
    Q_UNUSED(contextLabel);
    Q_UNUSED(category);
    Q_UNUSED(dialogTitle);
    co_return;
}

} // namespace rudo
