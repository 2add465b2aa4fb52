/*
 * Draws a user's note as an amber card and runs the modal panel that edits it.
 * showAnnotationEditor() creates the panel, waits for it to close and returns the outcome the
 * panel recorded. The panel writes through AnnotationRepository itself and records an outcome only
 * after the write has returned, so any other way of closing it reports a cancellation. The card
 * keeps its own copy of the annotation and takes no part in editing beyond the callback it was
 * given.
 */
#include "personal/ui/annotation_card.h"

#include "core/app_errors.h"
#include "core/mask_home_dir.h"
#include "core/tr_date.h"
#include "personal/annotation_repository.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Fixed rather than taken from the colour scheme, so the stripe, icon, title, tint and focus ring
// share one hue in every theme.
const QColor kAmber(0xFF, 0x8F, 0x00);
const QString kNoteIcon = QStringLiteral("sticky_note_2_outlined");

// An amber bar of a fixed size.
QFrame* amberStripe(int width, int height, QWidget* parent)
{
    auto* stripe = new QFrame(parent);
    stripe->setObjectName(QStringLiteral("serh-serit"));
    stripe->setFixedSize(width, height);
    stripe->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; border-radius: 1px; }").arg(rgb(kAmber)));
    return stripe;
}

// Renames a dialog button, keeping the look its style sheet gives it under its first name.
void keepLook(QPushButton* button, const QString& name)
{
    // The style sheet is taken to select the button by its object name, so the old selector is
    // read before the renaming; without the replacement its rules would match nothing.
    const QString old = QLatin1Char('#') + button->objectName();
    button->setObjectName(name);
    button->setStyleSheet(button->styleSheet().replace(old, QLatin1Char('#') + name));
}

QString errorText(const std::exception& e)
{
    // An AppError gives its own message, any other exception its what() text read as UTF-8. Both
    // go through maskHomeDir() before they reach the panel.
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return maskHomeDir(app->message());
    return maskHomeDir(QString::fromUtf8(e.what()));
}

// The editor panel: the title, the privacy line, the text field and the actions.
class AnnotationEditor : public QDialog {
public:
    // The existing annotation is read only during construction: it fills the field and decides
    // whether there is a delete button. Saving and removing work from the content id.
    AnnotationEditor(QWidget* parent, QString contentId, QString contentTitle,
                     const std::optional<Annotation>& existing)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_contentId(std::move(contentId)),
          m_contentTitle(std::move(contentTitle))
    {
        setObjectName(QStringLiteral("serh-editoru"));
        setWindowTitle(QStringLiteral("Şerhim"));
        setAutoFillBackground(true);
        const ColorScheme& s = AppTheme::current().scheme;

        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 18, 20, 16);
        outer->setSpacing(8);
        // Everything above the actions; failures show over its foot, so the
        // actions stay free to press.
        auto* top = new QWidget(this);
        auto* column = new QVBoxLayout(top);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        outer->addWidget(top);

        auto* title = new QLabel(QStringLiteral("Şerhim"), this);
        title->setObjectName(QStringLiteral("serh-baslik"));
        TextScale::setFont(title, 17, QFont::ExtraBold);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.primary)));
        column->addWidget(title);

        auto* privacy = new QLabel(
            QStringLiteral("Bu not yalnızca size aittir; resmî metne dokunmaz ve içerik güncellenince silinmez."),
            this);
        privacy->setObjectName(QStringLiteral("serh-gizlilik"));
        privacy->setWordWrap(true);
        TextScale::setFont(privacy, 12);
        privacy->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.onSurfaceVariant)));
        column->addWidget(privacy);
        column->addSpacing(4);

        m_field = new QPlainTextEdit(this);
        m_field->setObjectName(QStringLiteral("serh-alani"));
        m_field->setPlaceholderText(
            QStringLiteral("Örn: 2026 Şubat'tan beri bu maddede rapor süresi soruluyor, dikkat."));
        // Tab moves on to the buttons instead of typing a tab character, so the panel can be left
        // by keyboard.
        m_field->setTabChangesFocus(true);
        m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: 1px solid %1;"
                                              " border-radius: 4px; padding: 8px 10px; }"
                                              "QPlainTextEdit:focus { border: 2px solid %2; }")
                                   .arg(rgb(s.outline), rgb(s.primary)));
        TextScale::setFont(m_field, 14);
        // The text is set before textChanged is connected, so no height is computed on a
        // half-built panel; the fitField() call at the end of the constructor covers it.
        if (existing)
            m_field->setPlainText(existing->text);
        connect(m_field, &QPlainTextEdit::textChanged, this, [this] { fitField(); });
        column->addWidget(m_field);

        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, 4, 0, 0);
        actions->setSpacing(8);
        // A new note has nothing to delete, so the button exists only when an annotation was
        // passed in.
        if (existing) {
            auto* remove = new QPushButton(QStringLiteral("Sil"), this);
            remove->setObjectName(QStringLiteral("serh-sil"));
            // Push buttons in a QDialog are auto-default, so without this Enter could press the
            // deletion.
            remove->setAutoDefault(false);
            remove->setFlat(true);
            remove->setMinimumHeight(36);
            remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), s.error, 18));
            remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px;"
                                                 " font-weight: 600; }")
                                      .arg(rgb(s.error)));
            connect(remove, &QPushButton::clicked, this, [this] { removeAnnotation(); });
            actions->addWidget(remove);
        }
        actions->addStretch(1);
        auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), this);
        keepLook(cancel, QStringLiteral("serh-vazgec"));
        // Rejecting leaves m_outcome at its initial value, cancelled.
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        actions->addWidget(cancel);
        auto* save = makeFilledButton(QStringLiteral("Kaydet"), this);
        keepLook(save, QStringLiteral("serh-kaydet"));
        // Enter writes a new line in the field; the button is pressed, not defaulted.
        save->setDefault(false);
        save->setAutoDefault(false);
        connect(save, &QPushButton::clicked, this, [this] { saveAnnotation(); });
        actions->addWidget(save);
        outer->addLayout(actions);

        // Failures are shown on the panel itself: the window's own notices lie under it.
        m_notices = new SnackBarHost(top);

        fitField();
        // The panel is a window of its own, which no layout of the parent moves. Watching the
        // parent lets place() keep the panel at its foot.
        if (parent)
            parent->installEventFilter(this);
    }

    const AnnotationEditResult& outcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent* event) override
    {
        // fitField() skips place() while the panel is invisible, so the first positioning happens
        // here. The cursor goes to the end so that typing continues an existing text.
        QDialog::showEvent(event);
        place();
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->moveCursor(QTextCursor::End);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QDialog::paintEvent(event);
        // The panel's upper edge over the page.
        QPainter p(this);
        p.setPen(QPen(AppTheme::current().scheme.outlineVariant, 1));
        p.drawLine(0, 0, width(), 0);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The parent's events are only observed; the result comes from the base class.
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            place();
        return QDialog::eventFilter(watched, event);
    }

private:
    // Between 4 and 8 lines high, growing with the text; beyond 8 lines the field scrolls.
    void fitField()
    {
        const QFontMetrics metrics(m_field->font());
        int lines = 0;
        // Before the first layout the viewport has no useful width, so 400 stands in for anything
        // up to 50.
        const int width = m_field->viewport()->width() > 50 ? m_field->viewport()->width() : 400;
        for (QTextBlock b = m_field->document()->begin(); b.isValid(); b = b.next()) {
            const QRect r = metrics.boundingRect(QRect(0, 0, width - 8, 100000), Qt::TextWordWrap, b.text());
            // A block is one paragraph, counted by its wrapped height. With a line spacing of 18,
            // a paragraph 54 high counts 54 / 18 = 3 lines; an empty one still counts as 1.
            lines += std::max(1, r.height() / std::max(1, metrics.lineSpacing()));
        }
        lines = std::clamp(lines, 4, 8);
        const QMargins m = m_field->contentsMargins();
        // For example, 2 lines are raised to 4; with a line spacing of 18, a document margin of 4
        // and no contents margins the height is 72 + 8 + 22 = 102.
        const int height = lines * metrics.lineSpacing() + int(2 * m_field->document()->documentMargin()) + m.top()
                           + m.bottom() + 22; // padding and border of the outline
        // A keystroke that leaves the height as it is causes no new layout. When the height
        // changes on a visible panel, place() has to move the upper edge, since the panel is
        // anchored at the foot.
        if (m_field->height() != height || m_field->minimumHeight() != height) {
            m_field->setFixedHeight(height);
            if (isVisible())
                place();
        }
    }

    // Full width across the foot of the window, as high as the content needs.
    void place()
    {
        QWidget* host = parentWidget();
        if (!host)
            return;
        const int width = host->width();
        // heightForWidth() is used when the layout supports it, because the privacy line wraps and
        // its height depends on the width; otherwise the size hint serves. The panel never gets
        // higher than its host.
        const int height = std::min(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                                    host->height());
        // A dialog is placed in screen coordinates, hence the mapping. In a host 600 high, a panel
        // of 260 starts 600 - 260 = 340 below the host's upper edge.
        const QPoint origin = host->mapToGlobal(QPoint(0, host->height() - height));
        setGeometry(QRect(origin, QSize(width, height)));
    }

    void saveAnnotation()
    {
        // The repository decides what the text amounts to: an annotation handed back is a save,
        // nothing handed back is reported as a removal. accept() comes last, so a write that
        // throws skips it and leaves the panel open with the typed text.
        try {
            const auto stored = AnnotationRepository().save(m_contentId, m_contentTitle, m_field->toPlainText());
            m_outcome = stored ? AnnotationEditResult::saved(*stored) : AnnotationEditResult::removed();
            accept();
        } catch (const std::exception& e) {
            notify(QStringLiteral("Şerh kaydedilemedi: ") + errorText(e));
        }
    }

    void removeAnnotation()
    {
        // The same order as in saveAnnotation(): a throwing remove() leaves both the outcome and
        // the panel as they were.
        try {
            AnnotationRepository().remove(m_contentId);
            m_outcome = AnnotationEditResult::removed();
            accept();
        } catch (const std::exception& e) {
            notify(QStringLiteral("Şerh silinemedi: ") + errorText(e));
        }
    }

    void notify(const QString& text) { m_notices->showMessage(text); }

    QString m_contentId;
    QString m_contentTitle;
    QPlainTextEdit* m_field;
    SnackBarHost* m_notices;
    // Starts as cancelled, so Escape and other dismissals need no code of their own.
    AnnotationEditResult m_outcome = AnnotationEditResult::cancelled();
};

} // namespace

// The labels are filled from m_annotation, because the parameter has already been moved from when
// the body runs. The edit callback goes to the base class, which handles the tapping.
AnnotationCard::AnnotationCard(Annotation annotation, std::function<void()> onEdit, QWidget* parent)
    : TappableFrame(parent, std::move(onEdit)), m_annotation(std::move(annotation))
{
    setObjectName(QStringLiteral("serh-karti"));
    setAccessibleName(QStringLiteral("Şerhim"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(amberStripe(3, 34, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_icon = new QLabel(this);
    header->addWidget(m_icon);
    m_title = new QLabel(QStringLiteral("Şerhim"), this);
    TextScale::setFont(m_title, 12, QFont::ExtraBold);
    header->addWidget(m_title);
    header->addStretch(1);
    m_date = new QLabel(formatDateLong(m_annotation.updatedAt), this);
    m_date->setObjectName(QStringLiteral("serh-tarih"));
    TextScale::setFont(m_date, 11);
    header->addWidget(m_date);
    column->addLayout(header);

    m_text = new QLabel(m_annotation.text, this);
    m_text->setObjectName(QStringLiteral("serh-metni"));
    // A QLabel guesses the format by default; a note that looks like HTML would then be rendered
    // instead of shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    TextScale::setFont(m_text, 13);
    column->addWidget(m_text);
    row->addLayout(column, 1);
    // Comes last because restyle() touches all four labels.
    restyle();
}

// Applies what depends on the theme or the text scale, and can be repeated at will because it only
// sets values. The icon is drawn for the screen's pixel ratio and its label is fixed to the same
// scaled size.
void AnnotationCard::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const int icon = scaled(15);
    m_icon->setPixmap(MaterialIcons::pixmap(kNoteIcon, icon, kAmber, devicePixelRatioF()));
    m_icon->setFixedSize(icon, icon);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(kAmber)));
    m_date->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.onSurfaceVariant)));
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.onSurface)));
}

// The base class handles the event first. The colours are written into the labels' style sheets
// and the icon is a finished pixmap, so neither would follow a new palette or font without
// restyle().
bool AnnotationCard::event(QEvent* event)
{
    const auto type = event->type();
    const bool result = QFrame::event(event);
    if (type == QEvent::ApplicationPaletteChange || type == QEvent::ApplicationFontChange)
        restyle();
    return result;
}

void AnnotationCard::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = kAmber;
    // At 7 percent opacity the page behind the card shows through the tint.
    tint.setAlphaF(0.07);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (hasFocus()) {
        QColor ring = kAmber;
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ring is inset by 0.75, half its width of 1.5;
        // without that its outer half would be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }
    QFrame::paintEvent(event);
}

// The texts and the annotation are taken by value, so the coroutine owns them however long the
// panel stays open.
QCoro::Task<AnnotationEditResult> showAnnotationEditor(QWidget* context, QString contentId, QString contentTitle,
                                                       std::optional<Annotation> existing)
{
    QPointer<AnnotationEditor> editor = new AnnotationEditor(dialogParent(context), std::move(contentId),
                                                             std::move(contentTitle), existing);
    co_await showDialog(editor.data());
    // The panel can be destroyed together with its parent during the wait; the QPointer is then
    // null and no outcome can be read.
    if (!editor)
        co_return AnnotationEditResult::cancelled();
    // The result is copied out before the editor goes. Deletion is left to the event loop, as the
    // coroutine may resume from within the dialog's own signal.
    AnnotationEditResult result = editor->outcome();
    editor->deleteLater();
    co_return result;
}

} // namespace rudo
