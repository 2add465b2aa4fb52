/*
 * Shows one note for reading, searching and annotating. The constructor turns the raw text into an
 * index of visible lines, line starts and links per line, then builds the app bar, the search bar
 * and the body on top of it. The line view gets its formatting from spansForLine, which joins that
 * index with the search state, so each change of m_matches or m_current is followed by
 * invalidateFormats. Line starts and matches both count from the start of m_visible, which is what
 * lets one be mapped to the other. The coroutines that wait for a dialog or a PDF flow hold a
 * QPointer to the screen, because it can be destroyed meanwhile.
 */
#include "notes/ui/note_view_screen.h"

#include "central/ui/feedback_dialog.h"
#include "core/background_tasks.h"
#include "core/service_registry.h"
#include "core/turkish_text.h"
#include "datapacks/ui/provenance_banner.h"
#include "notes/strip_note_links.h"
#include "notes/ui/favorite_button.h"
#include "notes/ui/note_line_view.h"
#include "notes/ui/note_link_opener.h"
#include "notes/ui/note_outline_sheet.h"
#include "notes/ui/note_pdf_print.h"
#include "notes/ui/note_versions_screen.h"
#include "pdf/dilekce_pdf.h"
#include "pdf/pdf_export.h"
#include "personal/annotation_repository.h"
#include "personal/ui/annotation_card.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "reference/menu_stats.h"
#include "reference/note_versions.h"
#include "system/nav_history.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/share_link_button.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {
namespace {

const QColor kAnnotationAmber(0xFF, 0x8F, 0x00);
// Yellow marks the search matches, orange the current one, see appendPiece.
const QColor kMarkYellow(0xFF, 0xEB, 0x3B);
const QColor kMarkOrange(0xFF, 0xAB, 0x40);

// Group 1 is the article head that spansForLine draws bold: "Madde 12/A - Amaç" captures "Madde
// 12/A". The match starts at the first character of the line, so an indented head stays plain
// text.
const QRegularExpression& headerRegex()
{
    static const QRegularExpression re(QStringLiteral("^((?:Ek\\s+|Geçici\\s+)?Madde\\s+\\d+[\\wÇĞİÖŞÜçğıöşü/]*)"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Accepts digits in two brackets or one letter with a closing bracket: "(3)" and "b)" match, "3)"
// and "(b)" do not.
const QRegularExpression& clauseMarker()
{
    static const QRegularExpression re(QStringLiteral("^(\\(\\d+\\)|[A-Za-zÇĞİÖŞÜçğıöşü]\\))"));
    return re;
}

} // namespace

bool noteSubheading(const QString& line)
{
    const QString t = line.trimmed();
    // The length is taken after trimming, so 90 characters is the longest subheading. "b) Süre:"
    // qualifies, while the same marker on a line ending in a full stop is left as body text.
    if (t.size() >= 91 || !clauseMarker().match(t).hasMatch())
        return false;
    return t.endsWith(QLatin1Char(';')) || t.endsWith(QLatin1Char(':'));
}

// The members are initialised in the order the class declares them, so m_text reads m_item after
// the item has been moved in. An item without text gives an empty note.
NoteViewScreen::NoteViewScreen(ContentItem item, bool forceEdit, std::optional<QString> initialSearch,
                               std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_forceEdit(forceEdit), m_initialSearch(std::move(initialSearch)),
      m_onSaved(std::move(onSaved)), m_text(m_item.noteText.value_or(QString())), m_taps([this](const QString& ref) {
          startDetached(openNoteLink(this, ref), QStringLiteral("NoteViewScreen.link"));
      }),
      m_searchTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("noteViewScreen"));
    // Has to come before the widgets: m_hasOutline decides whether the outline button is created,
    // and m_visible is what the line view is filled with.
    rebuildViewIndex();

    try {
        const AnnotationRepository repo;
        m_annotationsAvailable = repo.available();
        if (m_annotationsAvailable)
            m_annotation = repo.forContent(m_item.id);
    } catch (const std::exception& e) {
        // A failed read is recorded and the note still opens, just without the annotation button
        // and card.
        m_annotationsAvailable = false;
        recordFailure(QString::fromUtf8(e.what()), QStringLiteral("NoteViewScreen.annotation"));
    }

    const ColorScheme& s = AppTheme::current().scheme;
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    // App bar.
    m_appBar = new AppBar(m_item.title, this);
    if (m_hasOutline) {
        m_outlineButton = appBarGlyphButton(QStringLiteral("list"), QStringLiteral("İçindekiler"),
                                            QStringLiteral("not-icindekiler"), m_appBar);
        connect(m_outlineButton, &QToolButton::clicked, this,
                [this] { startDetached(showOutline(), QStringLiteral("NoteViewScreen.outline")); });
        m_appBar->addAction(m_outlineButton);
    }
    auto* star = new FavoriteButton(NavRef::item(m_item.id), m_appBar);
    star->setFixedWidth(44);
    m_appBar->addAction(star);
    if (m_annotationsAvailable) {
        m_annotationButton = appBarGlyphButton(QStringLiteral("edit_note"), QStringLiteral("Şerh ekle"),
                                               QStringLiteral("serh-dugmesi"), m_appBar);
        connect(m_annotationButton, &QToolButton::clicked, this,
                [this] { startDetached(editAnnotation(), QStringLiteral("NoteViewScreen.annotation")); });
        m_appBar->addAction(m_annotationButton);
    }
    m_searchButton = appBarGlyphButton(QStringLiteral("search"), QStringLiteral("Metinde ara"),
                                       QStringLiteral("not-ara"), m_appBar);
    connect(m_searchButton, &QToolButton::clicked, this, &NoteViewScreen::toggleSearch);
    m_appBar->addAction(m_searchButton);
    m_moreButton = appBarGlyphButton(QStringLiteral("more_vert"), QStringLiteral("Diğer"), QStringLiteral("not-diger"),
                                     m_appBar);
    connect(m_moreButton, &QToolButton::clicked, this, [this] {
        // The menu is built anew on each click, so the versions entry follows what is stored at
        // that moment. Since the screen is its parent, WA_DeleteOnClose is what keeps closed menus
        // from piling up until the screen goes.
        QMenu* menu = buildMoreMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
    });
    m_appBar->addAction(m_moreButton);
    m_root->addWidget(m_appBar);

    // Search bar.
    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("not-arama-cubugu"));
    auto* bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(12, 6, 8, 6);
    bar->setSpacing(4);
    m_searchField = new QLineEdit(m_searchBar);
    m_searchField->setObjectName(QStringLiteral("not-arama-alani"));
    m_searchField->setPlaceholderText(QStringLiteral("Metinde ara..."));
    m_searchField->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant),
                             QLineEdit::LeadingPosition);
    TextScale::setFont(m_searchField, 14);
    bar->addWidget(m_searchField, 1);
    m_counter = new QLabel(m_searchBar);
    m_counter->setObjectName(QStringLiteral("not-arama-sayaci"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setFixedWidth(48);
    TextScale::setFont(m_counter, 12);
    bar->addWidget(m_counter);
    m_prevButton = appBarGlyphButton(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Önceki"),
                                     QStringLiteral("not-arama-onceki"), m_searchBar);
    m_nextButton = appBarGlyphButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Sonraki"),
                                     QStringLiteral("not-arama-sonraki"), m_searchBar);
    m_closeButton = appBarGlyphButton(QStringLiteral("close"), QStringLiteral("Aramayı kapat"),
                                      QStringLiteral("not-arama-kapat"), m_searchBar);
    bar->addWidget(m_prevButton);
    bar->addWidget(m_nextButton);
    bar->addWidget(m_closeButton);
    connect(m_prevButton, &QToolButton::clicked, this, &NoteViewScreen::previousMatch);
    connect(m_nextButton, &QToolButton::clicked, this, &NoteViewScreen::nextMatch);
    connect(m_closeButton, &QToolButton::clicked, this, &NoteViewScreen::toggleSearch);
    connect(m_searchField, &QLineEdit::returnPressed, this, &NoteViewScreen::nextMatch);
    m_searchBar->setVisible(false);
    m_root->addWidget(m_searchBar);

    // Each edit restarts the single-shot timer, so the search runs once, 200 ms after the last
    // keystroke, and not over a long note for every letter.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(200);
    connect(m_searchTimer, &QTimer::timeout, this, &NoteViewScreen::runSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { m_searchTimer->start(); });

    // Body: the banner, the annotation card, the lines.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(8);
    m_banner = new ProvenanceBanner(m_item, body);
    column->addWidget(m_banner);
    m_cardHost = new QWidget(body);
    auto* cardLayout = new QVBoxLayout(m_cardHost);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_cardHost);
    m_view = new NoteLineView(body);
    m_view->setObjectName(QStringLiteral("not-satirlari"));
    TextScale::setFont(m_view, TextScale::kBodySize);
    // The callback captures this and reads m_searchField through appendPiece, which is why the
    // search bar is built before the line view.
    m_view->setLines(m_visible, [this](int line) { return spansForLine(line); });
    connect(m_view, &NoteLineView::anchorClicked, this, [this](const QString& href) { m_taps.tapAnchor(href); });
    column->addWidget(m_view, 1);
    m_root->addWidget(body, 1);

    // These three bring the finished widgets in line with the state; they use the card host, the
    // counter and the buttons, so they stay behind the code that creates them.
    showAnnotation();
    updateSearchButton();
    updateCounter();

    if (m_initialSearch) {
        const QString query = m_initialSearch->trimmed();
        if (!query.isEmpty()) {
            // Opens the bar, which is still hidden here. Setting the text then starts the timer,
            // so the first search runs from the event loop after construction. A query of blanks
            // leaves the bar closed.
            toggleSearch();
            m_searchField->setText(query);
        }
    }
}

NoteViewScreen::~NoteViewScreen() { m_taps.clear(); }

QString NoteViewScreen::deepLinkRef() const { return NavRef::item(m_item.id); }

QPlainTextEdit* NoteViewScreen::textView() const { return m_view; }

// Derives everything the view needs from m_text. The link offsets refer to the parsed text, not to
// the raw one, so the lines are split from the same parsed text.
void NoteViewScreen::rebuildViewIndex()
{
    ParsedNoteLinks parsed = parseNoteLinks(m_text);
    m_visible = std::move(parsed.text);
    m_lines = m_visible.split(QLatin1Char('\n'));
    m_lineStarts.clear();
    m_lineStarts.reserve(std::size_t(m_lines.size()));
    int start = 0;
    for (const QString& line : std::as_const(m_lines)) {
        m_lineStarts.push_back(start);
        // The extra 1 stands for the newline that split removed: "ab\ncde" gives the starts 0 and
        // 3. An empty text still yields one empty line, so m_lineStarts has at least one entry.
        start += int(line.size()) + 1;
    }
    m_linksByLine.clear();
    // One pass over links and lines together. j does not move back, so the links must come in
    // ascending order of their start.
    std::size_t j = 0;
    for (const NoteLink& link : parsed.links) {
        // A link that begins exactly at a line start belongs to that line. With the starts 0 and
        // 3, a link at 4 to 6 moves j to 1 and is stored there as 1 to 3.
        while (j + 1 < m_lineStarts.size() && m_lineStarts[j + 1] <= link.start)
            ++j;
        NoteLink local = link;
        local.start -= m_lineStarts[j];
        local.end -= m_lineStarts[j];
        m_linksByLine[int(j)].push_back(local);
    }
    // The lowered text, the outline, the resolved links and the taps all depend on the old text,
    // so they are dropped together. Whether an outline exists is settled now, because the
    // constructor asks for it; building it is left to outline().
    m_lowered.reset();
    m_hasOutline = hasNoteOutline(m_lines);
    m_outline.reset();
    m_resolves.clear();
    m_taps.clear();
}

// Appends one piece of a line, cut into spans where search matches begin and end. offset is the
// position of the piece in m_visible, the same scale as m_matches. The matches must be ascending
// and share the length m_queryLength, as runSearch leaves them.
void NoteViewScreen::appendPiece(std::vector<NoteSpan>& out, const QString& piece, int offset, QTextCharFormat format,
                                 bool bold) const
{
    if (bold)
        format.setFontWeight(700);
    if (piece.isEmpty())
        return;
    const int length = int(piece.size());
    int done = 0; // characters of the piece already emitted
    // An emptied field switches the marks off here even while the timer has yet to clear
    // m_matches.
    if (!m_searchField->text().isEmpty() && !m_matches.empty() && m_queryLength > 0) {
        const int q = m_queryLength;
        // The first match whose end lies behind the piece's start.
        auto it = std::upper_bound(m_matches.begin(), m_matches.end(), offset - q);
        for (; it != m_matches.end() && *it < offset + length; ++it) {
            // Clips the match to this piece, since a match can run across two. In "Madde 12 Amaç"
            // at offset 0, a match at 6 of length 4 marks 6 to 8 in the bold head "Madde 12", and
            // 0 to 2 in the rest, which starts at offset 8.
            const int from = std::max(*it, offset) - offset;
            const int to = std::min(*it + q, offset + length) - offset;
            if (to <= from)
                continue;
            if (from > done)
                out.push_back({piece.mid(done, from - done), format});
            // The copy keeps the weight of the piece. The text is set to black because the two
            // mark colours are fixed and do not follow the theme.
            QTextCharFormat mark = format;
            mark.setForeground(Qt::black);
            // The colour goes by the index of the match, so both halves of a match split over two
            // pieces look the same.
            mark.setBackground(int(it - m_matches.begin()) == m_current ? kMarkOrange : kMarkYellow);
            out.push_back({piece.mid(from, to - from), mark});
            done = to;
        }
    }
    // The tail behind the last match, or the whole piece when nothing in it matched.
    if (done < length)
        out.push_back({piece.mid(done), format});
}

std::vector<NoteSpan> NoteViewScreen::spansForLine(int i) const
{
    std::vector<NoteSpan> out;
    // An index outside the lines gives no spans instead of an access beyond the list.
    if (i < 0 || i >= m_lines.size())
        return out;
    const QString& line = m_lines.at(i);
    const int s = m_lineStarts[std::size_t(i)];
    const QTextCharFormat body;
    // The subheading test comes first and colours the whole line; otherwise an article head is
    // bold up to the end of its number, and any other line is one plain piece.
    if (noteSubheading(line)) {
        QTextCharFormat accent;
        accent.setForeground(AppTheme::current().scheme.primary);
        appendPiece(out, line, s, accent, true);
    } else if (const QRegularExpressionMatch m = headerRegex().match(line); m.hasMatch()) {
        const int head = int(m.capturedLength(1));
        appendPiece(out, line.left(head), s, body, true);
        // The rest of the line starts head characters later in the text as well; without that
        // shift its search marks would land in the wrong place.
        appendPiece(out, line.mid(head), s + head, body, false);
    } else {
        appendPiece(out, line, s, body, false);
    }
    const auto links = m_linksByLine.find(i);
    if (links == m_linksByLine.end())
        return out;
    // Links are laid over the finished spans, so they go on top of the bold, accent and search
    // formats. Their offsets are relative to the line, as rebuildViewIndex stored them.
    return applyNoteLinks(
        out, links->second,
        [this](const NoteLink& link) {
            // Lines are formatted again at each search step, so the answer for a ref is kept. It
            // holds until the index is rebuilt: a target that appears while the note is open is
            // not looked up again.
            auto found = m_resolves.constFind(link.ref);
            if (found == m_resolves.constEnd())
                found = m_resolves.insert(link.ref, noteLinkExists(link.ref));
            return *found;
        },
        noteLinkColoursOfTheme(),
        [this, i](const NoteLink& link) {
            return m_taps.of(QString::number(i) + QLatin1Char(':') + QString::number(link.start), link.ref);
        });
}

const std::vector<NoteOutlineEntry>& NoteViewScreen::outline() const
{
    // A note without an outline stores an empty list, so later calls return at once. The reference
    // is valid until the index is rebuilt.
    if (!m_outline)
        m_outline = m_hasOutline ? buildNoteOutline(m_lines) : std::vector<NoteOutlineEntry>{};
    return *m_outline;
}

// In-note search.

int NoteViewScreen::lineOfMatch(int match) const
{
    if (match < 0 || match >= int(m_matches.size()))
        return -1;
    const int offset = m_matches[std::size_t(match)];
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return int(it - m_lineStarts.begin()) - 1;
}

void NoteViewScreen::runSearch()
{
    // The old result is dropped before the field is read, so an empty field ends with no matches,
    // no current match and no marks.
    m_matches.clear();
    m_current = -1;
    m_queryLength = 0;
    const QString text = m_searchField->text();
    if (!text.isEmpty()) {
        const QString q = searchLower(text);
        m_queryLength = int(q.size());
        // Lowering a long note is done once and kept for later searches. Offsets found in the
        // lowered text are used on m_visible as they are, so searchLower has to keep every
        // character at its position.
        if (!m_lowered)
            m_lowered = searchLower(m_visible);
        const QString& lowered = *m_lowered;
        // Steps by the length of the query, so matches do not overlap: "aa" in "aaaa" is found at
        // 0 and 2. The check for an empty q matters because it would match everywhere without
        // moving on, and the loop would not end.
        for (qsizetype at = lowered.indexOf(q); at >= 0 && !q.isEmpty(); at = lowered.indexOf(q, at + q.size()))
            m_matches.push_back(int(at));
        if (!m_matches.empty()) {
            m_current = 0;
            m_view->jumpToLine(lineOfMatch(0), 0.3);
        }
    }
    // Also needed when nothing was found, to take away the marks of the search before.
    m_view->invalidateFormats();
    updateCounter();
}

void NoteViewScreen::nextMatch()
{
    if (m_matches.empty())
        return;
    // Wraps from the last match to the first: with 3 matches, 2 becomes 0.
    m_current = (m_current + 1) % int(m_matches.size());
    m_view->invalidateFormats();
    m_view->scrollToLine(lineOfMatch(m_current), 0.3);
    updateCounter();
}

void NoteViewScreen::previousMatch()
{
    if (m_matches.empty())
        return;
    const int n = int(m_matches.size());
    // Adding n first keeps the remainder from going negative: with 3 matches, 0 becomes (0 - 1 +
    // 3) % 3 = 2, where -1 % 3 would be -1.
    m_current = (m_current - 1 + n) % n;
    m_view->invalidateFormats();
    m_view->scrollToLine(lineOfMatch(m_current), 0.3);
    updateCounter();
}

void NoteViewScreen::toggleSearch()
{
    // isVisibleTo tells whether the bar itself was hidden, whatever the state of its parents.
    // isVisible would be false as long as the screen is not shown, as when the constructor calls
    // this.
    const bool open = !m_searchBar->isVisibleTo(this);
    m_searchBar->setVisible(open);
    if (open) {
        // The focus is set on the next turn of the event loop, after the bar has been made
        // visible. The pointer guards against a field that is gone by then.
        QPointer<QLineEdit> field = m_searchField;
        QTimer::singleShot(0, this, [field] {
            if (field)
                field->setFocus(Qt::OtherFocusReason);
        });
    } else {
        // Clearing the text starts the timer again through textChanged, and runSearch then removes
        // the matches and their marks.
        m_searchField->clear();
    }
    updateSearchButton();
}

void NoteViewScreen::updateCounter()
{
    QString text;
    // Blank without a query, "0/0" for a query without matches, else the position counted from 1:
    // m_current 0 of 5 matches shows "1/5".
    if (!m_searchField->text().isEmpty() || m_queryLength > 0)
        text = m_matches.empty()
                   ? QStringLiteral("0/0")
                   : QString::number(m_current + 1) + QLatin1Char('/') + QString::number(m_matches.size());
    m_counter->setText(text);
    m_prevButton->setEnabled(!m_matches.empty());
    m_nextButton->setEnabled(!m_matches.empty());
}

void NoteViewScreen::updateSearchButton()
{
    const bool open = m_searchBar->isVisibleTo(this);
    const QString tip = open ? QStringLiteral("Aramayı kapat") : QStringLiteral("Metinde ara");
    m_searchButton->setText(MaterialIcons::resolve(open ? QStringLiteral("search_off") : QStringLiteral("search")));
    m_searchButton->setToolTip(tip);
    m_searchButton->setAccessibleName(tip);
}

// Table of contents and annotation.

QCoro::Task<> NoteViewScreen::showOutline()
{
    // A copy, because outline() returns a reference into the screen, which may not outlive the
    // wait for the sheet.
    const std::vector<NoteOutlineEntry> entries = outline();
    if (entries.empty())
        co_return;
    QPointer<NoteViewScreen> self(this);
    const std::optional<int> line = co_await showNoteOutlineSheet(this, entries);
    // The screen is checked before the result is used; without a chosen line the view stays where
    // it is.
    if (!self || !line)
        co_return;
    self->m_view->jumpToLine(*line, 0.1);
}

void NoteViewScreen::showAnnotation()
{
    // The card is rebuilt from m_annotation each time and not updated in place. Without one the
    // host is hidden, so the column leaves no gap for it.
    delete m_card;
    m_card = nullptr;
    if (m_annotationsAvailable && m_annotation) {
        m_card = new AnnotationCard(
            *m_annotation, [this] { startDetached(editAnnotation(), QStringLiteral("NoteViewScreen.annotation")); },
            m_cardHost);
        m_cardHost->layout()->addWidget(m_card);
    }
    m_cardHost->setVisible(m_card != nullptr);
    // The button exists only when the annotation store was available at construction. An empty
    // style sheet takes the amber colour off again after a removal.
    if (m_annotationButton) {
        const bool has = m_annotation.has_value();
        const QString tip = has ? QStringLiteral("Şerhimi düzenle") : QStringLiteral("Şerh ekle");
        m_annotationButton->setText(
            MaterialIcons::resolve(has ? QStringLiteral("sticky_note_2") : QStringLiteral("edit_note")));
        m_annotationButton->setToolTip(tip);
        m_annotationButton->setAccessibleName(tip);
        m_annotationButton->setStyleSheet(has ? QStringLiteral("color: %1;").arg(kAnnotationAmber.name()) : QString());
    }
}

QCoro::Task<> NoteViewScreen::editAnnotation()
{
    QPointer<NoteViewScreen> self(this);
    const AnnotationEditResult result = co_await showAnnotationEditor(this, m_item.id, m_item.title, m_annotation);
    if (!self)
        co_return;
    switch (result.kind) {
    case AnnotationEditResult::Kind::saved:
        self->m_annotation = result.annotation;
        break;
    case AnnotationEditResult::Kind::removed:
        self->m_annotation.reset();
        break;
    case AnnotationEditResult::Kind::cancelled:
        // Leaves before showAnnotation, so the card on screen is kept as it is.
        co_return;
    }
    self->showAnnotation();
}

// The "Diğer" menu.

QMenu* NoteViewScreen::buildMoreMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("not-diger-menusu"));
    // value is the action's data and what runMenuValue compares, so a new entry needs a branch
    // there too. key serves as the object name where it differs: the link entry runs "baglanti"
    // but is named "baglanti-kopyala".
    const auto add = [&](const QString& text, const QString& value, const QString& key = {}) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        action->setObjectName(key.isEmpty() ? value : key);
        connect(action, &QAction::triggered, this, [this, value] { runMenuValue(value); });
    };
    add(QStringLiteral("Bağlantıyı kopyala"), QStringLiteral("baglanti"), QStringLiteral("baglanti-kopyala"));
    add(QStringLiteral("Metni kopyala"), QStringLiteral("kopyala"));
    add(QStringLiteral("PDF olarak yazdır"), QStringLiteral("yazdir"));
    add(QStringLiteral("PDF paylaş"), QStringLiteral("paylas"));
    // The entry appears only when at least one version is stored. A failed read is recorded and
    // counts as none, so the rest of the menu still opens.
    bool versions = false;
    try {
        const std::shared_ptr<Box> box = NoteVersions::openBox();
        versions = box && NoteVersions::count(box, m_item.id) > 0;
    } catch (const std::exception& e) {
        recordFailure(QString::fromUtf8(e.what()), QStringLiteral("NoteViewScreen.versions"));
    }
    if (versions)
        add(QStringLiteral("Değişiklikler"), QStringLiteral("surumler"), QStringLiteral("note-versions"));
    add(QStringLiteral("Geri bildirim gönder"), QStringLiteral("geribildirim"));
    return menu;
}

// Maps the value of a menu entry to its action; a value that matches no branch does nothing.
void NoteViewScreen::runMenuValue(const QString& value)
{
    if (value == QLatin1String("baglanti")) {
        copyLink();
    } else if (value == QLatin1String("kopyala")) {
        copyText();
    } else if (value == QLatin1String("yazdir")) {
        startDetached(printAsPdf(), QStringLiteral("NoteViewScreen.print"));
    } else if (value == QLatin1String("paylas")) {
        startDetached(sharePdf(), QStringLiteral("NoteViewScreen.share"));
    } else if (value == QLatin1String("surumler")) {
        // The versions screen reads the stored versions in its constructor, so a failure there is
        // caught here. It is created only once a shell is found to push it on.
        try {
            if (AppShell* shell = AppShell::of(this))
                startDetached(shell->push(new NoteVersionsScreen(m_item)), QStringLiteral("NoteViewScreen.versions"));
        } catch (const std::exception& e) {
            recordFailure(QString::fromUtf8(e.what()), QStringLiteral("NoteViewScreen.versions"));
        }
    } else if (value == QLatin1String("geribildirim")) {
        startDetached(showSendFeedbackDialog(this, m_item.title), QStringLiteral("NoteViewScreen.feedback"));
    }
}

void NoteViewScreen::copyLink()
{
    try {
        // copyShareLink returns the text of the notice, which is shown as it stands.
        notify(copyShareLink(deepLinkRef()), ShareLinkButton::kNoticeMs);
    } catch (const std::exception& e) {
        recordFailure(QString::fromUtf8(e.what()), QStringLiteral("NoteViewScreen.link"));
    }
}

void NoteViewScreen::copyText()
{
    try {
        // Copies the title, a blank line and the text without link markup. The notice follows only
        // when the clipboard call did not throw.
        QGuiApplication::clipboard()->setText(m_item.title + QStringLiteral("\n\n") + stripNoteLinks(m_text));
        notify(QStringLiteral("Not metni kopyalandı"), SnackBarHost::kDefaultDurationMs);
    } catch (const std::exception& e) {
        recordFailure(QString::fromUtf8(e.what()), QStringLiteral("NoteViewScreen.copy"));
    }
}

bool NoteViewScreen::isDilekceSablonu() const
{
    // Decides by the titles of the menu nodes above the note and the note's own title. Any error
    // counts as no, and pdfBytes then builds the ordinary note PDF.
    try {
        QStringList titles;
        for (const MenuNode& node : menuAncestors(m_item.menuNodeId, MenuRepository::byId()))
            titles << node.title;
        return isDilekceTemplate(titles, m_item.title);
    } catch (...) {
        return false;
    }
}

QCoro::Task<QByteArray> NoteViewScreen::pdfBytes()
{
    // Copied into the coroutine before it can suspend, so no member is read after the wait, when
    // the screen may be gone.
    const QString text = m_text;
    const QString title = m_item.title;
    if (isDilekceSablonu()) {
        QByteArray form = co_await buildDilekcePdfFromAssets(text, title);
        co_return form;
    }
    co_return buildNotePdf(text, title);
}

QCoro::Task<> NoteViewScreen::printAsPdf()
{
    QPointer<NoteViewScreen> self(this);
    auto printing = printNotePdfFlow(
        this, [self] { return self->pdfBytes(); }, m_item.title + QStringLiteral(".pdf"));
    const QString error = co_await std::move(printing);
    // An empty string means there is nothing to report. Otherwise the error is recorded first and
    // then shown in a dialog.
    if (error.isEmpty() || !self)
        co_return;
    self->recordFailure(error, QStringLiteral("NoteViewScreen.print"));
    co_await showNotePdfError(self, error);
}

QCoro::Task<> NoteViewScreen::sharePdf()
{
    QPointer<NoteViewScreen> self(this);
    auto sharing = shareNotePdfFlow(
        this, [self] { return self->pdfBytes(); }, m_item.title);
    const NotePdfShareOutcome outcome = co_await std::move(sharing);
    if (!self)
        co_return;
    // A saved path and an error are handled one after the other, so an outcome that carries both
    // gives both notices, and one with neither stays silent.
    if (outcome.savedPath)
        self->notify(QStringLiteral("Kaydedildi: ") + *outcome.savedPath, SnackBarHost::kDefaultDurationMs);
    if (outcome.error.isEmpty())
        co_return;
    self->recordFailure(outcome.error, QStringLiteral("NoteViewScreen.share"));
    self->notify(QStringLiteral("Paylaşılamadı: ") + outcome.error, SnackBarHost::kDefaultDurationMs);
}

// Helpers.

void NoteViewScreen::notify(const QString& text, int ms)
{
    // Without a host around the screen the message is dropped; the action it reports has already
    // been done.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(text, ms);
    }
}

// where names the operation, such as "NoteViewScreen.copy". This only records the error;
// printAsPdf and sharePdf tell the user separately.
void NoteViewScreen::recordFailure(const QString& message, const QString& where)
{
    UsageService::instance().recordError(message, std::nullopt, where);
}

} // namespace rudo
