#pragma once
// The read-only page the note viewers show until they are built: the title in
// the app bar and the text below it, selectable, scrolling.
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace rudo {

class AppBar;

struct PlainNotePage {
    AppBar* appBar = nullptr;
    QPlainTextEdit* text = nullptr;
};

PlainNotePage buildPlainNotePage(QWidget* page, const QString& title, const QString& text);

} // namespace rudo
