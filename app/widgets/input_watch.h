#pragma once
// Watching a form field for changes of its input, so that a message about the
// field (a validation error) goes away as soon as the field holds a new value,
// however it got it.
#include <functional>

class QLabel;
class QObject;
class QWidget;

namespace rudo {

// Calls `onChange` whenever the input of `field`, or of any control inside it,
// changes: text typed into a text field, a text area's text, a drop-down's
// choice, a spin box's or date field's value, a check box clicked, or the
// `changed` signal of one of the application's own fields. A text field or
// drop-down that the program fills in (a picker's choice, a scanned code)
// counts too; one that the program empties does not. The connections end with
// `context`.
void onInputChanged(QWidget* field, QObject* context, std::function<void()> onChange);

// Hides `message` (and empties it), and takes the field's error mark
// (setFieldError) away, whenever the input of `field` changes.
void clearOnInput(QWidget* field, QLabel* message);

} // namespace rudo
