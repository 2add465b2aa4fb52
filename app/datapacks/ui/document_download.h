#pragma once
// Documents that the data packs list only as a remote reference are fetched on
// their first opening, behind a dialog that cannot be dismissed.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

class QCloseEvent;
class QProgressBar;

namespace rudo {

// "Belge indiriliyor": the text and a progress bar (indeterminate while the
// fraction is unknown). Escape and the window's close do nothing; only
// finish() closes it.
class DocumentDownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocumentDownloadDialog(QWidget* parent = nullptr);
    void setFraction(std::optional<double> fraction);
    void finish();
    QProgressBar* progressBar() const { return m_bar; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    bool m_finishing = false;
};

// Whether the document is on the device and may be opened, fetching it first
// when it is still remote only. A failed download shows its message in the
// snack bar and answers false; errors other than download errors pass on.
QCoro::Task<bool> ensureDocumentForOpen(QWidget* context, QString documentId);

} // namespace rudo
