#pragma once
// The modal progress dialog of the two section gates while a key is derived:
// a progress indicator and a text, over the context's window, which neither
// Escape nor the window's close button dismisses. It lives as long as the
// guard; hold one across the awaited derivation.
#include <QColor>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace rudo {

class SectionProgress {
public:
    SectionProgress(QWidget* context, const QString& text);
    ~SectionProgress();
    SectionProgress(const SectionProgress&) = delete;
    SectionProgress& operator=(const SectionProgress&) = delete;

    // The open dialog (tests), or nullptr.
    static QDialog* current();

private:
    QPointer<QDialog> m_dialog;
};

class AppShell;

// Puts the page in place of the shell's top page (whose push completes empty);
// leaving the new page returns below it.
void replaceTopPage(AppShell* shell, QWidget* page);
// Closes every page above the first; their pushes complete empty.
void popToFirstPage(AppShell* shell);
// The section's tertiary container colours (the due card), light or dark.
QColor sectionTertiaryContainer();
QColor sectionOnTertiaryContainer();

// Records the exception in flight in the error record and shows it masked as
// "Kaydedilemedi: …" on the context's snack-bar host.
void reportSectionError(QWidget* context, const QString& where);

} // namespace rudo
