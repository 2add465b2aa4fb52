/*
 * Shows a modal busy dialog for as long as a guard object lives, and holds small helpers for the
 * shell's pages, two theme colours and error reports. The constructor opens the dialog and returns
 * at once, so the caller's awaited work runs with the dialog on screen, and the destructor takes
 * it away. The last dialog opened is also kept in a file-wide pointer, which current() reads.
 */
#include "patients/ui/section_progress.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "system/usage_service.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/save_error.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace rudo {

namespace {

// A QPointer turns null when the dialog is deleted, so current() never reads a dangling pointer.
QPointer<QDialog> s_current;

class BlockingDialog : public QDialog {
public:
    explicit BlockingDialog(QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {}

    // Empty so that QDialog's own ways of cancelling cannot hide the dialog while the guard still
    // lives.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
};

} // namespace

SectionProgress::SectionProgress(QWidget* context, const QString& text)
{
    auto* dialog = new BlockingDialog(dialogParent(context));
    dialog->setObjectName(QStringLiteral("sectionProgress"));
    dialog->setModal(true);
    auto* layout = new QHBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto* bar = new QProgressBar(dialog);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(48);
    layout->addWidget(bar);
    auto* label = new QLabel(text, dialog);
    label->setObjectName(QStringLiteral("progressText"));
    TextScale::setFont(label, 15);
    layout->addWidget(label, 1);
    dialog->open();
    m_dialog = dialog;
    s_current = dialog;
}

SectionProgress::~SectionProgress()
{
    // The dialog may already be gone with its parent window. It is hidden now, but deleted later
    // from the event loop.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

QDialog* SectionProgress::current() { return s_current && s_current->isVisible() ? s_current.data() : nullptr; }

void replaceTopPage(AppShell* shell, QWidget* page)
{
    // Popped first, so that the new page lies directly on the page below.
    shell->pop();
    // A push nobody waits for: the new page's result is not used.
    startDetached(shell->push(page), QStringLiteral("replaceTopPage"));
}

void popToFirstPage(AppShell* shell)
{
    while (shell->canPop())
        shell->pop();
}

QColor sectionTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0x63, 0x3B, 0x48) : QColor(0xFF, 0xD8, 0xE4);
}

QColor sectionOnTertiaryContainer()
{
    return AppTheme::current().isDark() ? QColor(0xFF, 0xD8, 0xE4) : QColor(0x31, 0x11, 0x1D);
}

void reportSectionError(QWidget* context, const QString& where)
{
    // Call this inside a catch block: outside one there is no current exception. The record gets
    // the full text, the user the masked one.
    const QString text = exceptionText(std::current_exception());
    UsageService::instance().recordError(text, std::nullopt, where);
    if (context)
        showSaveError(context, maskHomeDir(text));
}

} // namespace rudo
