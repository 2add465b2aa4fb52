/*
 * Shows the patients of the unlocked section and leads to their detail page, the new patient form
 * and the print settings. reload() asks the repository for the follow types in use, rebuilds the
 * chips and calls showMatches(), which fetches the matches, fills the due card and hands the rows
 * to PatientListModel for PatientRowDelegate to paint. Typing in the search box enters at
 * showMatches() and leaves the chips alone. The key and the record cache are shared, static state
 * that both lockNow() and the destructor clear. A read that fails because of a lock is swallowed
 * and gives an empty screen.
 */
#include "patients/ui/patient_list_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "patients/patient_lock_repository.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "patients/session_lock_watcher.h"
#include "patients/ui/patient_activity.h"
#include "patients/ui/patient_detail_screen.h"
#include "patients/ui/patient_form_screen.h"
#include "patients/ui/section_progress.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/list_card_delegate.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWindow>

namespace rudo {

namespace {

// Raised in the constructor and lowered in the destructor. The gate reads it to tell a key in use
// from one left behind.
int s_live = 0;

// Paints a row as a card: badge on the left, an optional "Pasif" chip on the right, two lines of
// text between them. The last row is taller than its card, so sizeHint() and rowRect() have to use
// the same isLast() and kBottomRoom.
class PatientRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& scheme = AppTheme::current().scheme;
        // The spare room of the last row is cut off first; otherwise its card would be stretched
        // by 80 px.
        const QRect card = ListCardDelegate::cardRect(rowRect(option.rect, index));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        ListCardDelegate::paintCardBackground(painter, card, ListCardDelegate::cardFill(index.row()), option.state);
        const int d = 44;
        const QRect badge(card.left() + ListCardDelegate::kLeftPadding, card.center().y() - d / 2, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.primaryContainer);
        painter->drawEllipse(badge);
        QFont badgeFont = ListCardDelegate::subtitleFont();
        badgeFont.setPointSizeF(8.5 * TextScale::factor());
        badgeFont.setWeight(QFont::Black);
        painter->setFont(badgeFont);
        painter->setPen(scheme.onPrimaryContainer);
        painter->drawText(badge, Qt::AlignCenter, index.data(PatientListModel::Badge).toString());

        // The right edge of the text. The chip, when drawn, moves it left, so a long name is
        // elided before the chip instead of running under it.
        int right = card.right() - ListCardDelegate::kRightPadding;
        if (index.data(PatientListModel::Passive).toBool()) {
            const QFont chipFont = ListCardDelegate::subtitleFont();
            // 8 px of padding on both sides of the word.
            const int w = QFontMetrics(chipFont).horizontalAdvance(QStringLiteral("Pasif")) + 16;
            const QRect chip(right - w, card.center().y() - 12, w, 24);
            painter->setPen(scheme.outline);
            painter->setBrush(scheme.surfaceContainerHigh);
            painter->drawRoundedRect(chip, 8, 8);
            painter->setFont(chipFont);
            painter->setPen(scheme.onSurfaceVariant);
            painter->drawText(chip, Qt::AlignCenter, QStringLiteral("Pasif"));
            right = chip.left() - 8;
        }
        const int left = badge.right() + ListCardDelegate::kSpacing;
        const QFont title = ListCardDelegate::titleFont();
        const QFont sub = ListCardDelegate::subtitleFont();
        const int th = QFontMetrics(title).height();
        const int sh = QFontMetrics(sub).height();
        // Centres the two lines and their 2 px gap as one block: with heights 20 and 16 the block
        // is 38 high and starts 19 px above the card's centre.
        const int top = card.center().y() - (th + sh + 2) / 2;
        // The name is elided with the metrics of this bold font, the one that draws it; those of
        // the regular font would misjudge the width.
        QFont bold = title;
        bold.setWeight(QFont::Bold);
        painter->setFont(bold);
        painter->setPen(scheme.onSurface);
        painter->drawText(QRect(left, top, right - left, th), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, right - left));
        painter->setFont(sub);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(left, top + th + 2, right - left, sh), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(sub).elidedText(index.data(PatientListModel::Subtitle).toString(),
                                                       Qt::ElideRight, right - left));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The same for every row at a text scale: measured once, not per row.
        if (m_scale != TextScale::factor()) {
            // Held in mutable members because sizeHint() is const. A changed text scale makes the
            // next call measure again.
            m_height = QFontMetrics(ListCardDelegate::titleFont()).height()
                       + QFontMetrics(ListCardDelegate::subtitleFont()).height() + 2 * ListCardDelegate::kVPadding + 16;
            m_scale = TextScale::factor();
        }
        // At least 64 px, so the 44 px badge fits at small text scales. With that minimum the last
        // row comes to 64 + 80 = 144 px.
        return QSize(option.rect.width(), std::max(m_height, 64) + (isLast(index) ? kBottomRoom : 0));
    }

private:
    mutable int m_height = 0;
    // Starts at 0 so that the first call finds a different scale and measures.
    mutable double m_scale = 0;
    // Room under the last row, so that the add button never covers it.
    static constexpr int kBottomRoom = 80;
    // Which row is last depends on the row count. setMatches() resets the model, which makes the
    // view ask for the sizes again.
    static bool isLast(const QModelIndex& index) { return index.row() == index.model()->rowCount() - 1; }
    static QRect rowRect(const QRect& rect, const QModelIndex& index)
    {
        return isLast(index) ? rect.adjusted(0, 0, 0, -kBottomRoom) : rect;
    }
};

// p.nextFollowUp must be set, since it is read without a check. A follow-up dated yesterday is
// marked "(gecikti)", one dated today is not. trimmed() removes the stray space when one of the
// names is missing.
QString dueLine(const Patient& p, const QDate& today)
{
    QString line = p.code + QStringLiteral(" · ") + (p.firstName + QLatin1Char(' ') + p.lastName).trimmed()
                   + QStringLiteral(" — ") + formatDateShort(*p.nextFollowUp);
    if (p.nextFollowUp->date() < today)
        line += QStringLiteral(" (gecikti)");
    return line;
}

} // namespace

// "ABC123" has 6 characters and gives "C123"; "AB123" has 5 and stays whole.
QString patientBadgeText(const QString& code) { return code.size() > 5 ? code.right(4) : code; }

// The rows are positions in the list that comes with them, so both are replaced in one move. The
// reset tells the view to drop the indexes it holds for the old rows.
void PatientListModel::setMatches(PatientMatches matches)
{
    beginResetModel();
    m_matches = std::move(matches);
    endResetModel();
}

// Counts the matched rows, not the whole list, so while nothing matches patient() is not asked for
// a row. A valid parent has no children, as the model is flat.
int PatientListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_matches.rows.size());
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const
{
    // patient() indexes without checking, so the row is checked here first.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Patient& p = patient(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return p.fullName().isEmpty() ? QStringLiteral("(adsız)") : p.fullName();
    case Badge:
        return patientBadgeText(p.code);
    case Subtitle: {
        // Parts that are missing are left out before the join, so no separator is left dangling:
        // code and age alone give "P12 · 54 yaş".
        QStringList parts{p.code};
        if (const auto age = p.ageOn(TrClock::now().date()))
            parts << QStringLiteral("%1 yaş").arg(*age);
        if (!p.followTypeText().isEmpty())
            parts << p.followTypeText();
        if (p.nextFollowUp)
            parts << QStringLiteral("Sonraki takip: ") + formatDateShort(*p.nextFollowUp);
        return parts.join(QStringLiteral(" · "));
    }
    case Passive:
        return !p.active;
    case PatientId:
        return p.id;
    default:
        return {};
    }
}

// Builds the page from top to bottom, then arms the automatic lock, and reads the patients last
// because reload() touches the widgets made above it.
PatientListScreen::PatientListScreen(QWidget* parent) : QWidget(parent)
{
    ++s_live;
    setObjectName(QStringLiteral("patientList"));
    PatientActivity::watch(this);
    const ColorScheme& scheme = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Hasta Takip Asistanı"), this);
    QToolButton* lock = appBarGlyphButton(QStringLiteral("lock"), QStringLiteral("Kilitle"), QStringLiteral("lock"),
                                          bar);
    connect(lock, &QToolButton::clicked, this, &PatientListScreen::lockNow);
    bar->addAction(lock);
    QToolButton* more = appBarGlyphButton(QStringLiteral("more_vert"), QStringLiteral("Diğer"), QStringLiteral("more"),
                                          bar);
    connect(more, &QToolButton::clicked, this, &PatientListScreen::showMenu);
    bar->addAction(more);
    root->addWidget(bar);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("patient-search"));
    m_search->setPlaceholderText(QStringLiteral("Hasta ara (ad, soyad, Hasta ID, ilaç, takip türü)"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), scheme.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    TextScale::setFont(m_search, 15);
    // Goes to showMatches() and not reload(): the chips depend on the stored patients, not on the
    // search text, so they need no rebuilding at each key press.
    connect(m_search, &QLineEdit::textChanged, this, &PatientListScreen::showMatches);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 4);
    searchRow->addWidget(m_search);
    root->addLayout(searchRow);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("chipRow"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(48);
    auto* chipHost = new QWidget(chipScroll);
    // The layout is in place before setWidget(), as QScrollArea requires for its content to be
    // shown and sized properly.
    m_chips = new QHBoxLayout(chipHost);
    m_chips->setContentsMargins(12, 4, 12, 4);
    m_chips->setSpacing(8);
    chipScroll->setWidget(chipHost);
    // Holds the scroll area, not the inner host, so hiding it removes the whole strip.
    m_chipRow = chipScroll;
    root->addWidget(m_chipRow);

    m_dueCard = new QFrame(this);
    m_dueCard->setObjectName(QStringLiteral("due-card"));
    m_dueCard->setStyleSheet(
        QStringLiteral("#due-card { background: %1; border-radius: 12px; } #due-card QLabel { color: "
                       "%2; background: transparent; }")
            .arg(sectionTertiaryContainer().name(), sectionOnTertiaryContainer().name()));
    m_dueLines = new QVBoxLayout(m_dueCard);
    m_dueLines->setContentsMargins(14, 10, 14, 10);
    m_dueLines->setSpacing(4);
    auto* dueRow = new QHBoxLayout;
    dueRow->setContentsMargins(12, 4, 12, 4);
    dueRow->addWidget(m_dueCard);
    root->addLayout(dueRow);

    m_noMatch = new QLabel(QStringLiteral("Eşleşen hasta yok."), this);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    TextScale::setFont(m_noMatch, 14);
    root->addWidget(m_noMatch);

    m_model = new PatientListModel(this);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("patients"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PatientRowDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking and hover events make the view repaint the row under the pointer, and
    // option.state then carries the hover state to the card background.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        // patient() returns a reference into the model's list. openDetail() takes the id by value,
        // so a later reload or lock cannot pull it away.
        startDetached(openDetail(m_model->patient(index.row()).id), QStringLiteral("PatientListScreen.openDetail"));
    });
    root->addWidget(m_view, 1);

    m_empty = new QLabel(QStringLiteral("Henüz hasta kaydı yok.\n\"Yeni hasta\" ile ilk kaydı ekleyin."), this);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    TextScale::setFont(m_empty, 15);
    root->addWidget(m_empty, 1);

    // In no layout on purpose: it floats over the list, and resizeEvent() puts it in the corner.
    m_add = new QPushButton(MaterialIcons::icon(QStringLiteral("person_add"), scheme.onPrimaryContainer),
                            QStringLiteral("Yeni hasta"), this);
    m_add->setObjectName(QStringLiteral("add-patient"));
    m_add->setCursor(Qt::PointingHandCursor);
    // At this height plus the 16 px margin it reaches 72 px up from the bottom, within the 80 px
    // the delegate keeps free under the last row.
    m_add->setMinimumHeight(56);
    TextScale::setFont(m_add, 15, QFont::DemiBold);
    m_add->setStyleSheet(QStringLiteral("QPushButton#add-patient { background: %1; color: %2; border: none; "
                                        "border-radius: 16px; padding: 0 20px; }")
                             .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
    connect(m_add, &QPushButton::clicked, this,
            [this] { startDetached(openForm(), QStringLiteral("PatientListScreen.openForm")); });

    // The limit is tested once per tick, so the lock falls between 300 and about 315 s after the
    // last activity.
    m_idle.setInterval(kIdleCheckMs);
    connect(&m_idle, &QTimer::timeout, this, &PatientListScreen::checkIdle);
    // Qt::ApplicationInactive is not among the states tested, so merely switching to another
    // window does not lock by this route.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
            lockNow();
    });
    connect(&SessionLockWatcher::instance(), &SessionLockWatcher::sessionLocking, this, &PatientListScreen::lockNow);
    // Called before the timer starts, so that idle time counts from the opening of the list and
    // the first check cannot act on older activity.
    PatientSession::touch();
    m_idle.start();
    reload();
}

// After lockNow() has closed the list, this calls lock() and clearCache() a second time, so both
// have to tolerate being repeated.
PatientListScreen::~PatientListScreen()
{
    --s_live;
    PatientSession::lock();
    PatientRepository::clearCache();
}

int PatientListScreen::liveCount() { return s_live; }

void PatientListScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done here and not in the constructor, because only a list placed in the shell has the main
    // window as its window(). The flag keeps later show events from installing the filter again.
    if (!m_watchingWindow && window()) {
        window()->installEventFilter(this);
        m_watchingWindow = true;
    }
}

bool PatientListScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A state change also comes with maximising or restoring, hence the isMinimized() test; Hide
    // locks without it. The lock is queued because closing pages can destroy this object while the
    // window is still delivering the event. The timer is bound to this and lapses if the list is
    // gone by then.
    if (watched == window() && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Hide)) {
        if (window()->isMinimized() || event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, &PatientListScreen::lockNow);
    }
    return QWidget::eventFilter(watched, event);
}

void PatientListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The size has to be settled before the move, since the position is worked out from it: in a
    // 400 px wide screen a 150 px button goes to x = 400 - 16 - 150 = 234. raise() keeps it above
    // the list view.
    m_add->adjustSize();
    m_add->move(width() - 16 - m_add->width(), height() - 16 - m_add->height());
    m_add->raise();
}

void PatientListScreen::checkIdle()
{
    if (PatientSession::idleForMs() >= kIdleLimitMs)
        lockNow();
}

// The key and the cache go first, so they are dropped even when the list is in no shell. Closing
// the pages may destroy this object, so nothing that uses it may follow.
void PatientListScreen::lockNow()
{
    PatientSession::lock();
    PatientRepository::clearCache();
    if (AppShell* shell = AppShell::of(this))
        popToFirstPage(shell);
}

void PatientListScreen::reload()
{
    // Stays empty when the read throws, which hides the chip row.
    QSet<QString> used;
    try {
        used = PatientRepository().usedFollowTypes();
    } catch (...) {
        // Locked meanwhile: the list goes with the lock.
    }
    rebuildChips(used);
    showMatches();
}

// Collects everything in locals inside the try block and touches the widgets afterwards, so a
// failed read still leaves them in a consistent state.
void PatientListScreen::showMatches()
{
    PatientMatches shown;
    std::vector<Patient> due;
    // Starts true so that a failed read shows the empty text and hides the view.
    bool none = true;
    // Showing passive patients does not count as narrowing, so the due card stays with that switch
    // on.
    const bool narrowed = !m_search->text().isEmpty() || m_followType;
    try {
        const PatientRepository repo;
        shown = repo.match(m_search->text(), m_followType, m_showInactive);
        // Looks at the whole list, not the matches; this tells "no patients yet" from "nothing
        // found".
        none = shown.list->empty();
        if (!narrowed)
            due = repo.due();
    } catch (...) {
        // Locked meanwhile: the list goes with the lock.
    }
    const bool showDue = !due.empty();
    m_dueCard->setVisible(showDue);
    // When nothing is due the old lines stay in the hidden card until the next rebuild.
    if (showDue)
        rebuildDue(due);
    // At most one of the three is visible. With 12 patients and a search that hits none, the list
    // is not empty but the rows are, so m_noMatch shows; with no patients at all m_empty shows.
    m_empty->setVisible(none);
    m_noMatch->setVisible(!none && shown.rows.empty());
    m_view->setVisible(!none && !shown.rows.empty());
    // Comes last because the move empties shown, whose rows are read just above.
    m_model->setMatches(std::move(shown));
}

void PatientListScreen::rebuildChips(const QSet<QString>& used)
{
    // A layout does not own its widgets, so the item and its chip are deleted separately. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ColorScheme& scheme = AppTheme::current().scheme;
    // Walks the fixed list and not the set, whose order is unspecified, so the chips keep their
    // places between rebuilds.
    for (const QString& type : patientFollowTypes()) {
        if (!used.contains(type))
            continue;
        // Adding the chip to the layout moves it under the layout's own host widget.
        auto* chip = new QPushButton(type, m_chipRow);
        chip->setObjectName(QStringLiteral("chip-") + type);
        chip->setCheckable(true);
        // The chips are new at each rebuild, so the check mark is restored from m_followType. That
        // also clears the former chip when another one is picked: one type at a time.
        chip->setChecked(m_followType == type);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 12px; "
                                           "background: transparent; color: %2; } QPushButton:checked { background: "
                                           "%3; color: %4; }")
                                .arg(scheme.outline.name(), scheme.onSurfaceVariant.name(),
                                     scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));
        // clicked and not toggled, so setChecked() above cannot set off another reload.
        connect(chip, &QPushButton::clicked, this, [this, type](bool on) {
            m_followType = on ? std::optional<QString>(type) : std::nullopt;
            // Queued because reload() deletes this very chip, which is still busy sending its
            // signal.
            QTimer::singleShot(0, this, &PatientListScreen::reload);
        });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
    m_chipRow->setVisible(!used.isEmpty());
}

void PatientListScreen::rebuildDue(const std::vector<Patient>& due)
{
    while (QLayoutItem* item = m_dueLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Counts all the due patients although at most six get a line: with 9 due the heading says 9
    // and six lines follow.
    auto* heading = new QLabel(QStringLiteral("Takibi gelen %1 hasta").arg(due.size()), m_dueCard);
    heading->setObjectName(QStringLiteral("dueHeading"));
    TextScale::setFont(heading, 15, QFont::Black);
    m_dueLines->addWidget(heading);
    // Taken once, so that the lines are judged against the same day even around midnight.
    const QDate today = TrClock::now().date();
    for (size_t i = 0; i < due.size() && i < 6; ++i) {
        auto* line = new QPushButton(dueLine(due[i], today), m_dueCard);
        line->setObjectName(QStringLiteral("dueLine"));
        line->setFlat(true);
        line->setCursor(Qt::PointingHandCursor);
        line->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px 0; color: %1; }")
                                .arg(sectionOnTertiaryContainer().name()));
        TextScale::setFont(line, 14);
        // The vector belongs to showMatches() and is gone when a line is clicked, so the lambda
        // keeps its own copy of the id.
        const QString id = due[i].id;
        connect(line, &QPushButton::clicked, this,
                [this, id] { startDetached(openDetail(id), QStringLiteral("PatientListScreen.openDetail")); });
        m_dueLines->addWidget(line);
    }
}

void PatientListScreen::showMenu()
{
    QMenu menu(this);
    QAction* print = menu.addAction(QStringLiteral("Çıktı bilgileri (eczane adı)"));
    QAction* inactive = menu.addAction(m_showInactive ? QStringLiteral("Pasif hastaları gizle")
                                                      : QStringLiteral("Pasif hastaları göster"));
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == print) {
        startDetached(printDefaults(), QStringLiteral("PatientListScreen.printDefaults"));
    } else if (chosen == inactive) {
        // reload() and not just a new match, so the chips are refreshed as well.
        m_showInactive = !m_showInactive;
        reload();
    }
}

// Waits for the pushed page and then reads again, so changes made there show up. A lock can close
// the list in the meantime, hence the guarded pointer.
QCoro::Task<> PatientListScreen::openDetail(QString patientId)
{
    QPointer<PatientListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    // Created after the shell check, because without a shell nobody would own the page.
    auto* page = new PatientDetailScreen(patientId);
    co_await shell->push(page);
    if (self)
        reload();
}

QCoro::Task<> PatientListScreen::openForm()
{
    QPointer<PatientListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* form = new PatientFormScreen(std::nullopt);
    const QVariant result = co_await shell->push(form);
    // A valid result carries the new patient's id; an invalid one means there is nothing to open.
    if (!self || !result.isValid())
        co_return;
    // Puts the new patient in the list before the detail page covers it.
    reload();
    co_await openDetail(result.toString());
}

QCoro::Task<> PatientListScreen::printDefaults()
{
    QPointer<PatientListScreen> self(this);
    const PatientLockRepository lock;
    // Watched through a QPointer, as the dialog can be deleted while the coroutine waits for it.
    QPointer<QDialog> dialog = makeTitledDialog(this, QStringLiteral("Çıktı Bilgileri"));
    dialog->setObjectName(QStringLiteral("printDefaults"));
    dialog->setMinimumWidth(360);
    // Relies on makeTitledDialog() giving the dialog a QVBoxLayout; another layout type would
    // break this cast.
    auto* layout = static_cast<QVBoxLayout*>(dialog->layout());
    auto* info = new QLabel(QStringLiteral("Hastaya verilen çıktının üst bilgisinde ve imza alanında görünür."),
                            dialog);
    info->setWordWrap(true);
    TextScale::setFont(info, 13);
    layout->addWidget(info);
    layout->addWidget(new QLabel(QStringLiteral("Eczane adı"), dialog));
    auto* pharmacy = new QLineEdit(lock.pharmacyName(), dialog);
    pharmacy->setObjectName(QStringLiteral("print-pharmacy"));
    layout->addWidget(pharmacy);
    layout->addWidget(new QLabel(QStringLiteral("Eczacı adı soyadı"), dialog));
    auto* pharmacist = new QLineEdit(lock.pharmacistName(), dialog);
    pharmacist->setObjectName(QStringLiteral("print-pharmacist"));
    layout->addWidget(pharmacist);
    QHBoxLayout* buttons = dialogButtonRow(dialog);
    QPushButton* cancel = makeTextButton(QStringLiteral("Vazgeç"), dialog);
    QPushButton* save = makeFilledButton(QStringLiteral("Kaydet"), dialog);
    save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    // Ends the wait below when the list is destroyed with the dialog open.
    connect(this, &QObject::destroyed, dialog, &QDialog::reject);
    const int code = co_await showDialog(dialog);
    if (!dialog)
        co_return;
    // The texts are copied before the dialog, which owns the fields, is scheduled for deletion.
    // The deletion comes before the result is looked at, so a cancelled dialog goes too.
    const QString pharmacyName = pharmacy->text();
    const QString pharmacistName = pharmacist->text();
    dialog->deleteLater();
    if (code != QDialog::Accepted || !self)
        co_return;
    guardedWriteSync(this, [&] { lock.setPrintDefaults(pharmacyName, pharmacistName); });
}

} // namespace rudo
