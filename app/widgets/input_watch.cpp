/*
 * Connects a callback to the change signals of a field and of the widgets inside it. watch() picks
 * the signals by widget type, then looks for a signal named `changed` through the meta-object and
 * routes it to an InputRelay. clearOnInput() builds on this to remove an error message and the
 * field's error mark. One change may reach the callback more than once, so callbacks have to bear
 * repeats.
 */
#include "widgets/input_watch.h"

#include "widgets/style_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>

namespace rudo {
namespace {

// Receives a `changed` signal of any signature (found by name) and calls the function.
class InputRelay : public QObject {
    Q_OBJECT
public:
    // The context is the relay's parent, so the relay is destroyed along with it.
    InputRelay(std::function<void()> onChange, QObject* context) : QObject(context), m_onChange(std::move(onChange)) {}

public slots:
    void fire() { m_onChange(); }

private:
    std::function<void()> m_onChange;
};

// `relay` is both input and output: it is created at the first `changed` signal found and then
// shared by the other widgets of the same call.
void watch(QWidget* w, QObject* context, const std::function<void()>& onChange, InputRelay*& relay)
{
    // Every change of the user's, and a change by the program that leaves a
    // value in the field (a picker that fills it in); the program emptying a
    // field (a form reset) keeps the message.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // textEdited covers the user emptying the field, which the non-empty test below would
        // drop. Typing a character fires both signals.
        QObject::connect(edit, &QLineEdit::textEdited, context, onChange);
        QObject::connect(edit, &QLineEdit::textChanged, context, [onChange](const QString& text) {
            if (!text.isEmpty())
                onChange();
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // This signal does not tell the user from the program, so a text area emptied by the
        // program counts as a change.
        QObject::connect(plain, &QPlainTextEdit::textChanged, context, onChange);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        QObject::connect(rich, &QTextEdit::textChanged, context, onChange);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // activated comes from the user alone, also when the same entry is chosen again. An index
        // of -1 means the choice was taken away.
        QObject::connect(combo, &QComboBox::activated, context, onChange);
        QObject::connect(combo, &QComboBox::currentIndexChanged, context, [onChange](int index) {
            if (index >= 0)
                onChange();
        });
    } else if (auto* dateTime = qobject_cast<QDateTimeEdit*>(w))
        QObject::connect(dateTime, &QDateTimeEdit::dateTimeChanged, context, onChange);
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        QObject::connect(spin, &QSpinBox::valueChanged, context, onChange);
    else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(w))
        QObject::connect(decimal, &QDoubleSpinBox::valueChanged, context, onChange);
    else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
        QObject::connect(button, &QAbstractButton::clicked, context, onChange);

    // The application's own fields announce a new value with `changed`.
    const QMetaObject* meta = w->metaObject();
    // methodCount() includes inherited methods, so a `changed` declared in a base class is found
    // as well.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.name() != "changed")
            continue;
        if (!relay)
            relay = new InputRelay(onChange, context);
        // A slot may take fewer arguments than its signal, so fire() without any fits every
        // signature.
        QObject::connect(w, method, relay, relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
    }
}

} // namespace

void onInputChanged(QWidget* field, QObject* context, std::function<void()> onChange)
{
    if (!field || !context || !onChange)
        return;
    InputRelay* relay = nullptr;
    watch(field, context, onChange, relay);
    // Only children that exist now are watched; the search is recursive and also finds the line
    // edit inside a spin box.
    for (QWidget* child : field->findChildren<QWidget*>())
        watch(child, context, onChange, relay);
}

void clearOnInput(QWidget* field, QLabel* message)
{
    // The message is the context, so the connections end with it and the plain pointer stays
    // valid. The field may go first, hence the QPointer.
    onInputChanged(field, message, [field = QPointer<QWidget>(field), message] {
        // isHidden() is false for a message whose page is merely off screen, so that one is
        // cleared too. Repeated calls stop here.
        if (!message->isHidden()) {
            message->clear();
            message->hide();
            setFieldError(field, false);
        }
    });
}

} // namespace rudo

#include "input_watch.moc"
