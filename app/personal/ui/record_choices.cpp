/*
 * Provides a tappable card with an expand arrow and a dialog that returns one chosen entry. The
 * card holds no logic for what it expands: it emits clicked, and its owner answers with
 * setExpanded. The dialog makes one button per entry; a click records that entry's key and accepts
 * the dialog, and the awaiting coroutine then returns the key, or nothing after a cancel.
 */
#include "personal/ui/record_choices.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace rudo {

ExpandCard::ExpandCard(const QString& glyph, QWidget* parent) : TappableFrame(parent, [this] { emit clicked(); })
{
    const ColorScheme& s = AppTheme::current().scheme;
    // QLabel derives from QFrame, so the first rule would also give the icon and text their own
    // rounded box; the second rule makes them transparent again.
    setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 12px; } QLabel { background: transparent; }")
                      .arg(rgb(s.surfaceContainerHighest)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(this);
    showIcon(icon, glyph, 22, s.onSurfaceVariant);
    m_text = plainLabel({}, 14, this, QFont::Medium);
    m_chevron = new QLabel(this);
    row->addWidget(icon);
    // The stretch gives the text all the spare width and pushes the arrow to the right edge.
    row->addWidget(m_text, 1);
    row->addWidget(m_chevron);
    // Draws the first arrow, so it has to come after m_chevron is created.
    setExpanded(false);
}

// The card has no text of its own, only a label's, so the accessible name is set along with it.
void ExpandCard::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

QString ExpandCard::text() const { return m_text->text(); }

// Changes only the flag and the arrow and emits no signal, so an owner can call it from its
// clicked handler without a loop.
void ExpandCard::setExpanded(bool expanded)
{
    m_expanded = expanded;
    showIcon(m_chevron, expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
             AppTheme::current().scheme.onSurfaceVariant);
}

namespace {

// A push button whose size is that of its layout (a wrapped subtitle makes it taller).
class ChoiceButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // QPushButton works out its size from its own text and icon, which are unset here because the
    // content sits in child labels. The layout knows the real size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // A narrower row can wrap its text onto more lines, so the height has to be asked of the
    // layout for the given width.
    int heightForWidth(int width) const override
    {
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
};

// A flat button laid out as a list tile: glyph, title and subtitle.
QPushButton* choiceRow(const ChoiceEntry& entry, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* button = new ChoiceButton(parent);
    button->setObjectName(entry.key);
    button->setAccessibleName(entry.title);
    button->setCursor(Qt::PointingHandCursor);
    // Keyboard focus gets the same tint as hover, since the flat style leaves no border to show
    // it.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; background: transparent;"
                                         " text-align: left; }"
                                         "QPushButton:hover, QPushButton:focus { background: %1; }")
                              .arg(rgba(s.primary, 0.08)));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(16);
    auto* icon = new QLabel(button);
    showIcon(icon, entry.glyph, 24, s.primary);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = plainLabel(entry.title, 15, button, QFont::Medium);
    texts->addWidget(title);
    // An entry without a subtitle gets no second label, so its title stays vertically centred
    // beside the icon.
    if (!entry.subtitle.isEmpty()) {
        QLabel* subtitle = plainLabel(entry.subtitle, 13, button);
        setTextColor(subtitle, s.onSurfaceVariant);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    // Mouse events over the labels go to the button, so the whole row reacts as one. This must
    // follow the creation of the last label, as it covers only those that exist by now.
    for (QLabel* label : button->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

QCoro::Task<std::optional<QString>> chooseEntry(QWidget* context, QString title, std::vector<ChoiceEntry> entries)
{
    QPointer<QDialog> d = makeTitledDialog(context, title);
    d->setObjectName(QStringLiteral("secimDialogu"));
    auto* layout = static_cast<QVBoxLayout*>(d->layout());
    layout->setSpacing(4);
    // Shared between the click handlers and this coroutine, so the string lives as long as either
    // side still holds it.
    auto chosen = std::make_shared<QString>();
    for (const ChoiceEntry& entry : entries) {
        QPushButton* row = choiceRow(entry, d);
        layout->addWidget(row);
        // The key is copied into the handler, which runs long after the loop reference is gone.
        QObject::connect(row, &QPushButton::clicked, d, [dialog = d.data(), chosen, key = entry.key] {
            *chosen = key;
            dialog->accept();
        });
    }
    QHBoxLayout* buttons = dialogButtonRow(d);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), d);
    buttons->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    const int code = co_await showDialog(d);
    std::optional<QString> result;
    if (d) {
        // An empty key counts as no choice, so an entry needs a non-empty key to be returned.
        if (code == QDialog::Accepted && !chosen->isEmpty())
            result = *chosen;
        // Scheduled only if the dialog still exists; when it was destroyed during the wait, the
        // result stays empty.
        d->deleteLater();
    }
    co_return result;
}

} // namespace rudo
