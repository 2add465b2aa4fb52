/*
 * Turns a package code into an open drug card. Typed and camera codes meet in lookUp(); the camera
 * page is pushed on the shell, and its text comes back as the awaited result of that push. On that
 * page a worker decodes frames and the watcher hands the texts back to the interface thread, while
 * an image file is decoded directly. Both ways end in handleDetection(), which sets m_returned so
 * that later frames and late decodes are ignored.
 */
#include "drugs/ui/barcode_scan_screen.h"

#include "core/background_tasks.h"
#include "drugs/barcode_scanner.h"
#include "drugs/paid_drug_repository.h"
#include "drugs/ui/camera_feed.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "system/badge_hooks.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace rudo {

// --- BarcodeScanScreen ---

BarcodeScanScreen::BarcodeScanScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barcodeScanScreen"));
    recordBadge(BadgeAction::useTool, QStringLiteral("barkod"));
    PaidDrugRepository::instance().ensureLoaded();
    const ColorScheme& s = AppTheme::current().scheme;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Barkod Okut"), this));
    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 16);
    style.spacing = 12;
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(this, 560, style);
    QWidget* host = column->parentWidget();

    auto* icon = new QLabel(host);
    showIcon(icon, QStringLiteral("qr_code_scanner"), 72, s.primary);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    QPushButton* camera = themedFilledButton(QStringLiteral("Kamerayla okut"), host);
    camera->setIcon(MaterialIcons::icon(QStringLiteral("photo_camera"), s.onPrimary, 20));
    // A click handler cannot await, so the coroutine is started detached; its label names this
    // call site.
    connect(camera, &QPushButton::clicked, this,
            [this] { startDetached(scanWithCamera(), QStringLiteral("BarcodeScanScreen.camera")); });
    column->addWidget(camera);

    column->addWidget(plainLabel(QStringLiteral("Barkod (USB okuyucuyla okutun ya da yazın)"), 12, host));
    m_field = new QLineEdit(host);
    m_field->setObjectName(QStringLiteral("barcodeField"));
    m_field->addAction(MaterialIcons::icon(QStringLiteral("dialpad"), s.onSurfaceVariant, 20),
                       QLineEdit::LeadingPosition);
    QAction* search = m_field->addAction(MaterialIcons::icon(QStringLiteral("search"), s.primary, 20),
                                         QLineEdit::TrailingPosition);
    search->setToolTip(QStringLiteral("Ara"));
    connect(search, &QAction::triggered, this, [this] { lookUp(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { lookUp(m_field->text()); });
    column->addWidget(m_field);

    auto* help = textLabel(QStringLiteral("EAN-13 barkod ve İTS karekodu (GS1) tanınır. USB barkod okuyucu klavye "
                                          "gibi yazar; okutunca ilaç kartı açılır."),
                           12, host, QStringLiteral("muted"));
    help->setWordWrap(true);
    column->addWidget(help);

    m_error = plainLabel(QString(), 14, host, QFont::Bold);
    m_error->setObjectName(QStringLiteral("barcodeError"));
    setTextColor(m_error, s.error);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch();
    m_field->setFocus();
}

// isHidden() tells whether the label itself was hidden, so the text is also reported while the
// page is not on screen, where isVisible() would be false.
QString BarcodeScanScreen::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void BarcodeScanScreen::lookUp(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    std::optional<PaidDrug> drug = PaidDrugRepository::instance().lookupBarcode(code);
    // Emptied whether or not a drug is found: a reader types like a keyboard, and its next code
    // would otherwise be appended to this one. The message below uses the trimmed copy.
    m_field->clear();
    if (drug) {
        m_error->clear();
        m_error->hide();
        if (AppShell* shell = AppShell::of(this))
            startDetached(shell->push(new PaidDrugDetailScreen(*drug)), QStringLiteral("BarcodeScanScreen.open"));
        return;
    }
    m_error->setText(QLatin1Char('"') + code + QStringLiteral("\" barkodu İlaç Veritabanı'nda bulunamadı."));
    m_error->show();
    // The next scan is typed into whatever has the focus, so the field takes it back.
    m_field->setFocus();
}

QCoro::Task<> BarcodeScanScreen::scanWithCamera()
{
    // This screen may be destroyed while the camera page is up, so after the await it is reached
    // through the guarded pointer.
    QPointer<BarcodeScanScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    const QVariant result = co_await shell->push(new CameraScanPage);
    if (!self)
        co_return;
    // A detection closes the page with a string. Any other result type ends here without a lookup.
    if (result.typeId() == QMetaType::QString)
        self->lookUp(result.toString());
}

// --- CameraScanPage ---

CameraScanPage::CameraScanPage(QWidget* parent) : QWidget(parent), m_decoding(new QFutureWatcher<QStringList>(this))
{
    setObjectName(QStringLiteral("cameraScanPage"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Barkodu kameraya gösterin"), this));

    auto* foot = new QWidget(this);
    auto* column = new QVBoxLayout(foot);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(12);
    m_error = plainLabel(QString(), 14, foot, QFont::Bold);
    m_error->setObjectName(QStringLiteral("cameraError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    setTextColor(m_error, s.error);
    m_error->hide();
    column->addWidget(m_error);
    auto* file = new QPushButton(QStringLiteral("Görüntü dosyasından oku"), foot);
    file->setObjectName(QStringLiteral("imageFileButton"));
    file->setIcon(MaterialIcons::icon(QStringLiteral("image"), s.primary, 20));
    connect(file, &QPushButton::clicked, this,
            [this] { startDetached(pickImage(), QStringLiteral("CameraScanPage.file")); });
    column->addWidget(file, 0, Qt::AlignHCenter);
    root->addWidget(foot);

    // The signal arrives on the page's thread once the decode is done, so result() does not block
    // here.
    connect(m_decoding, &QFutureWatcher<QStringList>::finished, this,
            [this] { handleDetection(m_decoding->result()); });

    // The feed keeps these callbacks, so they hold a guarded pointer and do nothing once the page
    // is gone.
    QPointer<CameraScanPage> self(this);
    CameraCallbacks callbacks;
    callbacks.frame = [self](std::function<QImage()> image) {
        if (self)
            self->onFrame(std::move(image));
    };
    callbacks.error = [self](CameraStatus why) {
        if (self)
            self->showError(cameraFailureText(why));
    };
    // Opened after the error line and the watcher are set up, because the callbacks use both and
    // may come as soon as the camera starts.
    CameraOpenResult camera = openCamera(this, std::move(callbacks));
    // Without a picture the page stays usable: the file button still works, and the reason goes to
    // the error line.
    if (camera.status != CameraStatus::opened) {
        // The error stands centred in the page.
        root->insertStretch(1, 1);
        root->addStretch(1);
        showError(cameraFailureText(camera.status));
        return;
    }
    m_camera = std::move(camera.feed);
    // Index 1 lies between the app bar (0) and the foot, and the stretch gives the picture all the
    // spare height.
    root->insertWidget(1, m_camera->view(), 1);
}

CameraScanPage::~CameraScanPage()
{
    // The order matters: the camera is stopped first so that it feeds no new frames, then a
    // running decode is waited for, so none outlives the page. With no decode running the wait
    // returns at once.
    if (m_camera)
        m_camera->stop();
    m_decoding->waitForFinished();
}

QString CameraScanPage::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

void CameraScanPage::showError(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

// One frame at a time is decoded off the interface thread; frames arriving
// meanwhile are dropped.
void CameraScanPage::onFrame(std::function<QImage()> image)
{
    // The feed delivers frames on its view's thread, the interface thread, so this check and the
    // setFuture() below need no lock.
    if (m_returned || m_decoding->isRunning())
        return;
    // image() is called inside the job, so turning the frame into an image is also kept off the
    // interface thread.
    m_decoding->setFuture(QtConcurrent::run([image = std::move(image)] { return decodeBarcodes(image()); }));
}

void CameraScanPage::handleDetection(const QStringList& texts)
{
    // A decode still running when the page was closed by another code ends up here and must not
    // pop a second time.
    if (m_returned)
        return;
    // With the texts "", "A", "B" the empty one is skipped, the page closes with "A", and "B" is
    // never looked at.
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        // Set before the camera is stopped and the page popped, so a detection arriving during
        // either call is already turned away.
        m_returned = true;
        // Null when the camera did not open; the code then came from an image file.
        if (m_camera)
            m_camera->stop();
        AppShell::popPageOf(this, text);
        return;
    }
}

void CameraScanPage::readImageFile(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        showError(QStringLiteral("Görüntü açılamadı."));
        return;
    }
    // Decoded on the interface thread, independent of the watcher, so a frame being decoded
    // meanwhile does not hold it up.
    const QStringList texts = decodeBarcodes(image);
    if (texts.isEmpty()) {
        showError(QStringLiteral("Görüntüde barkod bulunamadı."));
        return;
    }
    handleDetection(texts);
}

QCoro::Task<> CameraScanPage::pickImage()
{
    QPointer<CameraScanPage> self(this);
    PickFileRequest request;
    request.allowedExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("bmp")};
    const std::optional<PickedFile> picked = co_await pickSingleFile(request);
    // The page may have been closed while the dialog was open, and an empty result means there is
    // no file to read.
    if (!self || !picked)
        co_return;
    self->readImageFile(picked->path);
}

} // namespace rudo
