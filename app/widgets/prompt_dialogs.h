#pragma once
// The one- and two-field text prompts of the record screens.
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace rudo {

// "Kaydet" yields the text as typed (not trimmed, possibly empty); "Vazgeç" or
// closing yields nothing.
QCoro::Task<std::optional<QString>> promptText(QWidget* context, QString initialText, QString title);

// The link prompt "Link Ekle": (title, address) as typed, or nothing.
QCoro::Task<std::optional<std::pair<QString, QString>>> promptTwoFields(QWidget* context);

} // namespace rudo
