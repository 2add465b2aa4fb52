#pragma once
// The generic record form of the personal and office modules: an app bar with
// the title, the fields in a scrolling column, a 24-pixel gap and the filled
// "Kaydet" button (a small progress circle, disabled, while saving).
//
// Saving, as "Kaydet" does it: (1) every field's validator runs and each
// message shows under its field; any message stops the save. (2) The pre-check
// runs; its text shows as a snack bar and stops the save. (3) The form awaits
// onSave; on success it pops from the AppShell with the result true (the
// opening list reloads). (4) A failure shows "Kaydedilemedi: <error>" (masked)
// and keeps the form and its input. A second "Kaydet" while one runs does
// nothing.
//
//   auto* form = new EntityFormScaffold(u"Araç Ekle"_s);
//   QLineEdit* plate = form->addTextField(u"Plaka"_s, u"plaka"_s,
//                                         [](const QString& t) { return requiredField(t); });
//   auto* date = new DateField(u"Muayene Bitiş"_s, existing.inspectionEnd);
//   form->addField(date, [date]() -> std::optional<QString> { ... });
//   form->setOnSave([this, form] { return saveVehicle(form); }); // a member coroutine
//   co_await shell->push(form);
//
// Never give a capturing lambda that is itself a coroutine; return a member's
// or a free function's task from it.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class AppBar;

class EntityFormScaffold : public QWidget {
    Q_OBJECT
public:
    // A field's check: its message, or nothing when the field is valid.
    using Validator = std::function<std::optional<QString>()>;
    using TextValidator = std::function<std::optional<QString>(const QString&)>;

    explicit EntityFormScaffold(const QString& title, QWidget* parent = nullptr);

    // Appends a control to the column (the form takes it). With a validator,
    // its message shows under the control, and the control's frame takes the
    // error colour (setFieldError), when a save finds it invalid; both go away
    // as soon as the control's input changes (or a later save finds it valid).
    void addField(QWidget* field, Validator validate = {});
    // A one-line text field with its caption above it; the object name is the
    // key, the validator gets the text as typed (e.g. requiredField).
    QLineEdit* addTextField(const QString& label, const QString& key, TextValidator validate = {});
    // A multi-line text field (notes) with its caption above it.
    QPlainTextEdit* addMultilineField(const QString& label, const QString& key, TextValidator validate = {});
    // The column's layout, for headings and rows of several controls.
    QVBoxLayout* fieldsLayout() const { return m_fields; }

    // The check after the fields' validators: a text stops the save and shows
    // as a snack bar.
    void setPrecheck(std::function<std::optional<QString>()> precheck);
    // The save button's text ("Kaydet" unless set).
    void setSaveLabel(const QString& label);
    // The save, awaited; it throws on failure.
    void setOnSave(std::function<QCoro::Task<>()> onSave);

    // What "Kaydet" does (see above).
    QCoro::Task<> save();
    // Runs every validator and shows or clears the messages; whether all passed.
    bool validate();

    bool isSaving() const { return m_saving; }
    AppBar* appBar() const { return m_appBar; }
    QPushButton* saveButton() const { return m_save; }
    // The message shown under a field added with a validator; empty when none.
    QString fieldMessage(QWidget* field) const;

signals:
    // After a successful save, before the form pops.
    void saved();

private:
    struct Field {
        QWidget* control;
        QLabel* message;
        Validator validate;
    };
    QLabel* addCaption(const QString& label, QWidget* buddy);
    void setSaving(bool saving);

    AppBar* m_appBar;
    QVBoxLayout* m_fields;
    QPushButton* m_save;
    std::vector<Field> m_validated;
    std::function<std::optional<QString>()> m_precheck;
    std::function<QCoro::Task<>()> m_onSave;
    bool m_saving = false;
};

} // namespace rudo
