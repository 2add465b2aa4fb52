#include "sgk/ui/medula_import_screen.h"

#include "core/background_tasks.h"
#include "core/completer.h"
#include "sgk/html_table_parse.h"
#include "sgk/medula_portal.h"
#include "sgk/ui/sgk_import_screen.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace rudo {

namespace {

// The portal page: only the SGK domain over https, no new windows, no file
// choosers, no feature permissions.
class MedulaPage : public QWebEnginePage {
public:
    MedulaPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                    setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return isSgkAddress(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
};

} // namespace

MedulaImportScreen::MedulaImportScreen(QWidget* parent) : MedulaImportScreen(Options{}, parent) {}

MedulaImportScreen::MedulaImportScreen(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("MedulaImportScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Medula'dan Al"));
    outer->addWidget(bar);
    m_address = new ElidedLabel(QStringLiteral("yükleniyor…"));
    m_address->setObjectName(QStringLiteral("medula-adres"));
    TextScale::setFont(m_address, 11);
    m_address->setContentsMargins(16, 0, 16, 4);
    outer->addWidget(m_address);

    const ColorScheme& s = AppTheme::current().scheme;
    auto* info = new QLabel(QStringLiteral("Medula'ya kendi kullanıcı adınızla girin ve fatura listesi ekranını açın. "
                                           "Şifreniz uygulamada saklanmaz, sizin yerinize hiçbir sayfaya gidilmez; \"Bu "
                                           "sayfadaki faturaları al\" dediğinizde yalnızca o an açık olan sayfa okunur."));
    info->setObjectName(QStringLiteral("medula-bilgi"));
    info->setWordWrap(true);
    TextScale::setFont(info, 12);
    info->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 10px 16px; }")
                            .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    outer->addWidget(info);

    if (m_options.webView) {
        // Off the record: no disk cache, no persistent cookies; destroyed with the screen.
        m_profile = new QWebEngineProfile(this);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        connect(m_profile, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        m_view = new QWebEngineView;
        auto* page = new MedulaPage(m_profile, m_view);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        m_view->setPage(page);
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
            if (m_view)
                m_address->setText(m_view->url().toString());
        });
        outer->addWidget(m_view, 1);
        const QUrl start = m_options.start.isEmpty() ? QUrl(kMedulaStartUrl) : m_options.start;
        if (isSgkAddress(start))
            m_view->load(start);
    } else {
        outer->addStretch(1);
    }

    auto* foot = new QWidget;
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 12);
    footRow->addStretch(1);
    m_read = themedFilledButton(QStringLiteral("Bu sayfadaki faturaları al"), this);
    m_read->setObjectName(QStringLiteral("medula-al"));
    m_read->setIcon(MaterialIcons::icon(QStringLiteral("download"), s.onPrimary));
    connect(m_read, &QPushButton::clicked, this, [this] { startDetached(sayfadanAl(), QStringLiteral("medula")); });
    footRow->addWidget(m_read);
    outer->addWidget(foot);
}

MedulaImportScreen::~MedulaImportScreen()
{
    if (m_profile) {
        m_profile->cookieStore()->deleteAllCookies();
        m_profile->clearHttpCache();
    }
    // The view's page refers to the profile: it goes first.
    delete m_view;
    m_view = nullptr;
}

std::vector<ParsedInvoice> MedulaImportScreen::faturalariCoz(const QString& html)
{
    return rudo::faturalariCoz(html);
}

QString MedulaImportScreen::addressText() const
{
    return m_address->text();
}

void MedulaImportScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_read->setEnabled(!busy);
    m_read->setText(busy ? QStringLiteral("Okunuyor…") : QStringLiteral("Bu sayfadaki faturaları al"));
}

QCoro::Task<QString> MedulaImportScreen::openPageHtml()
{
    if (m_options.reader) {
        QString html = co_await m_options.reader();
        co_return html;
    }
    if (!m_view || !m_view->page())
        co_return QString();
    Completer<QString> done;
    // Only this fixed expression is ever evaluated, in the application's own world.
    m_view->page()->runJavaScript(QStringLiteral("document.documentElement.outerHTML"),
                                  QWebEngineScript::ApplicationWorld, [done](const QVariant& result) mutable {
                                      done.complete(result.typeId() == QMetaType::QString ? result.toString() : QString());
                                  });
    QString html = co_await done.future();
    co_return html;
}

QCoro::Task<> MedulaImportScreen::sayfadanAl()
{
    if (m_busy)
        co_return;
    QPointer<MedulaImportScreen> self(this);
    setBusy(true);
    try {
        const QString html = co_await openPageHtml();
        if (!self)
            co_return;
        std::vector<ParsedInvoice> invoices;
        if (html.size() <= kMaxHtmlChars)
            invoices = faturalariCoz(html);
        if (invoices.empty()) {
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->showMessage(QStringLiteral("Bu sayfada fatura tablosu bulunamadı. Medula'da fatura listesi "
                                                 "ekranını açıp yeniden deneyin."));
            setBusy(false);
            co_return;
        }
        AppShell* shell = AppShell::of(this);
        if (!shell) {
            setBusy(false);
            co_return;
        }
        const QString label = QStringLiteral("Medula sayfası (%1 fatura)").arg(invoices.size());
        auto* confirm = new SgkImportScreen(std::move(invoices), label);
        const QVariant result = co_await shell->push(confirm);
        if (!self)
            co_return;
        setBusy(false);
        if (result.toBool())
            AppShell::popPageOf(this, true);
    } catch (...) {
        if (self)
            setBusy(false);
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("medula"));
    }
}

} // namespace rudo
