#pragma once
// Documents that the data packs list only as a remote reference are fetched on
// their first opening.
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace rudo {

// Whether the document is on the device (fetching it first when needed).
// No pack lists remote documents yet, so nothing is ever fetched: true.
QCoro::Task<bool> ensureDocumentForOpen(QWidget* context, QString documentId);

} // namespace rudo
