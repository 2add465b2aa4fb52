/*
 * Builds a record form and runs its save from validation to closing the page. The text field
 * helpers wrap an input and its caption in a box and hand it to addField(), which records the
 * fields that have a validator. save() goes through those validators, the pre-check and the save
 * callback in that order, and an earlier stop means the later steps do not run. The saving flag
 * blocks a second run and also switches the button to its busy look. The callback is awaited, so
 * the form may be destroyed before it finishes.
 */
#include "personal/ui/entity_form_scaffold.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/input_watch.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {
namespace {

const QString kSave = QStringLiteral("Kaydet");
constexpr int kMaxWidth = 720;

// "Kaydet", or a turning progress circle while busy (then disabled).
class SaveButton : public QPushButton {
public:
    explicit SaveButton(QWidget* parent) : QPushButton(kSave, parent)
    {
        setObjectName(QStringLiteral("filledButton"));
        setAccessibleName(kSave);
        setCursor(Qt::PointingHandCursor);
        // At 30 ms and 12 degrees a step, a full turn takes 30 steps or about 0.9 seconds.
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
    }

    void setLabel(const QString& label)
    {
        // A label set while busy is just remembered, so that no text appears behind the circle;
        // setBusy(false) then puts it on the button.
        m_label = label;
        setAccessibleName(label);
        if (!m_busy)
            setText(label);
    }

    void setBusy(bool busy)
    {
        m_busy = busy;
        // The visible text is emptied to make room for the circle, while the accessible name
        // stays, so the button can still be identified.
        setText(busy ? QString() : m_label);
        setEnabled(!busy);
        if (busy)
            m_timer.start();
        else
            m_timer.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the button first, so the arc lies on top of it.
        QPushButton::paintEvent(event);
        if (!m_busy)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Disabled, QPalette::ButtonText), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const int d = 20;
        const QRectF circle(width() / 2.0 - d / 2.0, height() / 2.0 - d / 2.0, d, d);
        // drawArc counts in sixteenths of a degree, counterclockwise. The negated start angle
        // therefore makes the arc turn clockwise, and the span of 270 degrees leaves a gap of a
        // quarter circle that makes the turning visible.
        p.drawArc(circle, -m_angle * 16, 270 * 16);
    }

private:
    QString m_label = kSave;
    QTimer m_timer;
    int m_angle = 0;
    bool m_busy = false;
};

} // namespace

EntityFormScaffold::EntityFormScaffold(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("entityFormScaffold"));
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = new AppBar(title, this);
    root->addWidget(m_appBar);

    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(this, kMaxWidth, style);
    // The fields get a layout of their own inside the column, so fields appended later still land
    // above the gap and the save button.
    m_fields = new QVBoxLayout;
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(16);
    column->addLayout(m_fields);
    column->addSpacing(24);
    m_save = new SaveButton(this);
    TextScale::setFont(m_save, 15, QFont::DemiBold);
    column->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(this->save(), QStringLiteral("EntityFormScaffold.save")); });
}

QLabel* EntityFormScaffold::addCaption(const QString& label, QWidget* buddy)
{
    auto* caption = textLabel(label, 13, this, QStringLiteral("muted"));
    caption->setBuddy(buddy);
    return caption;
}

void EntityFormScaffold::addField(QWidget* field, Validator validate)
{
    // Without a validator there is no message to show, so the control goes into the column without
    // a wrapper and validate() does not visit it.
    if (!validate) {
        m_fields->addWidget(field);
        return;
    }
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field);
    auto* message = textLabel({}, 12, box, QStringLiteral("error"));
    message->setObjectName(QStringLiteral("alan-mesaji"));
    message->setContentsMargins(12, 0, 0, 0);
    message->hide();
    layout->addWidget(message);
    clearOnInput(field, message);
    m_fields->addWidget(box);
    // For the text field helpers the control recorded here is the box around the input, not the
    // input itself; fieldMessage() allows for that.
    m_validated.push_back({field, message, std::move(validate)});
}

QLineEdit* EntityFormScaffold::addTextField(const QString& label, const QString& key, TextValidator validate)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    TextScale::setFont(edit, 16);
    layout->addWidget(addCaption(label, edit));
    layout->addWidget(edit);
    // Stays empty when no text validator is given, and addField() then treats the box as a field
    // without a check.
    Validator check;
    if (validate)
        check = [edit, validate] { return validate(edit->text()); };
    addField(box, std::move(check));
    return edit;
}

QPlainTextEdit* EntityFormScaffold::addMultilineField(const QString& label, const QString& key, TextValidator validate)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    // Otherwise Tab would insert a tab character instead of moving on to the next field.
    edit->setTabChangesFocus(true);
    TextScale::setFont(edit, 16);
    // Room for three to six lines plus 28 pixels: with a line spacing of 20 the height lies
    // between 88 and 148.
    edit->setMinimumHeight(QFontMetrics(edit->font()).lineSpacing() * 3 + 28);
    edit->setMaximumHeight(QFontMetrics(edit->font()).lineSpacing() * 6 + 28);
    layout->addWidget(addCaption(label, edit));
    layout->addWidget(edit);
    Validator check;
    if (validate)
        check = [edit, validate] { return validate(edit->toPlainText()); };
    addField(box, std::move(check));
    return edit;
}

void EntityFormScaffold::setPrecheck(std::function<std::optional<QString>()> precheck)
{
    m_precheck = std::move(precheck);
}

void EntityFormScaffold::setOnSave(std::function<QCoro::Task<>()> onSave) { m_onSave = std::move(onSave); }

bool EntityFormScaffold::validate()
{
    QWidget* firstInvalid = nullptr;
    // The loop goes on after a failure, so one attempt shows the messages of all invalid fields. A
    // field that passes gets an empty text, which clears its earlier message.
    for (const Field& f : m_validated) {
        const std::optional<QString> message = f.validate();
        showFieldMessage(f.control, f.message, message.value_or(QString()));
        if (message && !firstInvalid)
            firstInvalid = f.control;
    }
    if (firstInvalid)
        firstInvalid->setFocus();
    return firstInvalid == nullptr;
}

QString EntityFormScaffold::fieldMessage(QWidget* field) const
{
    for (const Field& f : m_validated)
        if (f.control == field || f.control->isAncestorOf(field))
            return f.message->isHidden() ? QString() : f.message->text();
    return {};
}

// The cast holds because the constructor always creates m_save as a SaveButton.
void EntityFormScaffold::setSaveLabel(const QString& label) { static_cast<SaveButton*>(m_save)->setLabel(label); }

void EntityFormScaffold::setSaving(bool saving)
{
    m_saving = saving;
    static_cast<SaveButton*>(m_save)->setBusy(saving);
}

QCoro::Task<> EntityFormScaffold::save()
{
    if (m_saving || !validate())
        co_return;
    if (m_precheck) {
        if (const std::optional<QString> problem = m_precheck()) {
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->showMessage(*problem);
            co_return;
        }
    }
    if (!m_onSave)
        co_return;
    QPointer<EntityFormScaffold> self(this);
    // This copy lives in the coroutine's frame, so the callable and its captures outlast the task
    // even if the form is destroyed or setOnSave() replaces the member during the save.
    const std::function<QCoro::Task<>()> onSave = m_onSave;
    setSaving(true);
    std::exception_ptr failure;
    // The call is inside the try as well, so an exception thrown before a task is returned is
    // handled like one from the awaited save. It is kept for later, so that one check of self
    // covers both outcomes.
    try {
        QCoro::Task<> task = onSave();
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Done before the outcome is looked at, so after a failure the button can be used for another
    // attempt.
    self->setSaving(false);
    if (failure) {
        showSaveError(self, maskHomeDir(exceptionText(failure)));
        co_return;
    }
    emit self->saved();
    AppShell::popPageOf(self, true);
}

} // namespace rudo
