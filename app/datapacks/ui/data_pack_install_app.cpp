/*
 * Shows the progress of the built-in data pack's install and, after a failure, the reason with
 * buttons to retry or go on without the data. The first show starts a detached coroutine, which
 * installs through DataPackService and reports each step back to the screen. Label, fraction and
 * error are the whole display state: code changes them and then calls refresh(), which redraws
 * both panels from them. The coroutine may outlive the screen, so it reaches the widgets through a
 * QPointer. Success and the continue button both end in the same hand-over, which calls the
 * start-up callback a single time.
 */
#include "datapacks/ui/data_pack_install_app.h"

#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/mask_home_dir.h"
#include "datapacks/data_pack_service.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {
// Stands in the label from construction until the first step report replaces it.
const QString kPreparing = QStringLiteral("Veriler hazırlanıyor");
// The bar counts in whole numbers, so a fraction is spread over this range: 0.426 becomes step
// 426, a tenth of a percent each.
constexpr int kBarSteps = 1000;

// The installer runs before the application's appearance is applied: it shows
// itself in the light theme.
const AppTheme& lightTheme()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later icon redraws do not build the theme again.
    static const AppTheme theme = buildAppTheme(Brightness::light);
    return theme;
}

// Makes one of the two panels that refresh() shows or hides as a whole. The parent owns the host
// and the host owns its layout, which comes back through the out parameter; the caller still has
// to place the host in a layout of its own.
QWidget* plainColumn(QWidget* parent, QVBoxLayout** layout)
{
    auto* host = new QWidget(parent);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    *layout = l;
    return host;
}
} // namespace

// Builds the installing and the failed panel into the same column; refresh() at the end fills the
// texts left empty here and hides one of the panels. The repair notice is read once, here, so
// heading and note keep their wording through later retries. With an empty file list the singular
// heading stands and the note names no file; one file gives "Bozuk dosya: ", two or more "Bozuk
// dosyalar: ".
DataPackInstallScreen::DataPackInstallScreen(std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_onDone(std::move(onDone)), m_label(kPreparing)
{
    setObjectName(QStringLiteral("dataPackInstallScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = centredColumn(this, 420);
    QWidget* host = column->parentWidget();

    m_icon = centredHeading(column, QStringLiteral("RUDO"), 32, QFont::Black);
    column->addSpacing(28);

    // Damaged data installed again says so, and which file it was.
    const std::optional<DataRepairNotice> repair = DataPackService::instance().pendingRepairNotice();
    QVBoxLayout* installing = nullptr;
    m_installing = plainColumn(host, &installing);
    if (repair) {
        auto* heading = textLabel(repair->files.size() >= 2
                                      ? QStringLiteral("Bozuk referans veri dosyaları bulundu; veriler yeniden "
                                                       "kuruluyor.")
                                      : QStringLiteral("Bozuk bir referans veri dosyası bulundu; veriler yeniden "
                                                       "kuruluyor."),
                                  16, m_installing);
        heading->setObjectName(QStringLiteral("repairHeading"));
        TextScale::setFont(heading, 16, QFont::DemiBold);
        heading->setAlignment(Qt::AlignHCenter);
        installing->addWidget(heading);
        installing->addSpacing(16);
    }
    m_labelView = textLabel(m_label, 16, m_installing);
    m_labelView->setObjectName(QStringLiteral("label"));
    m_labelView->setAlignment(Qt::AlignHCenter);
    installing->addWidget(m_labelView);
    installing->addSpacing(12);
    m_bar = new QProgressBar(m_installing);
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    installing->addWidget(m_bar);
    installing->addSpacing(8);
    m_percent = textLabel({}, 14, m_installing, QStringLiteral("muted"));
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setAlignment(Qt::AlignHCenter);
    installing->addWidget(m_percent);
    installing->addSpacing(20);
    QString noteText = QStringLiteral("İlk kurulumda menüler, içerikler ve ilaç veritabanı cihaza yüklenir. Bu işlem "
                                      "birkaç dakika sürebilir.");
    if (repair) {
        noteText = QStringLiteral("Uygulamayla gelen veri paketi yeniden kuruluyor; kişisel kayıtlarınız, şerhleriniz "
                                  "ve favorileriniz korunur. Bu işlem birkaç dakika sürebilir.");
        if (!repair->files.empty())
            noteText.prepend(
                (repair->files.size() == 1 ? QStringLiteral("Bozuk dosya: ") : QStringLiteral("Bozuk dosyalar: "))
                + damagedFilesText(repair->files) + QStringLiteral(". "));
    }
    auto* note = textLabel(noteText, 12, m_installing, QStringLiteral("muted"));
    note->setObjectName(QStringLiteral("note"));
    note->setAlignment(Qt::AlignHCenter);
    installing->addWidget(note);
    column->addWidget(m_installing);

    QVBoxLayout* failed = nullptr;
    m_failed = plainColumn(host, &failed);
    m_errorIcon = new QLabel(m_failed);
    m_errorIcon->setAlignment(Qt::AlignHCenter);
    failed->addWidget(m_errorIcon);
    failed->addSpacing(8);
    m_failedHeading = textLabel({}, 16, m_failed, QStringLiteral("error"));
    m_failedHeading->setObjectName(QStringLiteral("failedHeading"));
    TextScale::setFont(m_failedHeading, 16, QFont::Bold);
    m_failedHeading->setAlignment(Qt::AlignHCenter);
    failed->addWidget(m_failedHeading);
    failed->addSpacing(8);
    m_errorView = textLabel({}, 12, m_failed);
    m_errorView->setObjectName(QStringLiteral("errorText"));
    m_errorView->setAlignment(Qt::AlignHCenter);
    m_errorView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failed->addWidget(m_errorView);
    failed->addSpacing(8);
    m_errorDetail = textLabel({}, 11, m_failed, QStringLiteral("muted"));
    m_errorDetail->setObjectName(QStringLiteral("errorDetail"));
    m_errorDetail->setAlignment(Qt::AlignHCenter);
    m_errorDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failed->addWidget(m_errorDetail);
    failed->addSpacing(20);
    m_retry = themedFilledButton(QStringLiteral("Yeniden dene"), m_failed);
    TextScale::setFont(m_retry, 15, QFont::DemiBold);
    connect(m_retry, &QPushButton::clicked, this, &DataPackInstallScreen::startRun);
    failed->addWidget(m_retry);
    failed->addSpacing(8);
    m_continue = makeTextButton(QStringLiteral("Boş devam et"), m_failed);
    TextScale::setFont(m_continue, 14, QFont::DemiBold);
    connect(m_continue, &QPushButton::clicked, this, &DataPackInstallScreen::handOver);
    failed->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addWidget(m_failed);

    // Both calls use widgets of both panels, so they come after the last of them is made.
    refreshIcons();
    refresh();
}

// 0.426 gives 42.6, rounded to "%43"; 1.2 is cut to "%100", and a negative fraction ends at "%0".
QString DataPackInstallScreen::percentText(double fraction)
{
    const double percent = std::round(std::min(fraction, 1.0) * 100.0);
    return QStringLiteral("%") + QString::number(qMax(0, int(percent)));
}

// The install waits for the first show, so building the screen writes nothing. The flag keeps a
// later show, after a hide, from starting it again; a retry goes to startRun() directly.
void DataPackInstallScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startRun();
    }
}

void DataPackInstallScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

// Entered from the first show and from the retry button. The error must be cleared before
// refresh(), since its presence is what keeps the failed panel up. The label keeps the last step's
// text until the new run reports one.
void DataPackInstallScreen::startRun()
{
    if (m_running)
        return;
    m_running = true;
    m_error.reset();
    m_fraction.reset();
    refresh();
    startDetached(run(this), QStringLiteral("DataPackInstallScreen.run"));
}

// Static, with the screen passed as a pointer that goes into a QPointer at once: the detached task
// has no owner to stop it, and after a wait the screen may be gone.
QCoro::Task<> DataPackInstallScreen::run(DataPackInstallScreen* screen)
{
    QPointer<DataPackInstallScreen> guard(screen);
    const DataPackStepProgress progress = [guard](const QString& step, std::optional<double> fraction) {
        if (guard)
            guard->setProgress(step, fraction);
    };
    std::optional<QString> error;
    // Nobody confirmed a replace here: the pharmacist's records stay.
    const LocalRecords local = LocalRecords::keep;
    // One handler covers both installs: if the main pack fails, the extras are not tried, and an
    // exception from either shows the failed panel.
    try {
        co_await DataPackService::instance().installBundled(progress, local);
        // The extras the application carries whose records damage cut come
        // back with the main pack (their failures go to the repair notice).
        co_await DataPackService::instance().reinstallUnfinishedBundledExtras(progress);
    } catch (...) {
        error = maskHomeDir(exceptionText(std::current_exception()));
    }
    // A result after the screen is gone is ignored.
    if (!guard)
        co_return;
    // Cleared ahead of both outcomes; otherwise startRun() would turn the retry button away after
    // a failure.
    guard->m_running = false;
    if (error) {
        guard->m_error = *error;
        guard->refresh();
        co_return;
    }
    guard->handOver();
}

void DataPackInstallScreen::setProgress(const QString& label, std::optional<double> fraction)
{
    m_label = label;
    m_fraction = fraction;
    refresh();
}

// Reached after a successful run and from the continue button. The flag is set before the callback
// runs, so a second call, even from within the callback, does nothing. The callback is copied to a
// local because it may destroy the screen, and with it the member being called.
void DataPackInstallScreen::handOver()
{
    if (m_handedOver)
        return;
    m_handedOver = true;
    // The hand-over may end this screen: nothing of it is touched afterwards.
    const std::function<void()> done = m_onDone;
    if (done)
        done();
}

// Derives the whole display from m_error, m_fraction and m_label, so a change to one of them needs
// this call to be seen. An error decides the panel. Without a fraction the range 0 to 0 turns the
// bar into Qt's busy indicator and the percentage is hidden.
void DataPackInstallScreen::refresh()
{
    const bool failed = m_error.has_value();
    m_installing->setVisible(!failed);
    m_failed->setVisible(failed);
    m_labelView->setText(m_label);
    if (m_fraction) {
        m_bar->setRange(0, kBarSteps);
        m_bar->setValue(int(std::lround(std::clamp(*m_fraction, 0.0, 1.0) * kBarSteps)));
        m_percent->setText(percentText(*m_fraction));
    } else {
        m_bar->setRange(0, 0);
        m_percent->clear();
    }
    m_percent->setVisible(m_fraction.has_value());
    // A failure for want of disk space says so and what to do; the system's
    // text of it is only a detail.
    const bool diskFull = failed && isDiskFullText(*m_error);
    m_failedHeading->setText(diskFull ? QStringLiteral("Veri kurulumu tamamlanamadı: diskte boş yer kalmadı.")
                                      : QStringLiteral("Veri kurulumu tamamlanamadı."));
    m_errorView->setText(diskFull ? QStringLiteral("Verileriniz silinmedi. ") + diskFullFreeSpaceAdvice()
                                        + QStringLiteral(" Sonra Yeniden dene'ye basın.")
                                  : m_error.value_or(QString()));
    m_errorDetail->setText(diskFull ? QStringLiteral("Ayrıntı: ") + *m_error : QString());
    m_errorDetail->setVisible(diskFull);
    // Sent last, so that a listener finds the widgets already matching the state.
    emit stateChanged();
}

// Pixmaps do not follow a palette or a pixel ratio by themselves, so they are drawn again here.
// Setting the bar's palette sends the change event to the bar, not to this screen, so
// changeEvent() does not call itself in a loop.
void DataPackInstallScreen::refreshIcons()
{
    const ColorScheme& scheme = lightTheme().scheme;
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("medication"), 72, scheme.primary, devicePixelRatioF()));
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Highlight, scheme.primary);
    m_bar->setPalette(bar);
    m_errorIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("error_outline"), 40, scheme.error, devicePixelRatioF()));
}

// Gives its palette, locale and style sheet to the install screen, which is its child and inherits
// them. The screen receives the callback by move, so this host keeps none and takes no part in the
// hand-over.
DataPackInstallApp::DataPackInstallApp(std::function<void()> onDone, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dataPackInstallApp"));
    setWindowTitle(QStringLiteral("RUDO"));
    setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The theme before the screen exists, so that the sheet does not reset its fonts.
    setPalette(lightTheme().palette());
    setAutoFillBackground(true);
    setStyleSheet(lightTheme().styleSheet(TextScale::factor()));
    m_screen = new DataPackInstallScreen(std::move(onDone), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
}

} // namespace rudo
