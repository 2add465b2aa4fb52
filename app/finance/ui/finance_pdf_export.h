#pragma once
// Saving a finance list as a PDF, as every finance list's "PDF" action does.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QByteArray;
class QWidget;

namespace rudo {

// Builds the PDF, offers the save dialog with suggestedName and reports in the
// snack bar of from: "Kaydedildi: <path>", or "Dışa aktarılamadı: <why>" when
// building or saving fails (home folder masked). Cancelling says nothing.
QCoro::Task<> exportFinancePdf(QWidget* from, std::function<QByteArray()> build, QString suggestedName);

} // namespace rudo
