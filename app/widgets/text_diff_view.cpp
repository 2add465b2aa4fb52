/*
 * Starts a diff of two texts from the constructor and replaces a busy bar with either the coloured
 * result or a failure line. compute() is a coroutine that waits for the diff and then calls
 * showChunks() or showFailure(); both clear m_computing, hide the bar, append to the column layout
 * and emit settled(). Each piece passes through shownText(), is kept in m_shown and goes as
 * escaped HTML into one label. The colours are read from the theme once, when the result is drawn.
 */
#include "widgets/text_diff_view.h"

#include "core/background_tasks.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace rudo {
namespace {

struct DiffColors {
    QColor added;
    QColor removed;
    QColor removedText;
};

DiffColors diffColors()
{
    const AppTheme& theme = AppTheme::current();
    const QColor removed = theme.isDark() ? QColor(0x7A, 0x2E, 0x2E) : QColor(0xFF, 0xD3, 0xD6);
    const QColor added = theme.isDark() ? QColor(0x2E, 0x5E, 0x32) : QColor(0xC8, 0xEE, 0xCB);
    // The body text colour at 70 % over the removed background (rich text
    // takes no alpha reliably).
    const QColor ink = theme.scheme.onSurface;
    // Adding 0.5 before the cut to int rounds to the nearest value: ink 32 over a removed channel
    // of 255 gives 22.4 + 76.5 + 0.5 = 99.4, so 99.
    const auto mix = [](int a, int b) { return int(0.7 * a + 0.3 * b + 0.5); };
    const QColor text(mix(ink.red(), removed.red()), mix(ink.green(), removed.green()),
                      mix(ink.blue(), removed.blue()));
    return {added, removed, text};
}

// A piece of at most n units from the start or the end that keeps surrogate pairs whole.
QString headOf(const QString& text, int n)
{
    // A cut right after a high surrogate would leave half a character, so the head gives that unit
    // up: with n = 140 and a pair at indexes 139 and 140, 139 units remain.
    if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}
QString tailOf(const QString& text, int n)
{
    // Index of the first unit kept. If that is a low surrogate, its partner lies before the cut
    // and the tail starts one unit later. A text no longer than n gives zero or less and is
    // returned whole.
    const qsizetype from = text.size() - n;
    if (from > 0 && from < text.size() && text.at(from).isLowSurrogate())
        --n;
    return text.right(n);
}

QWidget* legendSquare(const QColor& color, QWidget* parent)
{
    auto* square = new QWidget(parent);
    square->setFixedSize(12, 12);
    square->setAttribute(Qt::WA_StyledBackground, true);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name(QColor::HexArgb)));
    return square;
}

} // namespace

const QString TextDiffView::kGapMarker = QStringLiteral("\n\n[ … değişmeyen metin … ]\n\n");

QString TextDiffView::summaryText(const std::vector<DiffChunk>& chunks)
{
    // Sizes are UTF-16 units of the full pieces, before any shortening, so an emoji outside the
    // basic plane counts as two.
    qsizetype added = 0;
    qsizetype removed = 0;
    for (const DiffChunk& c : chunks) {
        if (c.op > 0)
            added += c.text.size();
        else if (c.op < 0)
            removed += c.text.size();
    }
    if (added == 0 && removed == 0)
        return QStringLiteral("Bu sürümde metinsel bir değişiklik yok.");
    return QStringLiteral("+%1 karakter eklendi · \u2212%2 karakter çıkarıldı").arg(added).arg(removed);
}

QString TextDiffView::shownText(const DiffChunk& chunk, bool first, bool last)
{
    // Changed pieces are never cut. The limit of 360 is above 2 × 140, so the head and the tail of
    // a cut piece cannot overlap: 361 units become 140, the gap marker and 140.
    if (chunk.op != 0 || chunk.text.size() <= kLongUnchanged)
        return chunk.text;
    const QString ellipsis = QStringLiteral("…");
    // The only piece is unchanged, so there is no change whose surroundings could be shown.
    if (first && last)
        return ellipsis;
    // Only the end of the first piece touches a change, and only the start of the last one does.
    if (first)
        return ellipsis + tailOf(chunk.text, kKeptAroundChange);
    if (last)
        return headOf(chunk.text, kKeptAroundChange) + ellipsis;
    return headOf(chunk.text, kKeptAroundChange) + kGapMarker + tailOf(chunk.text, kKeptAroundChange);
}

TextDiffView::TextDiffView(QString before, QString after, DiffFunction diff, QWidget* parent)
    : QWidget(parent), m_before(std::move(before)), m_after(std::move(after))
{
    setObjectName(QStringLiteral("textDiffView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Centred, with room around it; the whole box leaves when the diff is in.
    m_progressBox = new QWidget(this);
    auto* box = new QVBoxLayout(m_progressBox);
    box->setContentsMargins(0, 16, 0, 16);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setObjectName(QStringLiteral("diffProgress"));
    // An empty range turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(160);
    m_progress->setMaximumHeight(6);
    box->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addWidget(m_progressBox);
    // Without this default, calling the empty function in compute() would throw and the view would
    // show the failure line.
    if (!diff)
        diff = [](QString a, QString b) { return computeDiff(std::move(a), std::move(b)); };
    // A QCoro task runs at once up to its first real wait, so a diff that is ready immediately can
    // emit settled() before the constructor returns. isComputing() tells a caller whether that has
    // happened.
    startDetached(compute(std::move(diff)), QStringLiteral("TextDiffView"));
}

// diff is taken by value so that it, with whatever its lambda captured, lives in the coroutine's
// frame for as long as the wait lasts.
QCoro::Task<> TextDiffView::compute(DiffFunction diff)
{
    QPointer<TextDiffView> self(this);
    std::vector<DiffChunk> chunks;
    bool ok = true;
    try {
        // The function takes its texts by value, so the diff works on its own copies even if the
        // view goes away meanwhile.
        chunks = co_await diff(m_before, m_after);
    } catch (...) {
        ok = false;
    }
    // The view may have been deleted during the wait. This check has to come before any member is
    // touched, after a failure as well as after a success.
    if (!self)
        co_return;
    if (ok)
        showChunks(chunks);
    else
        showFailure();
}

void TextDiffView::showFailure()
{
    // The flags are set before settled() goes out, so a listener that asks for them sees the final
    // state; m_shown stays empty.
    m_computing = false;
    m_failed = true;
    m_progressBox->hide();
    auto* text = textLabel(QStringLiteral("Fark hesaplanamadı."), 14, this, QStringLiteral("error"));
    text->setObjectName(QStringLiteral("diffFailed"));
    text->setAlignment(Qt::AlignHCenter);
    layout()->addWidget(text);
    emit settled();
}

// Meant to run once per view: it appends to m_shown and to the layout without clearing either, so
// a second call would show everything twice.
void TextDiffView::showChunks(const std::vector<DiffChunk>& chunks)
{
    m_computing = false;
    m_progressBox->hide();
    const DiffColors colors = diffColors();

    auto* summary = textLabel(summaryText(chunks), 14, this);
    summary->setObjectName(QStringLiteral("diffSummary"));
    TextScale::setFont(summary, 14, QFont::Bold);
    layout()->addWidget(summary);

    auto* legend = new QWidget(this);
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(legendSquare(colors.added, legend));
    row->addWidget(textLabel(QStringLiteral("Eklenen"), 12, legend));
    row->addSpacing(12);
    row->addWidget(legendSquare(colors.removed, legend));
    row->addWidget(textLabel(QStringLiteral("Çıkarılan"), 12, legend));
    row->addStretch(1);
    layout()->addWidget(legend);

    // HTML would otherwise fold line breaks and runs of spaces into one space.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap;\">");
    const std::size_t n = chunks.size();
    for (std::size_t i = 0; i < n; ++i) {
        const DiffChunk& c = chunks[i];
        const QString shown = shownText(c, i == 0, i + 1 == n);
        m_shown.push_back({c.op, shown});
        // Escaped after the cut, so an entity such as &lt; is never split and markup in the text
        // shows as plain characters.
        const QString escaped = shown.toHtmlEscaped();
        // Both values go in with one arg() call, so a %1 or %2 inside the text stays as it is.
        if (c.op > 0)
            html += QStringLiteral("<span style=\"background-color: %1;\">%2</span>").arg(colors.added.name(), escaped);
        else if (c.op < 0)
            html += QStringLiteral("<span style=\"background-color: %1; color: %2; text-decoration: line-through;\">"
                                   "%3</span>")
                        .arg(colors.removed.name(), colors.removedText.name(), escaped);
        else
            html += escaped;
    }
    html += QStringLiteral("</div>");
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("diffText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TextScale::setFont(text, 14);
    text->setText(html);
    layout()->addWidget(text);
    emit settled();
}

} // namespace rudo
