#pragma once
// "Medula'dan Al": the Medula portal in its own window (the RUDO-medula
// program, started when the screen opens and closed with it), where the
// pharmacist logs in with their own account and opens the invoice list; "Bu
// sayfadaki faturaları al" reads only the page open at that moment and hands
// its invoices to the import screen in confirm mode. Nothing navigates for the
// user; the session lives in an off-the-record profile that dies with the window.
#include "sgk/medula_portal.h"
#include "sgk/sgk_csv_parse.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace rudo {

class ElidedLabel;
class MedulaPortalClient;

class MedulaImportScreen : public QWidget {
    Q_OBJECT
public:
    // The page's HTML as the reader yields it.
    using PageReader = std::function<QCoro::Task<QString>()>;

    struct Options {
        bool portalWindow = true;                 // false: no window is started (the reader serves the page)
        QString program;                          // empty: RUDO-medula beside the running program
        QUrl start = QUrl(QString());             // empty: the portal's login page
        PageReader reader;                        // empty: the open page of the portal window
        int readTimeoutMs = kMedulaReadTimeoutMs; // a window that does not answer a read in time is ended
    };

    MedulaImportScreen(QWidget* parent = nullptr);
    explicit MedulaImportScreen(Options options, QWidget* parent = nullptr);
    ~MedulaImportScreen() override;

    static std::vector<ParsedInvoice> faturalariCoz(const QString& html);

    // "Bu sayfadaki faturaları al".
    QCoro::Task<> sayfadanAl();
    bool isBusy() const { return m_busy; }
    QString addressText() const;
    // What the screen says about the portal window (empty without one).
    QString windowStatusText() const;

    // Pages of more HTML than this are not parsed.
    static constexpr qsizetype kMaxHtmlChars = kMaxPageChars;

private:
    // None when the portal window could not give the page.
    QCoro::Task<std::optional<QString>> openPageHtml();
    void setBusy(bool busy);

    Options m_options;
    MedulaPortalClient* m_portal = nullptr;
    QLabel* m_windowStatus = nullptr;
    ElidedLabel* m_address;
    QPushButton* m_read;
    bool m_busy = false;
};

} // namespace rudo
