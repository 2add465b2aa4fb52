/*
 * Shows a user's library submissions as a scrolling column of cards and carries the approve and
 * reject steps for a submission. The constructor builds the frame and, for a logged-in user, the
 * send button; reload() then fetches the entries, replaces the body content and puts the button
 * back in its corner. The coroutines newSubmission(), approveEntry() and rejectEntry() wait for a
 * form, a service call or a dialog, and call reload() after a success, so the cards are rebuilt
 * from the service rather than edited in place. The screen can be closed during those waits, which
 * is why they hold it through a QPointer and test that before touching it again.
 */
#include "reference/ui/library_submissions_screen.h"

#include "accounts/auth_controller.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "reference/ui/library_resource_form_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

// Awaits a review decision and shows its error, if any. True when it succeeded
// and the screen is still open.
template <typename Result>
QCoro::Task<bool> settleReview(QPointer<QWidget> screen, QCoro::Task<Result> decision)
{
    // The text is taken inside the handler, where the current exception is available, and shown
    // later, once it is known that the screen still exists.
    std::optional<QString> failure;
    try {
        co_await std::move(decision);
    } catch (const std::exception&) {
        failure = maskHomeDir(exceptionText(std::current_exception()));
    }
    // This test comes before the failure test: with the screen gone there is nowhere to show the
    // notice, so an error is dropped and the caller gets false in either case.
    if (!screen)
        co_return false;
    if (failure) {
        showSaveError(screen, *failure);
        co_return false;
    }
    co_return true;
}

constexpr int kColumnWidth = 720;
constexpr int kButtonMargin = 16;

// What a card shows for a status: the glyph name, the colour shared by the icon, the badge and the
// reviewer's note, and the badge text.
struct StatusLook {
    QString icon;
    QColor color;
    QString label;
};

// Maps a status to its look. An entry without a status gets the same clock and orange as a pending
// one but an empty label, so its badge stays blank.
StatusLook statusLook(const std::optional<LibrarySubmissionStatus>& status)
{
    const QColor orange(0xEF, 0x6C, 0x00);
    if (!status)
        return {QStringLiteral("schedule"), orange, {}};
    switch (*status) {
    case LibrarySubmissionStatus::approved:
        return {QStringLiteral("check_circle_outline"), QColor(0x38, 0x8E, 0x3C),
                librarySubmissionStatusLabel(*status)};
    case LibrarySubmissionStatus::rejected:
        return {QStringLiteral("cancel_outlined"), AppTheme::current().scheme.error,
                librarySubmissionStatusLabel(*status)};
    case LibrarySubmissionStatus::pending:
        // Leaves the switch for the shared return below, which also catches a value outside the
        // three cases.
        break;
    }
    return {QStringLiteral("schedule"), orange, librarySubmissionStatusLabel(LibrarySubmissionStatus::pending)};
}

// Word-wrapped text of at most a few lines; the last shown line ends in an
// ellipsis when the text goes on.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent) : QLabel(text, parent), m_maxLines(maxLines)
    {
        setWordWrap(true);
        // With the Minimum policy the size hint is also the least height, so a layout does not
        // squeeze the text vertically below the lines it needs.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    // Makes layouts ask heightForWidth(), whatever the size policy's own flag says; without it the
    // height would not follow the wrapping as the width changes.
    bool hasHeightForWidth() const override { return true; }
    // Counts the lines that paintEvent() would draw at this width, as both go through lines().
    // Three lines at a line spacing of 18 give 54.
    int heightForWidth(int width) const override
    {
        return static_cast<int>(lines(width).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override
    {
        // The height depends on a width, so 400 stands in while the widget has none.
        return {QLabel::sizeHint().width(), heightForWidth(width() > 0 ? width() : 400)};
    }
    // A minimum width of 0 lets the card get narrower than the text; the text then wraps to more
    // lines, up to the limit.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 400)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        // drawText() takes the baseline, not the top edge, so the first line starts one ascent
        // down.
        int y = fontMetrics().ascent();
        for (const QString& line : lines(width())) {
            p.drawText(0, y, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    // Breaks the text at the given width into at most m_maxLines strings. It is run afresh for
    // each measurement and paint, so a font set after construction is taken into account.
    QStringList lines(int width) const
    {
        QStringList out;
        QString all = text();
        // QTextLayout does not break at a newline character; the Unicode line separator makes it
        // start a new line there.
        all.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
        QTextLayout layout(all, font());
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A width of zero or less is raised to 1 so that the layout has a positive width to
            // break at.
            line.setLineWidth(std::max(1, width));
            // The last allowed line takes all the remaining text instead of its own share, and
            // elidedText() cuts that to the width. With a limit of 3, this happens once two lines
            // are stored. simplified() turns any further line breaks into spaces, and a remainder
            // that fits gets no ellipsis.
            if (out.size() == m_maxLines - 1) {
                const QString rest = all.mid(line.textStart()).simplified();
                out << fontMetrics().elidedText(rest, Qt::ElideRight, std::max(1, width));
                break;
            }
            out << all.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    int m_maxLines;
};

// Returns the label it was given, so the call can wrap the label's creation. name() yields
// #rrggbb, so an alpha value would be lost.
QLabel* coloured(QLabel* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
    return label;
}

} // namespace

LibrarySubmissionsScreen::LibrarySubmissionsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("librarySubmissionsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Gönderilerim"), this));
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("submissionsBody"));
    // The layout installs itself on m_body; reload() reaches it through m_body->layout().
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_body, 1);

    // Decided once, at construction: reload() does not create or remove the button. The button is
    // a child of the screen and in no layout, so it floats over the body and placeSendButton() has
    // to set its geometry.
    if (!currentUser().isEmpty()) {
        const ColorScheme& s = AppTheme::current().scheme;
        m_send = themedFilledButton(QStringLiteral("Eserimi gönder"), this);
        m_send->setObjectName(QStringLiteral("library-send"));
        m_send->setIcon(MaterialIcons::icon(QStringLiteral("upload"), s.onPrimary, 20));
        m_send->setCursor(Qt::PointingHandCursor);
        m_send->setMinimumWidth(m_send->sizeHint().width() + 32);
        connect(m_send, &QPushButton::clicked, this, [this] { newSubmission(); });
    }
    // Comes last because reload() needs m_body and its layout, and ends by placing the button if
    // there is one.
    reload();
}

// An empty string means that nobody is logged in; the constructor and reload() both test for that.
QString LibrarySubmissionsScreen::currentUser()
{
    return AuthController::instance().currentUserName().value_or(QString());
}

void LibrarySubmissionsScreen::reload()
{
    const QString user = currentUser();
    try {
        m_entries = LibraryService::submissionsBy(user);
    } catch (const std::exception&) {
        // Unreadable caches: nothing to list.
        m_entries.clear();
    }
    // The old content leaves the layout at once but is deleted later from the event loop, so a
    // handler of one of its widgets that is still running does not lose its object. On the first
    // call there is nothing to remove.
    if (m_content) {
        m_body->layout()->removeWidget(m_content);
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_entries.empty()) {
        auto* empty = new QWidget(m_body);
        empty->setObjectName(QStringLiteral("submissionsEmpty"));
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(32, 24, 32, 24);
        // The empty state has two causes, told apart by the user name: nobody is logged in, or
        // there are no entries to list.
        auto* text = textLabel(user.isEmpty() ? QStringLiteral("Eser göndermek için giriş yapın.")
                                              : QStringLiteral("Henüz gönderiniz yok. Kendi kitabınızı, tezinizi ya "
                                                               "da çalışmanızı meslektaşlarınızla paylaşabilirsiniz."),
                               14, empty, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("submissionsEmptyText"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        m_content = empty;
    } else {
        auto* area = new QScrollArea(m_body);
        area->setObjectName(QStringLiteral("submissionsList"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* canvas = new QWidget(area);
        auto* outer = new QHBoxLayout(canvas);
        outer->setContentsMargins(12, 12, 12, 12);
        auto* host = new QWidget(canvas);
        // The host takes all the width up to this cap, and the two zero stretches share what is
        // left, which centres the column. In a canvas 1000 wide, the margins leave 976, the host
        // takes 720 and about 128 remains on either side.
        host->setMaximumWidth(kColumnWidth);
        host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        outer->addStretch(0);
        outer->addWidget(host, 1, Qt::AlignTop);
        outer->addStretch(0);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        for (const LibraryEntry& entry : m_entries)
            column->addWidget(buildCard(entry, false, host));
        // Room below the last card for the floating button.
        column->addSpacing(80);
        area->setWidget(canvas);
        m_content = area;
    }
    m_body->layout()->addWidget(m_content);
    placeSendButton();
}

// Builds one card from top to bottom, leaving out the subtitle, file, summary and note rows when
// they have no text. The card belongs to the given parent; the caller adds it to a layout.
QWidget* LibrarySubmissionsScreen::buildCard(const LibraryEntry& entry, bool reviewMode, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    const StatusLook look = statusLook(entry.resource.status);
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("submission-") + entry.item.id);
    // The rule names this card's id because QLabel derives from QFrame: a plain QFrame rule would
    // also draw the border and background around the labels inside.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), s.surfaceContainerLow.name(), s.outlineVariant.name()));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = MaterialIcons::label(look.icon, 18, look.color, card);
    icon->setObjectName(QStringLiteral("status-icon"));
    icon->setProperty("statusColor", look.color);
    icon->setProperty("glyph", look.icon);
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* title = textLabel(entry.item.title, 15, card);
    title->setObjectName(QStringLiteral("submission-title"));
    TextScale::setFont(title, 15, QFont::Bold);
    head->addWidget(title, 1);
    auto* status = coloured(textLabel(look.label, 11, card), look.color);
    status->setObjectName(QStringLiteral("status-label"));
    // The title has the stretch and wraps in the remaining width, while the badge stays on one
    // line.
    status->setWordWrap(false);
    TextScale::setFont(status, 11, QFont::Bold);
    head->addWidget(status, 0, Qt::AlignTop);
    layout->addLayout(head);

    const QString subtitle = entry.resource.subtitle();
    if (!subtitle.isEmpty()) {
        auto* sub = textLabel(subtitle, 13, card, QStringLiteral("muted"));
        sub->setObjectName(QStringLiteral("submission-subtitle"));
        layout->addWidget(sub);
    }
    auto* by = textLabel(QStringLiteral("Gönderen: ") + entry.resource.submittedBy, 12, card, QStringLiteral("muted"));
    by->setObjectName(QStringLiteral("submission-by"));
    layout->addWidget(by);
    if (entry.item.fileName && !entry.item.fileName->isEmpty()) {
        auto* file = textLabel(QStringLiteral("Dosya: ") + *entry.item.fileName, 12, card, QStringLiteral("muted"));
        file->setObjectName(QStringLiteral("submission-file"));
        layout->addWidget(file);
    }
    const QString summary = entry.resource.summary.trimmed();
    if (!summary.isEmpty()) {
        auto* text = new ClampedLabel(summary, 3, card);
        text->setObjectName(QStringLiteral("submission-summary"));
        TextScale::setFont(text, 13);
        // The label cuts the summary at three lines; the tooltip carries the full text.
        text->setToolTip(summary);
        layout->addWidget(text);
    }
    const QString review = entry.resource.reviewNote.trimmed();
    if (!review.isEmpty()) {
        auto* note = coloured(textLabel(QStringLiteral("Değerlendirme: ") + review, 13, card), look.color);
        note->setObjectName(QStringLiteral("submission-review"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        layout->addWidget(note);
    }
    // The actions appear just for pending entries, so a settled one offers no second decision even
    // in review mode.
    if (reviewMode && entry.resource.status == LibrarySubmissionStatus::pending) {
        const QString rights = entry.resource.rights.trimmed();
        auto* rightsLine = rights.isEmpty()
                               ? coloured(textLabel(QStringLiteral("Hak beyanı yok!"), 12, card), s.error)
                               : textLabel(QStringLiteral("✓ ") + rights, 12, card, QStringLiteral("muted"));
        layout->addWidget(rightsLine);
        auto* buttons = new QHBoxLayout;
        auto* publish = new QPushButton(MaterialIcons::icon(QStringLiteral("check"), s.primary, 18),
                                        QStringLiteral("Yayımla"), card);
        // The entry is captured by value: the reference points into m_entries, which reload()
        // replaces while this button may still exist.
        connect(publish, &QPushButton::clicked, this, [this, entry] { approveEntry(entry); });
        auto* reject = new QPushButton(MaterialIcons::icon(QStringLiteral("close"), s.error, 18),
                                       QStringLiteral("Reddet"), card);
        connect(reject, &QPushButton::clicked, this, [this, entry] { rejectEntry(entry); });
        buttons->addWidget(publish);
        buttons->addWidget(reject);
        buttons->addStretch(1);
        layout->addLayout(buttons);
    }
    return card;
}

// Puts the button in the bottom right corner, at its preferred size but at least 52 high. On a
// screen of 800 by 600, a button of 180 by 52 lands at x = 800 - 180 - 16 = 604 and y = 600 - 52 -
// 16 = 532.
void LibrarySubmissionsScreen::placeSendButton()
{
    if (!m_send)
        return;
    const QSize size = m_send->sizeHint().expandedTo(m_send->minimumSize()).expandedTo(QSize(0, 52));
    m_send->setGeometry(width() - size.width() - kButtonMargin, height() - size.height() - kButtonMargin, size.width(),
                        size.height());
    // Keeps the button above its sibling m_body, which fills the same area.
    m_send->raise();
}

void LibrarySubmissionsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSendButton();
}

QCoro::Task<> LibrarySubmissionsScreen::newSubmission()
{
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // The form can stay open for long, and this screen may be destroyed meanwhile; the pointer
    // then becomes null and the result is ignored.
    QPointer<LibrarySubmissionsScreen> self(this);
    const QVariant result = co_await shell->push(new LibraryResourceFormScreen(true, currentUser()));
    if (self && result.toBool())
        self->reload();
}

QCoro::Task<> LibrarySubmissionsScreen::approveEntry(LibraryEntry entry)
{
    QPointer<LibrarySubmissionsScreen> self(this);
    // Copied before the item is moved from below, since the message needs the title afterwards.
    const QString title = entry.item.title;
    const bool settled = co_await settleReview(
        this, LibraryService::approve(std::move(entry.item), std::move(entry.resource)));
    // True also means that the screen was still alive, so self needs no further test. On false the
    // cards stay as they are, and their buttons hold their own copies of the entry for another
    // try.
    if (!settled)
        co_return;
    self->reload();
    if (SnackBarHost* host = SnackBarHost::of(self))
        host->showMessage(QLatin1Char('"') + title + QStringLiteral("\" yayımlandı."));
}

// Asks for a reason first and calls the service once the dialog is accepted; cancelling changes
// nothing.
QCoro::Task<> LibrarySubmissionsScreen::rejectEntry(LibraryEntry entry)
{
    QPointer<LibrarySubmissionsScreen> self(this);
    // The dialog lives in the coroutine frame, so its text can still be read after it has closed.
    RejectReasonDialog dialog(entry.item.title, dialogParent(this));
    const int answer = co_await showDialog(&dialog);
    // The screen is tested first, because it may have gone while the dialog was open.
    if (!self || answer != QDialog::Accepted)
        co_return;
    const bool settled = co_await settleReview(
        this, LibraryService::reject(std::move(entry.item), std::move(entry.resource), dialog.reason()));
    if (!settled)
        co_return;
    self->reload();
}

RejectReasonDialog::RejectReasonDialog(const QString& itemTitle, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rejectReasonDialog"));
    setWindowTitle(QStringLiteral("Red sebebi"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto* heading = textLabel(QStringLiteral("Red sebebi"), 18, this);
    TextScale::setFont(heading, 18, QFont::Bold);
    layout->addWidget(heading);
    layout->addWidget(
        textLabel(QLatin1Char('"') + itemTitle + QStringLiteral("\" reddedilecek. Gönderen neyi düzelteceğini bilsin:"),
                  14, this));
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("reject-reason"));
    m_field->setPlaceholderText(QStringLiteral("Örn. bağlantı çalışmıyor, künye eksik…"));
    m_field->setTabChangesFocus(true);
    TextScale::setFont(m_field, 14);
    // Three text lines plus 16 pixels of room; the font must be set before this, as the height
    // comes from its metrics. A line spacing of 19 gives 73.
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeTextButton(QStringLiteral("Vazgeç"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_reject = makeFilledButton(QStringLiteral("Reddet"), this);
    m_reject->setObjectName(QStringLiteral("reject-confirm"));
    // A reason of spaces alone trims to nothing, so the dialog stays open and rejectEntry() does
    // not go on to the service.
    connect(m_reject, &QPushButton::clicked, this, [this] {
        if (!reason().isEmpty())
            accept();
    });
    buttons->addWidget(m_reject);
    layout->addLayout(buttons);
    m_field->setFocus();
}

QString RejectReasonDialog::reason() const { return m_field->toPlainText().trimmed(); }

} // namespace rudo
