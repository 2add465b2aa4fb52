/*
 * Turns the portal page open at this moment into invoices for a confirm screen. A click on the
 * button at the foot runs sayfadanAl, which gets the HTML from openPageHtml, parses it, pushes
 * SgkImportScreen on the shell and pops this page once that screen returns true. m_busy spans the
 * whole run, the time spent on the confirm screen included, so runs do not overlap. The run is a
 * detached coroutine that can outlive the widget, so sayfadanAl checks a QPointer after each
 * co_await before it touches members.
 */
#include "sgk/ui/medula_import_screen.h"

#include "core/background_tasks.h"
#include "sgk/html_table_parse.h"
#include "sgk/medula_portal_client.h"
#include "sgk/ui/sgk_import_screen.h"
#include "sgk/ui/sgk_ui_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/elided_label.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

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
    auto* info = new QLabel(
        QStringLiteral("Medula'ya kendi kullanıcı adınızla girin ve fatura listesi ekranını açın. "
                       "Şifreniz uygulamada saklanmaz, sizin yerinize hiçbir sayfaya gidilmez; \"Bu "
                       "sayfadaki faturaları al\" dediğinizde yalnızca o an açık olan sayfa okunur."));
    info->setObjectName(QStringLiteral("medula-bilgi"));
    info->setWordWrap(true);
    TextScale::setFont(info, 12);
    info->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 10px 16px; }")
                            .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    outer->addWidget(info);

    // With portalWindow false, m_portal and m_windowStatus stay null; windowStatusText and
    // openPageHtml test for that.
    if (m_options.portalWindow) {
        // The portal opens in its own window; this panel says how it stands
        // and brings it back (to the front, or anew once it has closed).
        m_portal = new MedulaPortalClient(m_options.program, m_options.start, m_options.readTimeoutMs, this);
        auto* panel = new QWidget;
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(16, 16, 16, 0);
        m_windowStatus = textLabel(QString(), 13, panel, QStringLiteral("muted"));
        m_windowStatus->setObjectName(QStringLiteral("medula-pencere-durum"));
        column->addWidget(m_windowStatus);
        auto* show = makeTextButton(QStringLiteral("Medula penceresini göster"), panel);
        show->setObjectName(QStringLiteral("medula-pencere"));
        connect(show, &QPushButton::clicked, m_portal, &MedulaPortalClient::open);
        column->addWidget(show, 0, Qt::AlignLeft);
        outer->addWidget(panel);
        connect(m_portal, &MedulaPortalClient::statusChanged, m_windowStatus, &QLabel::setText);
        connect(m_portal, &MedulaPortalClient::addressChanged, this, [this](const QString& address) {
            m_address->setText(address.isEmpty() ? QStringLiteral("yükleniyor…") : address);
        });
        // Opened after the connections above, so a status or address reported right away already
        // reaches the labels.
        m_portal->open();
    }
    outer->addStretch(1);

    auto* foot = new QWidget;
    auto* footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(16, 8, 16, 12);
    footRow->addStretch(1);
    m_read = themedFilledButton(QStringLiteral("Bu sayfadaki faturaları al"), this);
    m_read->setObjectName(QStringLiteral("medula-al"));
    m_read->setIcon(MaterialIcons::icon(QStringLiteral("download"), s.onPrimary));
    // The click does not wait for the coroutine, which catches its own exceptions and keeps the
    // button disabled while it runs.
    connect(m_read, &QPushButton::clicked, this, [this] { startDetached(sayfadanAl(), QStringLiteral("medula")); });
    footRow->addWidget(m_read);
    outer->addWidget(foot);
}

// The portal client closes the window as it goes.
MedulaImportScreen::~MedulaImportScreen() = default;

// The rudo:: qualifier picks the free function; without it the name would resolve to this member
// and call itself without end.
std::vector<ParsedInvoice> MedulaImportScreen::faturalariCoz(const QString& html) { return rudo::faturalariCoz(html); }

QString MedulaImportScreen::addressText() const { return m_address->text(); }

QString MedulaImportScreen::windowStatusText() const { return m_windowStatus ? m_windowStatus->text() : QString(); }

// The flag and the button change together: the disabled button stops clicks, the flag stops direct
// calls of sayfadanAl.
void MedulaImportScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_read->setEnabled(!busy);
    m_read->setText(busy ? QStringLiteral("Okunuyor…") : QStringLiteral("Bu sayfadaki faturaları al"));
}

QCoro::Task<std::optional<QString>> MedulaImportScreen::openPageHtml()
{
    // A reader takes precedence even when a portal window is open. It yields a plain QString, so
    // this branch never produces nullopt.
    if (m_options.reader) {
        std::optional<QString> html = co_await m_options.reader();
        co_return html;
    }
    // An empty string, not nullopt: sayfadanAl answers nullopt by reading m_portal->statusText(),
    // and m_portal is null here.
    if (!m_portal)
        co_return std::optional<QString>(QString());
    std::optional<QString> html = co_await m_portal->readPage();
    co_return html;
}

QCoro::Task<> MedulaImportScreen::sayfadanAl()
{
    // No co_await lies between this test and setBusy(true), so a second call cannot slip in
    // between them.
    if (m_busy)
        co_return;
    QPointer<MedulaImportScreen> self(this);
    setBusy(true);
    try {
        const std::optional<QString> html = co_await openPageHtml();
        if (!self)
            co_return;
        if (!html) {
            // The window is gone or failed: the screen says why.
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->showMessage(m_portal->statusText());
            setBusy(false);
            co_return;
        }
        std::vector<ParsedInvoice> invoices;
        // A page above the limit leaves the list empty and so ends in the same message as a page
        // without an invoice table.
        if (html->size() <= kMaxHtmlChars)
            invoices = faturalariCoz(*html);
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
        // The count is taken before the next line moves the vector away.
        const QString label = QStringLiteral("Medula sayfası (%1 fatura)").arg(invoices.size());
        auto* confirm = new SgkImportScreen(std::move(invoices), label);
        const QVariant result = co_await shell->push(confirm);
        if (!self)
            co_return;
        // Released before the pop, since the page may not survive it. A confirm screen left
        // without a true result keeps this one open and ready for another read.
        setBusy(false);
        if (result.toBool())
            AppShell::popPageOf(this, true);
    } catch (...) {
        // The exception may arrive after the widget is gone; the report below does not need it,
        // only the button does.
        if (self)
            setBusy(false);
        reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("medula"));
    }
}

} // namespace rudo
