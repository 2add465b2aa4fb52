/*
 * Runs the export of one menu branch from flattening to the saved file. exportBranchFlow turns the
 * branch into entries, stops with a notice when they hold no content, and otherwise waits for
 * BranchExportSheet. The sheet stores the picked format and closes; the flow reads it, builds the
 * PDF or RTF bytes and hands them to the save dialog. The flow suspends at both dialogs, so it
 * holds the widgets it needs later through QPointer and checks them again after the wait.
 */
#include "reference/ui/branch_export_sheet.h"

#include "core/mask_home_dir.h"
#include "pdf/pdf_export.h"
#include "reference/branch_export.h"
#include "reference/document_store.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

namespace {

constexpr int kSheetMaxWidth = 480;

QPushButton* choiceButton(const QString& icon, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(MaterialIcons::icon(icon, parent->palette().color(QPalette::Highlight)), text,
                                   parent);
    button->setObjectName(name);
    button->setFlat(true);
    // Push buttons in a QDialog are auto-default, so Enter could start an export by itself;
    // turning this off leaves the choice to a deliberate press.
    button->setAutoDefault(false);
    button->setIconSize(QSize(24, 24));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: none;"
                                         " border-radius: 8px; }"
                                         "QPushButton:hover { background: palette(alternate-base); }"));
    TextScale::setFont(button, 15);
    return button;
}

// A null host is accepted because the snack bar may have gone while a dialog was open; the message
// is then dropped.
void notify(SnackBarHost* host, const QString& text)
{
    if (host)
        host->showMessage(text);
}

} // namespace

BranchExportSheet::BranchExportSheet(const QString& rootTitle, int contentCount, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("branchExportSheet"));
    setWindowTitle(QStringLiteral("Dışa aktar"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(4);

    QLabel* title = textLabel(QLatin1Char('"') + rootTitle + QStringLiteral("\" dalını dışa aktar"), 16, this);
    title->setObjectName(QStringLiteral("branchExportTitle"));
    TextScale::setFont(title, 16, QFont::Bold);
    layout->addWidget(title);
    QLabel* count = textLabel(QString::number(contentCount) + QStringLiteral(" içerik"), 12, this,
                              QStringLiteral("muted"));
    count->setObjectName(QStringLiteral("branchExportCount"));
    layout->addWidget(count);
    layout->addSpacing(12);

    QPushButton* pdf = choiceButton(QStringLiteral("picture_as_pdf"), QStringLiteral("PDF olarak paylaş"),
                                    QStringLiteral("branchExportPdf"), this);
    connect(pdf, &QPushButton::clicked, this, [this] { choose(Format::pdf); });
    layout->addWidget(pdf);
    QPushButton* rtf = choiceButton(QStringLiteral("description"), QStringLiteral("Word (RTF) olarak kaydet"),
                                    QStringLiteral("branchExportRtf"), this);
    connect(rtf, &QPushButton::clicked, this, [this] { choose(Format::rtf); });
    layout->addWidget(rtf);

    // As wide as the window allows, up to a comfortable reading width.
    const int room = parent ? parent->window()->width() - 32 : kSheetMaxWidth;
    // The 32 pixels taken off leave a margin to the window's edges. A 400 wide window gives 368, a
    // 1000 wide one is capped at 480, and a 250 wide one is raised from 218 to 260.
    setFixedWidth(std::clamp(room, 260, kSheetMaxWidth));
    fitHeight();
}

bool BranchExportSheet::event(QEvent* event)
{
    // The base class handles the event first, so that fitHeight() measures the layout after the
    // dialog has dealt with the request.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

// A window does not follow its wrapped labels' height for its width by itself:
// the title may take several lines in a narrow window or with large text.
void BranchExportSheet::fitHeight()
{
    // The width is fixed by the constructor, so the height follows from it alone. The minimum
    // keeps the text from being cut, and the resize also shrinks a sheet whose text got shorter;
    // skipping it at equal height avoids needless resizing.
    const int height = layout()->totalHeightForWidth(width());
    setMinimumHeight(height);
    if (this->height() != height)
        resize(width(), height);
}

void BranchExportSheet::choose(Format format)
{
    // Set before accept(), because the waiting flow reads choice() once the dialog has closed.
    // Dismissing the sheet bypasses this method and leaves the choice empty.
    m_choice = format;
    accept();
}

// The lists and strings are taken by value, so the coroutine keeps them alive across its waits
// whatever the caller does meanwhile.
QCoro::Task<> exportBranchFlow(QWidget* context, std::shared_ptr<const std::vector<ContentItem>> allItems,
                               bool includeUnpublished, std::shared_ptr<const std::vector<MenuNode>> allMenus,
                               QString rootId, QString rootTitle)
{
    QPointer<QWidget> screen = context;
    // Stand in for a null list, which thus counts as an empty one; static, so that they outlast
    // the references bound to them.
    static const std::vector<ContentItem> noItems;
    static const std::vector<MenuNode> noMenus;
    const std::vector<BranchExportEntry> entries = flattenBranch(allItems ? *allItems : noItems, includeUnpublished,
                                                                 allMenus ? *allMenus : noMenus, rootId);
    const int count = exportContentCount(entries);
    if (count == 0) {
        notify(SnackBarHost::of(context), QStringLiteral("Bu dalda dışa aktarılacak içerik yok."));
        co_return;
    }

    // The window owns the sheet too: it may go first.
    QPointer<BranchExportSheet> sheet = new BranchExportSheet(rootTitle, count, dialogParent(context));
    co_await showDialog(sheet.data());
    std::optional<BranchExportSheet::Format> choice;
    if (sheet) {
        // The choice is copied out before the sheet is scheduled for deletion. If the window took
        // the sheet with it, the choice stays empty and the flow ends below.
        choice = sheet->choice();
        sheet->deleteLater();
    }
    if (!screen || !choice)
        co_return;
    // Messages go where they would have gone when the sheet closed.
    const QPointer<SnackBarHost> host = SnackBarHost::of(screen);

    try {
        SaveFileRequest request;
        if (*choice == BranchExportSheet::Format::pdf) {
            request.bytes = buildBranchPdf(entries, rootTitle);
            request.suggestedName = safeFileName(rootTitle) + QStringLiteral(".pdf");
            request.mimeType = QStringLiteral("application/pdf");
        } else {
            request.bytes = buildBranchRtf(entries, rootTitle).toUtf8();
            request.suggestedName = safeFileName(rootTitle) + QStringLiteral(".rtf");
            request.mimeType = QStringLiteral("application/rtf");
        }
        // An empty result means that nothing was saved, and the flow then ends without a message.
        const std::optional<QString> saved = co_await saveFileWithDialog(std::move(request));
        if (saved)
            notify(host, QStringLiteral("Kaydedildi: ") + *saved);
    } catch (const AppError& e) {
        // This handler stands before the general one so that an AppError is reported with its own
        // message() instead of what().
        notify(host, QStringLiteral("Dışa aktarılamadı: ") + maskHomeDir(e.message()));
    } catch (const std::exception& e) {
        notify(host, QStringLiteral("Dışa aktarılamadı: ") + maskHomeDir(QString::fromUtf8(e.what())));
    }
}

} // namespace rudo
