/*
 * Shows a note as a scrolling column of segments, each a field or a table, under an app bar whose
 * buttons copy, print and share the text. The constructor parses the note once; rebuildList() then
 * makes one empty frame per segment, and fill() builds a frame's content when it nears the
 * viewport. With search words, the list scrolls to the first matching segment, retrying through
 * jumpToInitial() until the layout is tall enough. Frames, segments and filled flags share one
 * index and must change together. The PDF and document actions are coroutines that check the
 * screen still exists after each wait.
 */
#include "notes/ui/lab_param_view_screen.h"

#include "central/ui/feedback_dialog.h"
#include "central/ui/legal_case_brief.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/background_tasks.h"
#include "core/document_launcher.h"
#include "core/mask_home_dir.h"
#include "datapacks/ui/document_download.h"
#include "datapacks/ui/provenance_banner.h"
#include "notes/auto_format_text.h"
#include "notes/note_search.h"
#include "notes/ui/favorite_button.h"
#include "notes/ui/note_image.h"
#include "notes/ui/note_link_opener.h"
#include "notes/ui/note_pdf_print.h"
#include "notes/ui/note_table_view.h"
#include "notes/ui/search_highlight.h"
#include "pdf/pdf_export.h"
#include "reference/document_store.h"
#include "system/nav_history.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

const QColor kLeadAmber(0xFF, 0x8F, 0x00);
// Compared with QString::size(), so it counts UTF-16 units, not lines: a value of exactly 900
// stays open, one of 901 is folded.
constexpr int kCollapseOver = 900;
constexpr double kLineHeight = 1.35;

std::vector<NoteSpan> toNoteSpans(const std::vector<HighlightSpan>& spans)
{
    std::vector<NoteSpan> out;
    out.reserve(spans.size());
    for (const HighlightSpan& s : spans)
        out.push_back({s.text, s.format});
    return out;
}

// Tells whether a segment holds a search word, using the same highlightRanges() test whatever the
// segment's kind. A segment with neither a field nor a table never matches.
bool segmentMatches(const FieldSegment& segment, const QStringList& words)
{
    // The newline keeps the end of the name and the start of the value apart, so the two cannot
    // run together into a word that neither contains.
    if (segment.field)
        return !highlightRanges(segment.field->name + QLatin1Char('\n') + segment.field->value, words).empty();
    // A table is tested row by row with its cells joined by a space, and the search stops at the
    // first row that matches.
    if (segment.table)
        for (const QStringList& row : segment.table->rows)
            if (!highlightRanges(row.join(QLatin1Char(' ')), words).empty())
                return true;
    return false;
}

// The segment's frame: its background, the 4 px primary bar at the left of
// its content, and the content once it is built.
class SegmentFrame : public QWidget {
public:
    SegmentFrame(int index, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("segment-%1").arg(index));
        const ColorScheme& s = AppTheme::current().scheme;
        // A theme may leave the low container colour unset; an invalid colour falls back to the
        // surface, and the odd and even frames then look alike.
        const QColor low = s.surfaceContainerLow.isValid() ? s.surfaceContainerLow : s.surface;
        // The palette's window colour is painted only with auto-fill on. FadeClip also looks for
        // this flag when it searches its ancestors for the colour to fade into.
        setAutoFillBackground(true);
        QPalette p = palette();
        // Segments 0, 2, 4 take the surface colour and 1, 3, 5 the low one, so neighbours stay
        // distinguishable without a divider.
        p.setColor(QPalette::Window, index % 2 == 1 ? low : s.surface);
        setPalette(p);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto* bar = new QWidget(this);
        bar->setFixedWidth(4);
        bar->setAutoFillBackground(true);
        QPalette bp = bar->palette();
        bp.setColor(QPalette::Window, s.primary);
        bar->setPalette(bp);
        row->addWidget(bar);
        m_content = new QVBoxLayout;
        m_content->setSpacing(8);
        row->addLayout(m_content, 1);
        setMinimumHeight(56); // a first guess until the content is built
    }
    QVBoxLayout* content() const { return m_content; }

private:
    QVBoxLayout* m_content;
};

} // namespace

// The value clipped to the top 150 px and faded out from 72 % of the height
// by an overlay in the frame's background colour.
class FadeClip : public QWidget {
public:
    // The child is taken over from whatever parent it had, so it is clipped to this widget and
    // deleted with it. No layout is used: relayout() places both the child and the fade by hand.
    FadeClip(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child), m_fade(new QWidget(this))
    {
        child->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The fade lies over the text, so without this it would swallow clicks meant for links
        // beneath it.
        m_fade->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The overlay is a plain QWidget; its painting is done in eventFilter() below instead of
        // in a subclass.
        m_fade->installEventFilter(this);
    }
    void setCollapsed(bool collapsed)
    {
        m_collapsed = collapsed;
        updateGeometry();
        relayout();
    }
    // With no layout inside, the widget has to report its width-dependent height itself, or the
    // parent column could not size it for wrapped text.
    bool hasHeightForWidth() const override { return true; }
    // Collapsing only ever lowers the height: with a limit of 150, a child of 400 px gives 150 and
    // one of 90 px stays 90.
    int heightForWidth(int width) const override
    {
        const int h = childHeight(width);
        return m_collapsed ? std::min(h, CollapsibleValue::kCollapsedHeight) : h;
    }
    QSize sizeHint() const override
    {
        // Before the first layout the width may be tiny, and text wrapped to it would ask for a
        // huge height; 300 px is the floor for the estimate.
        const int w = std::max(width(), 300);
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_fade && event->type() == QEvent::Paint) {
            QPainter p(m_fade);
            QColor bg = Qt::white;
            // The nearest ancestor that fills its background decides the colour, since the frames
            // alternate between two. White is used only when no ancestor fills.
            for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
                if (w->autoFillBackground()) {
                    bg = w->palette().color(QPalette::Window);
                    break;
                }
            }
            // The transparent end keeps the background's own red, green and blue. Fading from
            // plain transparent, which is black with no alpha, would leave a grey band.
            QColor clear = bg;
            clear.setAlpha(0);
            QLinearGradient g(0, 0, 0, m_fade->height());
            // On a 150 px clip the text is untouched down to 108 px and fully covered at the
            // bottom edge.
            g.setColorAt(0.72, clear);
            g.setColorAt(1.0, bg);
            p.fillRect(m_fade->rect(), g);
            // Returning true ends the paint event here, so the overlay's own handler does not run
            // after it.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    int childHeight(int width) const
    {
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    }
    void relayout()
    {
        // The child keeps its full height even when collapsed. This widget is then shorter than
        // the child, and Qt clips the part that sticks out.
        m_child->setGeometry(0, 0, width(), childHeight(width()));
        // A child that fits the limit exactly, or is shorter, has nothing hidden and gets no fade.
        const bool fading = m_collapsed && childHeight(width()) > CollapsibleValue::kCollapsedHeight;
        m_fade->setGeometry(rect());
        m_fade->setVisible(fading);
        // Siblings paint in stacking order, so the fade must be on top of the child to cover it.
        m_fade->raise();
    }
    QWidget* m_child;
    QWidget* m_fade;
    bool m_collapsed = true;
};

CollapsibleValue::CollapsibleValue(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("collapsibleValue"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_clip = new FadeClip(child, this);
    column->addWidget(m_clip);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("tamamini-goster"));
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_button, 14, QFont::Medium);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    connect(m_button, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    // Sets the first label, icon and clip state, so it has to come after both the clip and the
    // button exist.
    setExpanded(false);
}

// Applies the state even when it is unchanged, which the constructor relies on. The button names
// the action a tap will take, not the current state.
void CollapsibleValue::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_clip->setCollapsed(!expanded);
    const QColor c = AppTheme::current().scheme.primary;
    m_button->setText(expanded ? QStringLiteral("Kısalt") : QStringLiteral("Tamamını göster"));
    m_button->setIcon(MaterialIcons::icon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), c));
    QPalette p = m_button->palette();
    p.setColor(QPalette::ButtonText, c);
    m_button->setPalette(p);
    updateGeometry();
}

// The initialisers depend on each other: m_text reads m_item after the move into it, so m_item
// must be declared before m_text in the class. The tap callback captures this and opens the tapped
// reference as a detached task.
LabParamViewScreen::LabParamViewScreen(ContentItem item, QStringList highlight, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_highlight(std::move(highlight)),
      m_text(m_item.noteText.value_or(QString())), m_taps([this](const QString& ref) {
          startDetached(openNoteLink(this, ref), QStringLiteral("LabParamViewScreen.link"));
      })
{
    setObjectName(QStringLiteral("labParamViewScreen"));
    m_fields = parseFieldNote(m_text);
    // Decided once from the parsed fields. It controls whether the switch button exists and
    // whether setTableView() has any effect.
    m_hasTables = fieldsHaveTables(m_fields);

    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // App bar.
    m_appBar = new AppBar(m_item.title, this);
    auto* star = new FavoriteButton(NavRef::item(m_item.id), m_appBar);
    star->setFixedWidth(44);
    m_appBar->addAction(star);
    if (m_hasTables) {
        m_switch = appBarGlyphButton(QStringLiteral("view_list"), QStringLiteral("Liste görünümü"),
                                     QStringLiteral("gorunum-degistir"), m_appBar);
        connect(m_switch, &QToolButton::clicked, this, [this] { setTableView(!m_tableView); });
        m_appBar->addAction(m_switch);
    }
    QToolButton* copy = appBarGlyphButton(QStringLiteral("content_copy"), QStringLiteral("Metni kopyala"),
                                          QStringLiteral("metni-kopyala"), m_appBar);
    connect(copy, &QToolButton::clicked, this, &LabParamViewScreen::copyText);
    m_appBar->addAction(copy);
    QToolButton* print = appBarGlyphButton(QStringLiteral("print"), QStringLiteral("PDF olarak yazdır"),
                                           QStringLiteral("pdf-yazdir"), m_appBar);
    connect(print, &QToolButton::clicked, this,
            [this] { startDetached(printAsPdf(), QStringLiteral("LabParamViewScreen.print")); });
    m_appBar->addAction(print);
    QToolButton* share = appBarGlyphButton(QStringLiteral("share"), QStringLiteral("PDF paylaş"),
                                           QStringLiteral("pdf-paylas"), m_appBar);
    connect(share, &QToolButton::clicked, this,
            [this] { startDetached(sharePdf(), QStringLiteral("LabParamViewScreen.share")); });
    m_appBar->addAction(share);
    QToolButton* feedback = appBarGlyphButton(QStringLiteral("forum"), QStringLiteral("Geri Bildirim Gönder"),
                                              QStringLiteral("geri-bildirim"), m_appBar);
    connect(feedback, &QToolButton::clicked, this, [this] {
        startDetached(showSendFeedbackDialog(this, m_item.title), QStringLiteral("LabParamViewScreen.feedback"));
    });
    m_appBar->addAction(feedback);
    root->addWidget(m_appBar);

    // Body.
    root->addWidget(new ProvenanceBanner(m_item, this));
    // The attachment bar appears only for a non-empty file id; a missing or empty file name is
    // replaced by a general label, so the bar always has a title.
    if (m_item.fileId && !m_item.fileId->isEmpty()) {
        m_documentBar = new QWidget(this);
        m_documentBar->setObjectName(QStringLiteral("ekli-belge"));
        m_documentBar->setAutoFillBackground(true);
        QPalette p = m_documentBar->palette();
        // The theme has no secondary container: its high surface container stands in.
        p.setColor(QPalette::Window, s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.primaryContainer);
        m_documentBar->setPalette(p);
        auto* row = new QHBoxLayout(m_documentBar);
        row->setContentsMargins(16, 8, 12, 8);
        row->setSpacing(12);
        auto* icon = new QLabel(m_documentBar);
        icon->setPixmap(MaterialIcons::icon(QStringLiteral("attach_file"), s.onSurface).pixmap(24, 24));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        const QString name = m_item.fileName && !m_item.fileName->isEmpty() ? *m_item.fileName
                                                                            : QStringLiteral("Ekli belge");
        auto* title = new QLabel(name, m_documentBar);
        title->setObjectName(QStringLiteral("ekli-belge-adi"));
        // File names come with the note, so they are shown literally; a QLabel left to detect the
        // format could read one containing tags as rich text.
        title->setTextFormat(Qt::PlainText);
        TextScale::setFont(title, 14, QFont::Bold);
        texts->addWidget(title);
        auto* subtitle = new QLabel(QStringLiteral("Karar belgesi"), m_documentBar);
        TextScale::setFont(subtitle, 12.5);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* open = new QPushButton(QStringLiteral("Aç"), m_documentBar);
        open->setObjectName(QStringLiteral("ekli-belge-ac"));
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, this,
                [this] { startDetached(openDocument(), QStringLiteral("LabParamViewScreen.document")); });
        row->addWidget(open);
        root->addWidget(m_documentBar);
    }

    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("alan-listesi"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBody = new QWidget;
    m_listColumn = new QVBoxLayout(m_listBody);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(0);
    m_list->setWidget(m_listBody);
    // A case note shows its gist above its fields.
    if (const std::optional<LegalCase> legalCase = LegalCase::tryParse(m_text, m_item.title)) {
        auto* brief = new LegalCaseBrief(*legalCase, m_listBody);
        if (brief->isEmpty()) {
            delete brief;
        } else {
            m_brief = new QWidget(m_listBody);
            m_brief->setObjectName(QStringLiteral("dava-ozeti"));
            auto* holder = new QVBoxLayout(m_brief);
            holder->setContentsMargins(16, 12, 16, 4);
            brief->setParent(m_brief);
            holder->addWidget(brief);
        }
    }
    m_list->viewport()->installEventFilter(this);
    // Scrolling drives the lazy building: each new position fills the frames that have come within
    // reach.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillVisible(); });
    // Filling frames makes the content taller and so changes the range. A jump that fell short is
    // tried again here; once it has landed, range changes no longer move the user.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_pendingJump)
            jumpToInitial();
    });
    root->addWidget(m_list, 1);

    // Runs last because it uses the scroll area, its column and the optional brief set up above.
    rebuildList();
}

// paragraph() gives its views a pointer to m_taps. Those views are child widgets, deleted by the
// QWidget base after the members are gone, so they must not use m_taps while being destroyed.
LabParamViewScreen::~LabParamViewScreen() { m_taps.clear(); }

// Does nothing for a note without tables or when the mode is already set, so a repeated call keeps
// the scroll position and built frames.
void LabParamViewScreen::setTableView(bool on)
{
    if (!m_hasTables || on == m_tableView)
        return;
    m_tableView = on;
    if (m_switch) {
        // Icon and tip describe the view a tap leads to: in table view the button offers the list,
        // and the other way round.
        m_switch->setText(MaterialIcons::resolve(on ? QStringLiteral("view_list") : QStringLiteral("table_chart")));
        const QString tip = on ? QStringLiteral("Liste görünümü") : QStringLiteral("Tablo görünümü");
        m_switch->setToolTip(tip);
        m_switch->setAccessibleName(tip);
    }
    rebuildList();
}

// Starts the list over for the current view: clears the old frames, splits the fields into
// segments, finds the first match and plans the jump to it. Scroll position and built content are
// lost.
void LabParamViewScreen::rebuildList()
{
    // Only the view switch rebuilds, never an event inside a frame.
    for (QWidget* frame : m_frames)
        delete frame;
    m_frames.clear();
    // Deleting a layout item leaves its widget alone, so m_brief survives this loop and can be
    // added again below. The old stretch goes here too.
    while (m_listColumn->count() > 0)
        delete m_listColumn->takeAt(0);
    m_segments.clear();
    if (m_brief)
        m_listColumn->addWidget(m_brief);
    if (m_tableView && m_hasTables) {
        m_segments = segmentFields(m_fields);
    } else {
        for (const NoteField& f : m_fields)
            m_segments.push_back({f, std::nullopt});
    }
    // Zero means both "no match" and "match in the first segment"; either way the list simply
    // stays at the top.
    m_initial = 0;
    if (!m_highlight.isEmpty()) {
        for (std::size_t i = 0; i < m_segments.size(); ++i) {
            if (segmentMatches(m_segments[i], m_highlight)) {
                m_initial = static_cast<int>(i);
                break;
            }
        }
    }
    // All flags restart as false, one per segment, because the frames made below are empty.
    m_filled.assign(m_segments.size(), false);
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        auto* frame = new SegmentFrame(static_cast<int>(i), m_listBody);
        m_frames.push_back(frame);
        m_listColumn->addWidget(frame);
    }
    // The stretch takes up spare height in a short note, which would otherwise be spread over the
    // frames.
    m_listColumn->addStretch(1);
    // The segments up to the first match are built so its place is known.
    for (int i = 0; i <= m_initial && i < static_cast<int>(m_segments.size()); ++i)
        fill(i);
    // The jump waits for the event loop, when the new frames have been laid out. For a match at
    // index 4, segments 0 to 4 are already built and the jump is pending; for index 0 the timer
    // only fills what is visible.
    m_list->verticalScrollBar()->setValue(0);
    m_pendingJump = m_initial > 0;
    QTimer::singleShot(0, this, [this] { jumpToInitial(); });
}

QWidget* LabParamViewScreen::segmentFrame(int index) const
{
    return index >= 0 && index < static_cast<int>(m_frames.size()) ? m_frames[index] : nullptr;
}

// Builds the remaining frames regardless of the scroll position; those already built are skipped
// by fill().
void LabParamViewScreen::fillAll()
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        fill(static_cast<int>(i));
}

bool LabParamViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's new size reaches the content only after this event, so the work is deferred.
    // It resumes a pending jump and fills frames that a taller viewport uncovers.
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { jumpToInitial(); });
    return QWidget::eventFilter(watched, event);
}

// Does two jobs: it scrolls to the first match while a jump is pending, and in every case fills
// the visible frames afterwards.
void LabParamViewScreen::jumpToInitial()
{
    // Forces the layout now, since the y() read below would otherwise be stale after frames were
    // added or filled.
    m_listColumn->activate();
    if (m_pendingJump && m_initial < static_cast<int>(m_frames.size())) {
        QScrollBar* bar = m_list->verticalScrollBar();
        const int target = m_frames[m_initial]->y();
        bar->setValue(target);
        // Until the list is laid out at its final size the range may be short.
        if (bar->value() == target)
            m_pendingJump = false;
    }
    fillVisible();
}

// Fills the frames that touch the viewport or the 200 px below it. At scroll position 1000 with a
// 600 px viewport, that means frames starting at 1800 or above and ending at 1000 or below.
void LabParamViewScreen::fillVisible()
{
    const int top = m_list->verticalScrollBar()->value();
    const int bottom = top + m_list->viewport()->height() + 200;
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        QWidget* f = m_frames[i];
        // Frames are stacked in index order, so once one starts too low, all later ones do as
        // well.
        if (f->y() > bottom)
            break;
        if (f->y() + f->height() >= top)
            fill(static_cast<int>(i));
    }
}

// Builds a segment's content at most once per rebuild. An index out of range is ignored, so
// callers need not check it.
void LabParamViewScreen::fill(int index)
{
    if (index < 0 || index >= static_cast<int>(m_frames.size()) || m_filled[index])
        return;
    m_filled[index] = true;
    // The cast holds because rebuildList() puts nothing but SegmentFrame objects into m_frames.
    auto* frame = static_cast<SegmentFrame*>(m_frames[index]);
    // Drops the 56 px placeholder height, letting a short field shrink to its real size.
    frame->setMinimumHeight(0);
    const FieldSegment& segment = m_segments[index];
    if (segment.table)
        frame->content()->addWidget(new NoteTableView(*segment.table, frame));
    else if (segment.field)
        frame->content()->addWidget(buildField(*segment.field, frame));
}

// Stacks the field's name over its value, marking search words in both. The value is either split
// into text and table blocks or, in list view, passed on as plain lines.
QWidget* LabParamViewScreen::buildField(const NoteField& field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QTextCharFormat nameFormat;
    nameFormat.setFont(TextScale::font(18, QFont::Bold));
    nameFormat.setForeground(AppTheme::current().scheme.onSurface);
    // Names are drawn without a tap registry, so links work only in the value's paragraphs.
    auto* name = new NoteSpanText(toNoteSpans(highlightSpans(field.name, m_highlight, nameFormat)), nullptr, 1.2, box);
    name->setObjectName(QStringLiteral("alan-adi"));
    column->addWidget(name);

    auto* value = new QWidget(box);
    value->setObjectName(QStringLiteral("alan-degeri"));
    auto* valueColumn = new QVBoxLayout(value);
    valueColumn->setContentsMargins(0, 0, 0, 0);
    valueColumn->setSpacing(6);
    if (m_tableView && m_hasTables) {
        for (const ValueBlock& block : splitValueBlocks(field.value)) {
            if (block.table)
                valueColumn->addWidget(new NoteTableView(*block.table, value));
            else if (block.lines)
                addTextBlock(*block.lines, valueColumn, value);
        }
    } else {
        addTextBlock(field.value.split(QLatin1Char('\n')), valueColumn, value);
    }
    // Long values are folded only when there are no search words; otherwise a marked word could
    // lie hidden below the fold. CollapsibleValue takes the value widget over from box.
    if (m_highlight.isEmpty() && field.value.size() > kCollapseOver)
        column->addWidget(new CollapsibleValue(value, box));
    else
        column->addWidget(value);
    return box;
}

// Turns lines into paragraphs and images in their original order. Text lines gather in pending, so
// the paragraph formatter sees each run whole instead of line by line.
void LabParamViewScreen::addTextBlock(const QStringList& lines, QVBoxLayout* column, QWidget* parent)
{
    QStringList pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        for (const FormattedParagraph& p : autoFormatParagraphs(pending.join(QLatin1Char('\n'))))
            column->addWidget(paragraph(p.lead, p.text, parent));
        pending.clear();
    };
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = noteImageLinePattern().match(line.trimmed());
        if (m.hasMatch()) {
            // Text before the image must be added first. For two text lines, an image and one more
            // line, the column gets the first two lines' paragraphs, the image, then the last
            // line's.
            flush();
            std::optional<QString> caption;
            // A start of -1 means the caption group took no part in the match; a caption that is
            // present but empty is still passed on, as an empty string.
            if (m.capturedStart(2) >= 0)
                caption = m.captured(2).trimmed();
            column->addWidget(new NoteImage(m.captured(1).trimmed(), caption, parent));
        } else {
            pending << line;
        }
    }
    // Without this last call, text after the final image, or a value with no image at all, would
    // be lost.
    flush();
}

// Builds one text view from an optional bold lead and the body. Links are parsed from the body
// only, and highlighting runs on the text with its link markup already resolved.
QWidget* LabParamViewScreen::paragraph(const std::optional<QString>& lead, const QString& text, QWidget* parent)
{
    const ParsedNoteLinks parsed = parseNoteLinks(text);
    const ColorScheme& s = AppTheme::current().scheme;
    std::vector<NoteSpan> spans;
    if (lead) {
        QTextCharFormat leadFormat;
        leadFormat.setFont(TextScale::font(15, QFont::Bold));
        leadFormat.setForeground(kLeadAmber);
        spans = toNoteSpans(highlightSpans(*lead + QLatin1Char(' '), m_highlight, leadFormat));
    }
    QTextCharFormat body;
    body.setFont(TextScale::font(15));
    body.setForeground(s.onSurface);
    std::vector<NoteSpan> bodySpans = toNoteSpans(highlightSpans(parsed.text, m_highlight, body));
    if (!parsed.links.empty()) {
        // The tap key joins a hash of the raw paragraph with the link's start, as in "<hash>:12".
        // It depends on content alone, so a rebuilt paragraph asks for the same keys, and two
        // links in one paragraph get different ones.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
        bodySpans = applyNoteLinks(
            bodySpans, parsed.links, [](const NoteLink& l) { return noteLinkExists(l.ref); }, noteLinkColoursOfTheme(),
            [this, hash](const NoteLink& l) {
                return m_taps.of(hash + QLatin1Char(':') + QString::number(l.start), l.ref);
            });
    }
    // The lead's spans go first; its added trailing space separates it from the body on the same
    // line.
    spans.insert(spans.end(), bodySpans.begin(), bodySpans.end());
    auto* view = new NoteSpanText(spans, &m_taps, kLineHeight, parent);
    view->setObjectName(QStringLiteral("paragraf"));
    return view;
}

QString LabParamViewScreen::plainText() const { return m_item.title + QStringLiteral("\n\n") + plainNoteText(m_text); }

// Contains no wait, so the PDF is built in the calling thread before the task is handed back.
QCoro::Task<QByteArray> LabParamViewScreen::pdfBytes() const
{
    co_return buildNotePdf(plainNoteText(m_text), m_item.title);
}

void LabParamViewScreen::copyText()
{
    QGuiApplication::clipboard()->setText(plainText());
    notify(QStringLiteral("Not metni kopyalandı"), SnackBarHost::kDefaultDurationMs);
}

// The user may close the screen while the print flow runs, so the guarded pointer is checked
// before any member is touched. An empty error ends the flow without a message.
QCoro::Task<> LabParamViewScreen::printAsPdf()
{
    QPointer<LabParamViewScreen> self(this);
    auto printing = printNotePdfFlow(
        this, [self] { return self->pdfBytes(); }, m_item.title + QStringLiteral(".pdf"));
    const QString error = co_await std::move(printing);
    if (error.isEmpty() || !self)
        co_return;
    self->recordFailure(error, QStringLiteral("LabParamViewScreen.print"));
    self->notify(QStringLiteral("PDF oluşturulamadı: ") + error, SnackBarHost::kDefaultDurationMs);
}

QCoro::Task<> LabParamViewScreen::sharePdf()
{
    QPointer<LabParamViewScreen> self(this);
    auto sharing = shareNotePdfFlow(
        this, [self] { return self->pdfBytes(); }, m_item.title);
    const NotePdfShareOutcome outcome = co_await std::move(sharing);
    if (!self)
        co_return;
    // A saved path and an error are handled separately, so an outcome carrying both shows both
    // messages, the path first.
    if (outcome.savedPath)
        self->notify(QStringLiteral("Kaydedildi: ") + *outcome.savedPath, SnackBarHost::kDefaultDurationMs);
    if (outcome.error.isEmpty())
        co_return;
    self->recordFailure(outcome.error, QStringLiteral("LabParamViewScreen.share"));
    self->notify(QStringLiteral("Paylaşılamadı: ") + outcome.error, SnackBarHost::kDefaultDurationMs);
}

QCoro::Task<> LabParamViewScreen::openDocument()
{
    QPointer<LabParamViewScreen> self(this);
    // The id and name are copied before the first wait, because the item goes away with the
    // screen.
    const QString id = m_item.fileId.value_or(QString());
    const std::optional<QString> name = m_item.fileName;
    QString message;
    try {
        const bool ready = co_await ensureDocumentForOpen(this, id);
        // When the document is not ready, this method ends without a message of its own; when the
        // screen has gone, no file is written out.
        if (!ready || !self)
            co_return;
        const QString path = DocumentStore::materialize(id, AppPaths::tempDir(), name);
        // Only document types are opened; anything else is refused.
        if (const std::optional<QString> refused = DocumentLauncher::open(path))
            message = *refused;
    } catch (const StateError&) {
        message = QStringLiteral("Belge veritabanında bulunamadı.");
    } catch (...) {
        message = maskHomeDir(exceptionText(std::current_exception()));
        if (self)
            self->recordFailure(message, QStringLiteral("LabParamViewScreen.document"));
    }
    // Refusals and exceptions both end here, so at most one message is shown, and none once the
    // screen is gone.
    if (!message.isEmpty() && self)
        self->notify(message, SnackBarHost::kDefaultDurationMs);
}

// Without a snack bar host for this widget the text is dropped silently, so failures are also sent
// through recordFailure().
void LabParamViewScreen::notify(const QString& text, int ms)
{
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->showMessage(text, ms);
    }
}

void LabParamViewScreen::recordFailure(const QString& message, const QString& where)
{
    UsageService::instance().recordError(message, std::nullopt, where);
}

} // namespace rudo
