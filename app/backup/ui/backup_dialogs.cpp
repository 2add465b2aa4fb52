/*
 * Builds the backup screens' dialogs out of one set of labels and buttons styled from the theme.
 * makeBackupDialog lays out a plain QDialog and leaves its two inner layouts on it as properties,
 * which contentLayout and buttonRow read back so that a caller can fill them. The progress dialog
 * refuses to go away until closeProgress unlocks it. showBackupMessage puts the pieces together
 * and waits for the answer without blocking the event loop.
 */
#include "backup/ui/backup_dialogs.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

const ColorScheme& scheme() { return AppTheme::current().scheme; }

// Refuses Escape and the window's close button.
class ProgressDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Has to come before close(): until then both closeEvent and reject refuse.
    void allowClose() { m_closable = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // A close request from the window system can arrive here even when the title bar shows no
        // close button.
        if (m_closable)
            QDialog::closeEvent(event);
        else
            event->ignore();
    }
    // QDialog::closeEvent itself calls reject() on a visible dialog, so one flag has to open both
    // paths.
    void reject() override
    {
        if (m_closable)
            QDialog::reject();
    }

private:
    bool m_closable = false;
};

} // namespace

// The dialog belongs to dialogParent(context), so it can vanish with that window; otherwise the
// caller deletes it after use, as showBackupMessage does.
QDialog* makeBackupDialog(QWidget* context, const QString& title, int minimumWidth)
{
    auto* d = new QDialog(dialogParent(context));
    d->setWindowTitle(title);
    d->setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(14);
    auto* heading = backupLabel(title, 20, d, true);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    auto* content = new QVBoxLayout;
    content->setSpacing(10);
    layout->addLayout(content, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    layout->addLayout(row);
    // Stored as QObject*, a type QVariant handles without registration; the casts in contentLayout
    // and buttonRow must name the same layout classes as here.
    d->setProperty("rudoContent", QVariant::fromValue(static_cast<QObject*>(content)));
    d->setProperty("rudoButtons", QVariant::fromValue(static_cast<QObject*>(row)));
    fitHeightToWidth(d);
    return d;
}

// Works for dialogs from makeBackupDialog; on another dialog the property is missing and the
// result is null. The same holds for buttonRow.
QVBoxLayout* contentLayout(QDialog* dialog)
{
    return static_cast<QVBoxLayout*>(dialog->property("rudoContent").value<QObject*>());
}

QHBoxLayout* buttonRow(QDialog* dialog)
{
    return static_cast<QHBoxLayout*>(dialog->property("rudoButtons").value<QObject*>());
}

// A valid colour is paired with onError text, so it should be one on which that text stays
// readable; an invalid one gives primary with onPrimary.
QPushButton* backupFilledButton(const QString& text, const QString& key, QWidget* parent, const QColor& color)
{
    const QColor fill = color.isValid() ? color : scheme().primary;
    const QColor onFill = color.isValid() ? scheme().onError : scheme().onPrimary;
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setDefault(true);
    b->setAutoDefault(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    // darker(110) divides the brightness by 1.1 for the hover state: a value of 220 becomes 200.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                    " padding: 6px 20px; }"
                                    "QPushButton:hover { background: %3; }"
                                    "QPushButton:disabled { background: %4; color: %5; }")
                         .arg(fill.name(), onFill.name(), fill.darker(110).name(), rgba(scheme().onSurface, 0.12),
                              rgba(scheme().onSurface, 0.38)));
    TextScale::setFont(b, 14, QFont::DemiBold);
    return b;
}

QPushButton* backupTextButton(const QString& text, const QString& key, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    // Push buttons in a QDialog are auto-default unless told otherwise; with focus, this one would
    // take Enter from the filled button.
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                    " border-radius: 18px; padding: 6px 12px; }"
                                    "QPushButton:hover { background: %2; }"
                                    "QPushButton:disabled { color: %3; }")
                         .arg(scheme().primary.name(), rgba(scheme().primary, 0.08), rgba(scheme().onSurface, 0.38)));
    TextScale::setFont(b, 14, QFont::DemiBold);
    return b;
}

QLabel* backupLabel(const QString& text, double size, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    // Without this a text containing something like "<b>" would be detected as rich text and lose
    // its characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, size, bold ? QFont::Bold : QFont::Normal);
    return label;
}

QLabel* backupMutedLabel(const QString& text, double size, QWidget* parent)
{
    auto* label = backupLabel(text, size, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(scheme().onSurfaceVariant.name()));
    return label;
}

QPointer<QDialog> showBackupProgress(QWidget* context, const QString& text)
{
    auto* d = new ProgressDialog(dialogParent(context));
    d->setObjectName(QStringLiteral("backup-progress"));
    d->setWindowTitle(text);
    d->setWindowFlags(d->windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* row = new QHBoxLayout(d);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    auto* spinner = new QProgressBar(d);
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(scaled(72));
    row->addWidget(spinner);
    auto* label = backupLabel(text, 14, d);
    label->setObjectName(QStringLiteral("backup-progress-text"));
    row->addWidget(label, 1);
    d->setWindowModality(d->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // open() returns at once, so the caller's work goes on while the dialog is shown.
    d->open();
    return d;
}

// Takes only pointers from showBackupProgress, because of the cast below. A dialog already
// destroyed with its parent, or closed by an earlier call, reads as null and is skipped.
void closeProgress(QPointer<QDialog>& dialog)
{
    if (!dialog)
        return;
    static_cast<ProgressDialog*>(dialog.data())->allowClose();
    dialog->close();
    dialog->deleteLater();
    dialog.clear();
}

QCoro::Task<> showBackupMessage(QWidget* context, QString title, QString text)
{
    QPointer<QDialog> d = makeBackupDialog(context, title);
    d->setObjectName(QStringLiteral("backup-message"));
    auto* body = backupLabel(text, 14, d);
    body->setObjectName(QStringLiteral("dialogContent"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    contentLayout(d)->addWidget(body);
    auto* ok = backupFilledButton(QStringLiteral("Tamam"), QStringLiteral("backup-message-ok"), d);
    buttonRow(d)->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    co_await showDialog(d);
    // The parent window may have been destroyed during the wait and have taken the dialog along;
    // the QPointer is then null.
    if (d)
        d->deleteLater();
}

} // namespace rudo
