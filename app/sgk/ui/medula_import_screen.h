#pragma once
// "Medula'dan Al": the Medula portal in an embedded web view, where the
// pharmacist logs in with their own account and opens the invoice list; "Bu
// sayfadaki faturaları al" reads only the page open at that moment and hands
// its invoices to the import screen in confirm mode. Nothing navigates for the
// user; the session lives in an off-the-record profile that dies with the screen.
#include "sgk/sgk_csv_parse.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

namespace rudo {

class ElidedLabel;

class MedulaImportScreen : public QWidget {
    Q_OBJECT
public:
    // The page's HTML as the reader yields it.
    using PageReader = std::function<QCoro::Task<QString>()>;

    struct Options {
        bool webView = true;           // tests build the screen without a web engine
        QUrl start = QUrl(QString());  // empty: the portal's login page
        PageReader reader;             // empty: the open page of the web view
    };

    MedulaImportScreen(QWidget* parent = nullptr);
    explicit MedulaImportScreen(Options options, QWidget* parent = nullptr);
    ~MedulaImportScreen() override;

    static std::vector<ParsedInvoice> faturalariCoz(const QString& html);

    // "Bu sayfadaki faturaları al".
    QCoro::Task<> sayfadanAl();
    bool isBusy() const { return m_busy; }
    QString addressText() const;

    // Pages of more HTML than this are not parsed.
    static constexpr qsizetype kMaxHtmlChars = 20 * 1024 * 1024;

private:
    QCoro::Task<QString> openPageHtml();
    void setBusy(bool busy);

    Options m_options;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    ElidedLabel* m_address;
    QPushButton* m_read;
    bool m_busy = false;
};

} // namespace rudo
