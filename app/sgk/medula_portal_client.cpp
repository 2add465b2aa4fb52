/*
 * Runs the portal window as a child process and turns its output into signals and page texts.
 * open() starts the process, onOutput() feeds what it writes to the reader, and readPage() sends a
 * command and waits until answer() completes m_pending. A page, the end of the process, a failed
 * start, a timeout and unreadable output all lead to answer(), so a waiting caller is released. At
 * most one read is pending at a time.
 */
#include "sgk/medula_portal_client.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace rudo {

namespace {

const QString kOpening = QStringLiteral("Medula portalı ayrı bir pencerede açılıyor…");
const QString kOpen = QStringLiteral("Medula portalı ayrı bir pencerede açık: girişi ve fatura listesini orada açın, "
                                     "sonra \"Bu sayfadaki faturaları al\" düğmesine basın.");
const QString kMissing = QStringLiteral(
    "Medula penceresi açılamadı: RUDO-medula programı RUDO'nun yanında bulunamadı.");
const QString kNotStarted = QStringLiteral("Medula penceresi açılamadı: RUDO-medula programı başlatılamadı.");
const QString kCrashed = QStringLiteral("Medula penceresi beklenmedik biçimde kapandı.");
const QString kClosed = QStringLiteral("Medula penceresi kapatıldı.");
const QString kBadOutput = QStringLiteral("Medula penceresinden okunamayan bir yanıt geldi; pencere kapatıldı.");
const QString kNoAnswer = QStringLiteral("Medula penceresi yanıt vermedi; pencere kapatıldı.");

// Asks the window to close and kills it if it is still there after graceMs.
// Nothing blocks: the process object, no longer the client's, goes once the
// window has ended.
void closeWindow(QProcess* process, int graceMs)
{
    // Nothing to wait for, or no application object to own the process meanwhile. If the window
    // still runs in the second case, the process's own destructor does the waiting.
    if (process->state() == QProcess::NotRunning || !QCoreApplication::instance()) {
        delete process;
        return;
    }
    // The client may be going away and would delete its child with it. Under the application
    // object the process lives on, and if the application ends first, deleting it runs
    // ~MedulaPortalProcess().
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context, so the kill is dropped if the process object is gone by
    // then.
    QTimer::singleShot(graceMs, process, [process] { process->kill(); });
    // The window clears its session and leaves when its input ends or it is
    // asked to terminate.
    process->closeWriteChannel();
    process->terminate();
}

} // namespace

MedulaPortalProcess::~MedulaPortalProcess()
{
    if (state() == QProcess::NotRunning)
        return;
    closeWriteChannel();
    terminate();
    if (waitForFinished(MedulaPortalClient::kExitWaitMs))
        return;
    kill();
    // Waits again after the kill, so that the process has normally ended before QProcess's
    // destructor runs.
    waitForFinished(MedulaPortalClient::kExitWaitMs);
}

MedulaPortalClient::MedulaPortalClient(QString program, QUrl start, int readTimeoutMs, QObject* parent,
                                       int closeGraceMs)
    : QObject(parent),
      m_program(program.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + kMedulaPortalProgram
                                  : std::move(program)),
      m_start(std::move(start)), m_readTimeoutMs(readTimeoutMs), m_closeGraceMs(closeGraceMs),
      m_readTimer(new QTimer(this))
{
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &QTimer::timeout, this, [this] { stop(kNoAnswer); });
}

MedulaPortalClient::~MedulaPortalClient()
{
    answer(std::nullopt);
    releaseWindow();
}

// Also true while the process is still starting, before started() has come.
bool MedulaPortalClient::isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }

void MedulaPortalClient::open()
{
    if (isRunning()) {
        m_process->write(kMedulaShowCommand);
        return;
    }
    // An ended process is kept until the next open(). deleteLater() is used because open() may be
    // called from a statusChanged handler, inside one of this process's own signals.
    if (m_process) {
        m_process->deleteLater();
        m_process = nullptr;
    }
    // A failed state or half a message from the previous window must not carry over to the new
    // one.
    m_reader = MedulaPortalReader();
    const QFileInfo file(m_program);
    if (!file.isFile() || !file.isExecutable()) {
        setStatus(kMissing);
        return;
    }
    m_process = new MedulaPortalProcess(this);
    // The web engine's own messages go where RUDO's go; only the output is read.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::started, this, [this] { setStatus(kOpen); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MedulaPortalClient::onOutput);
    connect(m_process, &QProcess::finished, this, &MedulaPortalClient::onFinished);
    connect(m_process, &QProcess::errorOccurred, this, &MedulaPortalClient::onError);
    setStatus(kOpening);
    QStringList arguments;
    if (!m_start.isEmpty())
        arguments << m_start.toString(QUrl::FullyEncoded);
    m_process->start(m_program, arguments);
}

QCoro::Task<std::optional<QString>> MedulaPortalClient::readPage()
{
    // A second read while one is pending gets none at once and leaves the first one untouched.
    if (!isRunning() || m_pending)
        co_return std::nullopt;
    Completer<std::optional<QString>> done;
    m_pending = done;
    m_process->write(kMedulaReadCommand);
    m_readTimer->start(m_readTimeoutMs);
    std::optional<QString> page = co_await done.future();
    co_return page;
}

void MedulaPortalClient::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}

void MedulaPortalClient::onOutput()
{
    // stop() has already let go of the process here, so nothing more may be read from it.
    if (!m_reader.feed(m_process->readAllStandardOutput())) {
        stop(kBadOutput);
        return;
    }
    while (std::optional<MedulaPortalMessage> message = m_reader.next()) {
        if (message->kind == MedulaPortalMessage::Kind::address) {
            emit addressChanged(message->text);
        } else if (m_pending) {
            m_readTimer->stop();
            answer(std::move(message->text));
        }
    }
}

void MedulaPortalClient::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_readTimer->stop();
    // The status is set before the answer, so that a caller resumed with none finds the reason in
    // statusText(). The same order is kept in onError() and stop().
    setStatus(status == QProcess::NormalExit && exitCode == 0 ? kClosed : kCrashed);
    answer(std::nullopt);
}

void MedulaPortalClient::onError(QProcess::ProcessError error)
{
    // A crash also ends in finished(); a failed start does not.
    if (error != QProcess::FailedToStart)
        return;
    setStatus(kNotStarted);
    answer(std::nullopt);
}

void MedulaPortalClient::stop(const QString& why)
{
    m_readTimer->stop();
    // Released before the status is set: the closing process is disconnected by then, so its
    // finished() cannot replace the reason with kClosed or kCrashed.
    releaseWindow();
    setStatus(why);
    answer(std::nullopt);
}

void MedulaPortalClient::releaseWindow()
{
    if (!m_process)
        return;
    // m_process is cleared first, so isRunning() is false from here on although the window may
    // still be closing.
    QProcess* process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    closeWindow(process, m_closeGraceMs);
}

void MedulaPortalClient::answer(std::optional<QString> page)
{
    if (!m_pending)
        return;
    Completer<std::optional<QString>> pending = *m_pending;
    // Cleared before completing, so that code resumed by complete() finds no read pending and can
    // start a new one.
    m_pending.reset();
    pending.complete(std::move(page));
}

} // namespace rudo
