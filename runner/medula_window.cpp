// RUDO-medula: the Medula portal window of RUDO's "Medula'dan Al" screen. It is
// a program of its own so that only it loads the web engine, and only while
// that screen is open. RUDO starts it with the portal's first address and
// talks to it over its standard input and output (sgk/medula_portal.h).
// The window loads https pages of the SGK domain only, keeps its session in an
// off-the-record profile that dies with it, opens no new windows, cancels
// every download and file chooser and denies every feature permission. A page
// that cannot be loaded shows a Turkish page of its own (what to check, and a
// link to try again) in place of the web engine's English error page.
#include "sgk/medula_portal.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using rudo::MedulaPortalMessage;

// The messages go out on a copy of the standard output taken at start.
int g_channel = -1;
// SIGTERM writes a byte here, and the event loop ends as when the input ends.
int g_terminated[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_terminated[1], &byte, 1);
}

void send(MedulaPortalMessage::Kind kind, const QString& text)
{
    const QByteArray bytes = rudo::medulaPortalMessage(kind, text);
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(g_channel, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // RUDO is gone: nobody is left to read the page for.
            QCoreApplication::exit(1);
            return;
        }
        at += n;
        left -= n;
    }
}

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

    // Shows the Turkish page in place of the engine's own error page for `failed`.
    void showUnreachable(const QUrl& failed, const QString& error)
    {
        m_unreachable = failed;
        m_unreachablePending = true;
        setHtml(rudo::medulaUnreachablePage(failed, error), QUrl(QStringLiteral("about:blank")));
    }

    // The address the window is at: the failed portal address while its
    // Turkish page is shown.
    QUrl address() const { return m_unreachable.isEmpty() ? url() : m_unreachable; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool mainFrame) override
    {
        // The one page set by showUnreachable; every other load leaves it.
        if (mainFrame && m_unreachablePending && url.scheme() == QLatin1String("data")) {
            m_unreachablePending = false;
            return true;
        }
        const bool allowed = rudo::isSgkAddress(url);
        if (allowed && mainFrame)
            m_unreachable.clear();
        return allowed;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }

private:
    QUrl m_unreachable;
    bool m_unreachablePending = false;
};

// Whether a failed load shows the Turkish page: every failure but a cancelled
// load (the window or the user stopped it) and an HTTP status, where the
// server's own page is shown.
bool isUnreachable(const QWebEngineLoadingInfo& info)
{
    constexpr int kAborted = -3; // the engine's ERR_ABORTED
    return info.status() == QWebEngineLoadingInfo::LoadFailedStatus
           && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() != kAborted;
}

// Sends the open page's HTML; only this fixed expression is ever evaluated, in
// the application's own world.
void sendOpenPage(QWebEnginePage* page)
{
    page->runJavaScript(QStringLiteral("document.documentElement.outerHTML"), QWebEngineScript::ApplicationWorld,
                        [](const QVariant& result) {
                            QString html = result.typeId() == QMetaType::QString ? result.toString() : QString();
                            if (html.size() > rudo::kMaxPageChars)
                                html.clear();
                            send(MedulaPortalMessage::Kind::page, html);
                        });
}

} // namespace

int main(int argc, char** argv)
{
    // Standard output becomes standard error, so that nothing the libraries
    // print can mix into the messages.
    g_channel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_channel < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    std::signal(SIGPIPE, SIG_IGN);
    // The web view shares its GL context with the widgets; its sandbox cannot
    // start for root, so only then is it switched off.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("RUDO-medula"));
    const QStringList arguments = QCoreApplication::arguments();
    const QUrl start(arguments.size() > 1 ? arguments.at(1) : rudo::kMedulaStartUrl);

    // Off the record: no storage name, so no disk cache, cookies or web storage on disk.
    auto* profile = new QWebEngineProfile;
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    auto* view = new QWebEngineView;
    auto* page = new MedulaPage(profile, view);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    view->setPage(page);
    view->setWindowTitle(QStringLiteral("Medula portalı – RUDO"));
    view->resize(1100, 800);
    QObject::connect(page, &QWebEnginePage::loadingChanged, view, [page](const QWebEngineLoadingInfo& info) {
        if (isUnreachable(info))
            page->showUnreachable(info.url(), info.errorString());
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, view,
                     [page](bool) { send(MedulaPortalMessage::Kind::address, page->address().toString()); });

    // RUDO asks the window to close with SIGTERM too: the session is cleared
    // below as for the end of the input, where the default would end the
    // program on the spot.
    std::unique_ptr<QSocketNotifier> terminated;
    if (::pipe2(g_terminated, O_CLOEXEC | O_NONBLOCK) == 0) {
        terminated = std::make_unique<QSocketNotifier>(g_terminated[0], QSocketNotifier::Read);
        QObject::connect(terminated.get(), &QSocketNotifier::activated, [&terminated] {
            terminated->setEnabled(false);
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }

    // RUDO's commands, one a line; the end of the input closes the window.
    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            commands.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end + 1);
            pending.remove(0, end + 1);
            if (line == rudo::kMedulaReadCommand) {
                sendOpenPage(page);
            } else if (line == rudo::kMedulaShowCommand) {
                view->showNormal();
                view->raise();
                view->activateWindow();
            }
        }
        if (pending.size() > 64)
            pending.clear(); // not a command
    });

    view->show();
    if (rudo::isSgkAddress(start))
        view->load(start);
    const int status = app.exec();
    // The session ends here: the view goes before the profile its page uses.
    profile->cookieStore()->deleteAllCookies();
    profile->clearHttpCache();
    delete view;
    delete profile;
    return status;
}
