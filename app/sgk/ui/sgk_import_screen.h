#pragma once
// "PDF'ten İçe Aktar": the pharmacist picks an e-invoice PDF, a bank-statement
// PDF or a CSV/XLSX invoice list, sees what would be added, updated or skipped,
// and saves only on confirmation. With preset invoices (the Medula page) the
// screen is in confirm mode ("Aktarımı Onayla") and has no file step. Pops with
// true after an apply.
#include "sgk/sgk_import.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace rudo {

class AppBar;
struct PickedFile;

class SgkImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit SgkImportScreen(std::optional<std::vector<ParsedInvoice>> presetInvoices = std::nullopt,
                             QString sourceLabel = {}, QWidget* parent = nullptr);

    bool isConfirmMode() const { return m_confirmMode; }
    bool isBusy() const { return m_busy; }
    const std::optional<SgkImportPreview>& preview() const { return m_preview; }
    const std::optional<QString>& errorText() const { return m_error; }
    // The file last picked, read well or not (confirm mode: the source).
    const std::optional<QString>& fileName() const { return m_fileName; }

    // The file step and the apply step, as the buttons run them.
    QCoro::Task<> pickAndParse();
    QCoro::Task<> apply();

    static constexpr int kShownPayments = 40;
    static constexpr qint64 kMaxFileBytes = qint64(50) * 1024 * 1024;

private:
    struct Parsed {
        std::vector<ParsedInvoice> invoices;
        std::vector<ParsedPayment> payments;
    };
    static Parsed parseFile(const PickedFile& file);
    void buildPreview();
    void rebuild();
    void setBusy(bool busy);

    bool m_confirmMode;
    AppBar* m_appBar = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_apply = nullptr;
    Parsed m_parsed;
    std::optional<SgkImportPreview> m_preview;
    std::optional<QString> m_fileName;
    // The file the preview was read from; set in file mode only.
    std::optional<QString> m_previewFileName;
    std::optional<QString> m_error;
    bool m_busy = false;
};

} // namespace rudo
