/*
 * Shows one attachment value as either a pick button or a panel, two pages of one stack, and
 * carries out picking, removing and previewing it. refresh() derives the look of both pages from
 * the value, the busy flag and the current theme, so whatever changes one of these must end in a
 * call to it. Picking suspends for the file dialog and changes the value only afterwards.
 * Previewing takes one of two routes: a value with a path goes through legacyFile(), a stored one
 * through its id, and both end in the image screen or the desktop's own program.
 */
#include "personal/ui/attachment_picker_field.h"

#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/document_launcher.h"
#include "core/mask_home_dir.h"
#include "personal/ui/attachment_picker.h"
#include "personal/ui/image_preview_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/file_storage.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kThumb = 48;
const QString kFileMissing = QStringLiteral("Ek dosyası bulunamadı.");
const QString kMissingInStore = QStringLiteral("Ek veritabanında bulunamadı.");

bool isPdfPath(const QString& path) { return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive); }

QPushButton* panelButton(const QString& text, const QString& glyph, const QString& key, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    // Kept on the button so that refresh() can draw the icon again in the current theme's colour.
    b->setProperty("glyph", glyph);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    TextScale::setFont(b, 14, QFont::DemiBold);
    return b;
}

} // namespace

std::optional<QString> AttachmentPickerField::legacyFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Both sides are made canonical, which resolves symbolic links and "..", so a path that only
    // looks as if it lay in the folder does not pass. Canonical paths come back empty for what
    // does not exist, hence the test for empty before comparing.
    const QString folder = QFileInfo(filesFolder()).canonicalFilePath();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return std::nullopt;
    // The added slash keeps siblings out: "/home/a/rudo_files_old/x.pdf" begins with
    // "/home/a/rudo_files" but not with "/home/a/rudo_files/".
    if (!canonical.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    // Callers open this resolved path, not the one they passed in, so what is opened is what was
    // checked.
    return canonical;
}

AttachmentPickerField::AttachmentPickerField(const QString& label, RecordAttachment value, bool imagesOnly,
                                             QWidget* parent)
    : QWidget(parent), m_label(label), m_value(std::move(value)), m_imagesOnly(imagesOnly)
{
    setObjectName(QStringLiteral("attachmentPickerField"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    m_pick = new QPushButton(label, m_stack);
    m_pick->setObjectName(QStringLiteral("outlinedButton"));
    m_pick->setAccessibleName(label);
    m_pick->setCursor(Qt::PointingHandCursor);
    m_pick->setIconSize(QSize(20, 20));
    TextScale::setFont(m_pick, 14, QFont::DemiBold);
    m_stack->addWidget(m_pick);

    m_panel = new QFrame(m_stack);
    m_panel->setObjectName(QStringLiteral("ek-paneli"));
    auto* row = new QHBoxLayout(m_panel);
    row->setContentsMargins(8, 8, 4, 8);
    row->setSpacing(12);
    m_thumb = new QLabel(m_panel);
    m_thumb->setObjectName(QStringLiteral("ek-onizleme-resmi"));
    m_thumb->setFixedSize(kThumb, kThumb);
    m_thumb->setAlignment(Qt::AlignCenter);
    m_thumb->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal; eventFilter() turns a left button release on it into a
    // preview.
    m_thumb->installEventFilter(this);
    m_name = new ElidedLabel({}, m_panel);
    m_name->setObjectName(QStringLiteral("ek-adi"));
    TextScale::setFont(m_name, 14, QFont::Bold);
    m_preview = panelButton(QStringLiteral("Önizle"), QStringLiteral("visibility"), QStringLiteral("ek-onizle"),
                            m_panel);
    m_remove = panelButton(QStringLiteral("Kaldır"), QStringLiteral("close"), QStringLiteral("ek-kaldir"), m_panel);
    row->addWidget(m_thumb);
    row->addWidget(m_name, 1);
    row->addWidget(m_preview);
    row->addWidget(m_remove);
    m_stack->addWidget(m_panel);

    connect(m_pick, &QPushButton::clicked, this,
            [this] { startDetached(pick(), QStringLiteral("AttachmentPickerField.pick")); });
    connect(m_preview, &QPushButton::clicked, this,
            [this] { startDetached(preview(), QStringLiteral("AttachmentPickerField.preview")); });
    connect(m_remove, &QPushButton::clicked, this, &AttachmentPickerField::remove);
    // Needs all the widgets above to exist, since it writes to the button, the panel and the
    // thumbnail alike.
    refresh();
}

void AttachmentPickerField::setValue(RecordAttachment value)
{
    // Does not emit changed(): the signal is kept for what pick() and remove() do.
    m_value = std::move(value);
    refresh();
}

void AttachmentPickerField::refresh()
{
    const ColorScheme& s = AppTheme::current().scheme;
    m_pick->setText(m_busy ? QStringLiteral("Ekleniyor…") : m_label);
    m_pick->setEnabled(!m_busy);
    m_pick->setIcon(MaterialIcons::icon(m_imagesOnly ? QStringLiteral("photo_camera") : QStringLiteral("upload_file"),
                                        m_busy ? s.outline : s.primary, 20));
    // The selector names the panel by its id because QLabel is itself a QFrame; a bare QFrame rule
    // would draw the border around the thumbnail and the name too.
    m_panel->setStyleSheet(QStringLiteral("QFrame#ek-paneli { background: %1; border: 1px solid %2;"
                                          " border-radius: 12px; }"
                                          "QFrame#ek-paneli QPushButton { color: %3; border: none; padding: 6px 8px; }")
                               .arg(rgb(s.surfaceContainerLow), rgb(s.outlineVariant), rgb(s.primary)));
    for (QPushButton* b : {m_preview, m_remove})
        b->setIcon(MaterialIcons::icon(b->property("glyph").toString(), s.primary, 18));

    if (!m_value.isSet()) {
        m_stack->setCurrentWidget(m_pick);
        return;
    }
    m_stack->setCurrentWidget(m_panel);
    // The text falls back in steps: the stored name, then the file name of an old path
    // (".../fatura.pdf" gives "fatura.pdf"), then the field's label.
    QString shown = m_value.name.value_or(QString());
    if (shown.isEmpty() && m_value.path)
        shown = QFileInfo(*m_value.path).fileName();
    m_name->setText(shown.isEmpty() ? m_label : shown);
    m_name->setToolTip(m_name->text());

    // The thumbnail: an older record's picture from its file; otherwise a symbol.
    m_thumbGlyph.clear();
    const std::optional<QString> legacy = m_value.path ? legacyFile(*m_value.path) : std::nullopt;
    if (m_value.path && !legacy) {
        // The path failed the check in legacyFile(), so the file is not opened even for a
        // thumbnail.
        m_thumbGlyph = QStringLiteral("description");
    } else if (legacy && isImagePath(*legacy)) {
        QImageReader reader(*legacy);
        // Turns the picture as its metadata says. The scaling below happens before the turn, which
        // does no harm because the target is square: 4000 × 3000 becomes 48 × 36, and turned 36 ×
        // 48, still inside 48 × 48.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Without a size known in advance the picture is decoded at full size and shown unscaled.
        if (size.isValid())
            reader.setScaledSize(size.scaled(kThumb, kThumb, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            m_thumbGlyph = QStringLiteral("image");
        else
            m_thumb->setPixmap(QPixmap::fromImage(image));
    } else {
        // For a stored attachment the symbol follows from the name's extension alone; its bytes
        // are not read here. A value with no name therefore gets the PDF symbol.
        const QString tested = m_value.path ? *m_value.path : m_value.name.value_or(QString());
        m_thumbGlyph = isImagePath(tested) ? QStringLiteral("image") : QStringLiteral("picture_as_pdf");
    }
    if (!m_thumbGlyph.isEmpty()) {
        m_thumb->setPixmap(MaterialIcons::pixmap(m_thumbGlyph, 32, s.primary, devicePixelRatioF()));
        m_thumb->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(rgba(s.primary, 0.12)));
    } else {
        // Takes off the tint that an earlier symbol may have left behind the picture.
        m_thumb->setStyleSheet({});
    }
}

void AttachmentPickerField::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void AttachmentPickerField::notify(const QString& text)
{
    // Outside a snack bar host the message is dropped.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(text);
}

QCoro::Task<> AttachmentPickerField::pick()
{
    // A second call during a running pick ends here, also when it does not come from the disabled
    // button.
    if (m_busy)
        co_return;
    // The field can be destroyed while the dialog is open. After the co_await members are reached
    // only through this pointer, once it has been tested.
    QPointer<AttachmentPickerField> self(this);
    setBusy(true);
    const QStringList extensions = m_imagesOnly ? kImageExtensions : kDocumentExtensions;
    std::optional<PickedAttachment> picked;
    QString problem;
    try {
        picked = co_await pickAttachmentIntoDb(extensions);
    } catch (const ArgumentError& e) {
        // These messages are written for the user and shown as they are; other errors get a prefix
        // and have the home folder masked.
        problem = e.message();
    } catch (...) {
        problem = QStringLiteral("Kaydedilemedi: ") + maskHomeDir(exceptionText(std::current_exception()));
    }
    if (!self) {
        // Nothing will ever name it.
        if (picked)
            AttachmentStore::deleteQuietly(picked->id);
        co_return;
    }
    // Comes before the tests below so that the button is usable again after an error and after a
    // cancelled dialog as well.
    self->setBusy(false);
    if (!problem.isEmpty()) {
        self->notify(problem);
        co_return;
    }
    if (!picked)
        co_return;
    self->m_value.pick(picked->id, picked->name);
    self->refresh();
    emit self->changed(self->m_value);
}

void AttachmentPickerField::remove()
{
    m_value.clear();
    refresh();
    emit changed(m_value);
}

QCoro::Task<> AttachmentPickerField::preview()
{
    const RecordAttachment value = m_value;
    // An absent name and an empty one both give way to the label.
    const QString title = value.name && !value.name->isEmpty() ? *value.name : m_label;
    if (value.path) {
        const std::optional<QString> file = legacyFile(*value.path);
        if (!file) {
            notify(kFileMissing);
            co_return;
        }
        if (isImagePath(*file)) {
            QImageReader reader(*file);
            reader.setAutoTransform(true);
            QImage image = reader.read();
            if (!image.isNull()) {
                co_await showImage(std::move(image), title);
                co_return;
            }
        }
        // Reached by PDFs and by pictures that Qt could not decode.
        openWithDesktop(*file);
        co_return;
    }
    if (!value.fileId || value.fileId->isEmpty())
        co_return;
    const QString id = *value.fileId;
    QString problem;
    QImage image;
    try {
        if (isImagePath(value.name.value_or(QString()))) {
            const std::optional<QByteArray> data = AttachmentStore::bytes(id);
            // Thrown to be caught just below, so a missing entry is reported in the same way as a
            // failing store.
            if (!data)
                throw StateError(kMissingInStore);
            image = QImage::fromData(*data);
        }
        // One test for two cases: a PDF never filled the image, and a photo that cannot be decoded
        // left it null.
        if (image.isNull()) {
            openWithDesktop(AttachmentStore::materialize(id, value.name));
            co_return;
        }
    } catch (...) {
        problem = maskHomeDir(exceptionText(std::current_exception()));
    }
    if (!problem.isEmpty()) {
        notify(problem);
        co_return;
    }
    // Only a decoded image gets here; it stays in memory and no file is written for it.
    co_await showImage(std::move(image), title);
}

QCoro::Task<> AttachmentPickerField::showImage(QImage image, QString title)
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    co_await shell->push(new ImagePreviewScreen(image, title));
}

void AttachmentPickerField::openWithDesktop(const QString& path)
{
    // Only what a record's attachment may be: a PDF or a picture.
    if (!isPdfPath(path) && !isImagePath(path)) {
        // Decided by the extension alone, and for both routes of preview(), as each ends here.
        notify(DocumentLauncher::kCannotOpen);
        return;
    }
    // A returned text is the reason the file was not opened; nothing returned means there is
    // nothing to report.
    if (const std::optional<QString> refused = DocumentLauncher::open(path))
        notify(*refused);
}

bool AttachmentPickerField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thumb && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        startDetached(preview(), QStringLiteral("AttachmentPickerField.preview"));
        // Marks the release as handled, so the label does not receive it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AttachmentPickerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are fixed into style sheets and drawn icons, which do not follow a new palette by
    // themselves.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace rudo
