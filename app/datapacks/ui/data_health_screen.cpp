/*
 * Shows the state of the stored data as a summary and a column of cards, and runs the compaction.
 * evaluate() fills m_checks at once and redraws; the size measurement and the keychain's answer
 * arrive later through coroutines, which store their result and redraw in turn. The widgets are
 * built once in the constructor, and redraw() only refills them from the members, so a change of
 * state has to be stored before it is called. Coroutines that touch the screen after an await hold
 * a QPointer to it and stop when it has been destroyed meanwhile.
 */
#include "datapacks/ui/data_health_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/run_heavy.h"
#include "core/tr_date.h"
#include "datapacks/data_health_sources.h"
#include "datapacks/ui/health_screen_parts.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace rudo {

namespace {

const QString kCompactText = QStringLiteral("Veritabanını sıkıştır");
const QString kNote = QStringLiteral("Silinen ve güncellenen kayıtların dosyada bıraktığı atığı temizler. Veri kaybı "
                                     "olmaz; yalnız yer kazanılır.");
// The last card belongs to the storage row, the ones before it to the checks by index.
constexpr int kCardCount = 7; // six checks and the storage row

const ColorScheme& scheme() { return AppTheme::current().scheme; }

QString headingOf(HealthLevel level)
{
    switch (level) {
    case HealthLevel::ok:
        return QStringLiteral("Her şey yolunda");
    case HealthLevel::warn:
        return QStringLiteral("Bakılması gereken noktalar var");
    case HealthLevel::bad:
        return QStringLiteral("Acil ilgi gerekiyor");
    case HealthLevel::unknown:
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("Durum belirlenemedi");
}

// Gives the compaction the signature of Compactor. An exception passes through to compact(), which
// reports it.
QCoro::Task<> compactDefault() { co_await compactReferenceBoxes(); }

} // namespace

// The order matters at the end: redraw() and refresh() reach into the cards, the labels and the
// button, so they run once all of these exist.
DataHealthScreen::DataHealthScreen(QWidget* parent)
    : QWidget(parent), m_measurer(dataHealthBytes), m_compactor(compactDefault)
{
    setObjectName(QStringLiteral("dataHealthScreen"));
    setWindowTitle(QStringLiteral("Veri Sağlığı"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Veri Sağlığı"), this);
    m_refresh = new QToolButton(bar);
    m_refresh->setObjectName(QStringLiteral("saglik-yenile"));
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setToolTip(QStringLiteral("Yeniden denetle"));
    m_refresh->setAccessibleName(QStringLiteral("Yeniden denetle"));
    m_refresh->setFont(MaterialIcons::font(24));
    m_refresh->setText(MaterialIcons::resolve(QStringLiteral("refresh")));
    connect(m_refresh, &QToolButton::clicked, this, &DataHealthScreen::refresh);
    bar->addAction(m_refresh);
    root->addWidget(bar);

    QVBoxLayout* list = scrollColumn(this, 720, {QMargins(16, 16, 16, 16), Qt::AlignTop, true, 12, 1});
    QWidget* column = list->parentWidget();

    // The summary: the overall level's icon and heading, the last backup under it.
    auto* summary = new RoundedPanel(16, column);
    summary->setObjectName(QStringLiteral("saglik-ozet"));
    m_summaryCard = summary;
    auto* sRow = new QHBoxLayout(summary);
    sRow->setContentsMargins(16, 16, 16, 16);
    sRow->setSpacing(14);
    m_summaryIcon = new QLabel(summary);
    sRow->addWidget(m_summaryIcon, 0, Qt::AlignTop);
    auto* sTexts = new QVBoxLayout;
    sTexts->setSpacing(4);
    m_heading = plainLabel(QString(), 18, summary, QFont::Bold);
    m_heading->setObjectName(QStringLiteral("saglik-ozet-baslik"));
    sTexts->addWidget(m_heading);
    m_lastBackup = plainLabel(QString(), 12, summary);
    m_lastBackup->setObjectName(QStringLiteral("saglik-son-yedek"));
    sTexts->addWidget(m_lastBackup);
    sRow->addLayout(sTexts, 1);
    list->addWidget(summary);

    // The cards are created once and reused, so an index in m_cards stays valid for the life of
    // the screen. Each starts hidden and is shown by drawCard() when there is something to put in
    // it.
    for (int i = 0; i < kCardCount; ++i) {
        auto* frame = new RoundedPanel(16, column);
        frame->setObjectName(QStringLiteral("saglik-kart"));
        // The title in bold with the summary after it on the same line while it
        // fits; in a narrow window the summary flows onto the next line.
        const HealthCardParts parts = fillHealthCard(frame, 4);
        Card c;
        c.frame = frame;
        c.icon = parts.icon;
        c.title = parts.title;
        c.title->setObjectName(QStringLiteral("saglik-baslik"));
        c.detail = plainLabel(QString(), 13, frame);
        c.detail->setObjectName(QStringLiteral("saglik-detay"));
        c.detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        parts.texts->addWidget(c.detail);
        frame->hide();
        list->addWidget(frame);
        m_cards.push_back(c);
    }

    m_compactButton = new QPushButton(kCompactText, column);
    m_compactButton->setObjectName(QStringLiteral("saglik-sikistir"));
    m_compactButton->setCursor(Qt::PointingHandCursor);
    m_compactButton->setMinimumHeight(44);
    {
        const ColorScheme& s = scheme();
        m_compactButton->setStyleSheet(
            QStringLiteral("QPushButton#saglik-sikistir { background: transparent; color: %1; border: 1px solid %2;"
                           " border-radius: 12px; padding: 8px 20px; }"
                           "QPushButton#saglik-sikistir:hover { background: %3; }"
                           "QPushButton#saglik-sikistir:disabled { color: %4; border-color: %5; }")
                .arg(s.primary.name(), s.outline.name(), rgba(s.primary, 0.08), rgba(s.onSurface, 0.38),
                     rgba(s.onSurface, 0.12)));
    }
    TextScale::setFont(m_compactButton, 14, QFont::DemiBold);
    // The returned task is dropped. A QCoro task starts at once and runs on without its handle, so
    // the click does not wait for the compaction.
    connect(m_compactButton, &QPushButton::clicked, this, [this] { compact(); });
    list->addWidget(m_compactButton, 0, Qt::AlignLeft);

    auto* note = plainLabel(kNote, 12, column);
    note->setObjectName(QStringLiteral("saglik-not"));
    setTextColor(note, scheme().onSurfaceVariant);
    list->addWidget(note);
    list->addStretch(1);

    // The clock advances m_spinAngle and redraws only the button on each tick; compact() starts
    // and stops it.
    m_spin = spinnerClock(this, &m_spinAngle, [this] { redrawButton(); });

    redraw();
    refresh();
}

DataHealthScreen::~DataHealthScreen() = default;

void DataHealthScreen::refresh()
{
    // Comes first because it sets m_asksKeychain, which decides below whether the keychain is
    // asked. The two coroutines that follow are started and not awaited, so their results appear
    // whenever they are ready.
    evaluate();
    measure();
    if (m_asksKeychain)
        askKeychain();
}

void DataHealthScreen::evaluate()
{
    // Uses the last keychain answer, or none before the first one, and does not wait for a new
    // one. The storage row is left as it is, since only measure() sets it.
    DataHealthEvaluation result = evaluateDataHealth(m_keychainUsable);
    m_lastBackupAt = result.lastBackupAt;
    m_asksKeychain = result.asksKeychain;
    m_checks = std::move(result.checks);
    redraw();
}

QCoro::Task<> DataHealthScreen::askKeychain()
{
    QPointer<DataHealthScreen> self(this);
    const bool usable = co_await dataHealthKeychainUsable();
    // An unchanged answer needs no new evaluation. The first one counts as a change even when it
    // is false, because an empty optional is not equal to false.
    if (!self || m_keychainUsable == usable)
        co_return;
    m_keychainUsable = usable;
    // evaluate() rather than refresh(), which would measure again and could ask the keychain once
    // more.
    evaluate();
}

// Reads members only before the await, so it can finish even if the screen is destroyed while the
// worker runs. The callers check for that before they use the screen.
QCoro::Task<qint64> DataHealthScreen::measureBytes()
{
    const QString path = dataHealthMainBoxPath();
    const qint64 bytes = co_await runHeavy(m_measurer, path, true);
    co_return bytes;
}

QCoro::Task<> DataHealthScreen::measure()
{
    QPointer<DataHealthScreen> self(this);
    qint64 bytes = 0;
    try {
        // A failure ends the measurement quietly, and a storage row from an earlier run stays on
        // the page.
        bytes = co_await measureBytes();
    } catch (...) {
        co_return;
    }
    if (!self || bytes < 1)
        co_return;
    m_storage = dataHealthStorageRow(bytes);
    redraw();
}

QCoro::Task<> DataHealthScreen::compact()
{
    // Set before the first await, the flag turns away a second call made while this one is
    // suspended; redrawButton() also disables the button from it.
    if (m_compacting)
        co_return;
    m_compacting = true;
    m_spin->start();
    redrawButton();
    QPointer<DataHealthScreen> self(this);
    // The copy lives in the coroutine's frame, so the function being run survives a call to
    // setCompactor() or the end of the screen.
    const Compactor compactor = m_compactor;
    qint64 saved = 0;
    std::exception_ptr error;
    try {
        const qint64 before = co_await measureBytes();
        if (!self)
            co_return;
        co_await compactor();
        if (!self)
            co_return;
        const qint64 after = co_await measureBytes();
        // The gain is the difference of two measurements: 50,000,000 bytes before and 42,000,000
        // after give 8,000,000. It is negative if the folder grew in between.
        saved = before - after;
    } catch (...) {
        // Kept for later so that the flag, the spinner and the button are reset in one place for
        // success and failure alike.
        error = std::current_exception();
    }
    // Covers the paths not checked above: the last measurement and any exception, both of which
    // may come after the screen has gone.
    if (!self)
        co_return;
    m_compacting = false;
    m_spin->stop();
    redrawButton();
    SnackBarHost* host = SnackBarHost::of(this);
    if (error) {
        if (host)
            host->showMessage(QStringLiteral("Sıkıştırma yapılamadı: ") + maskHomeDir(exceptionText(error)));
        // After a failure the checks and the storage row stay as they were.
        co_return;
    }
    if (host)
        host->showMessage(compactionMessage(saved));
    // Brings the checks up to date, then measures once more so that the storage row shows the new
    // size.
    evaluate();
    co_await measure();
}

int DataHealthScreen::visibleCardCount() const
{
    int n = 0;
    // isVisibleTo() ignores whether the screen itself is on display, so the count is right before
    // it is first shown.
    for (const Card& c : m_cards)
        n += c.frame->isVisibleTo(this) ? 1 : 0;
    return n;
}

QString DataHealthScreen::cardTitleText(int index) const
{
    // An index outside the cards gives an empty string. The text is the label's rich text, tags
    // included, and a hidden card still returns what it last showed.
    return index >= 0 && index < kCardCount ? m_cards[size_t(index)].title->text() : QString();
}

QString DataHealthScreen::cardDetailText(int index) const
{
    return index >= 0 && index < kCardCount ? m_cards[size_t(index)].detail->text() : QString();
}

// Derives the text, icon and enabled state from m_compacting alone, so it can be called at any
// time, including on every tick of the spinner.
void DataHealthScreen::redrawButton()
{
    const ColorScheme& s = scheme();
    const int px = scaled(18);
    if (m_compacting) {
        m_compactButton->setText(QStringLiteral("Sıkıştırılıyor…"));
        m_compactButton->setIcon(spinnerIcon(px, m_spinAngle));
    } else {
        m_compactButton->setText(kCompactText);
        m_compactButton->setIcon(glyphIcon(QStringLiteral("compress"), px, s.primary));
    }
    m_compactButton->setIconSize(QSize(px, px));
    m_compactButton->setEnabled(!m_compacting);
}

void DataHealthScreen::drawCard(Card& card, const HealthCheck* check)
{
    // Without a check the card is hidden and its labels keep their old contents until the next one
    // arrives.
    card.frame->setVisible(check != nullptr);
    if (!check)
        return;
    const ColorScheme& s = scheme();
    // The cast relies on the constructor, which creates every card frame as a RoundedPanel.
    static_cast<RoundedPanel*>(card.frame)->setFill(s.surfaceContainerLow);
    const HealthLook look = healthLook(check->level);
    showIcon(card.icon, look.icon, 24, look.color);
    // The title is escaped because the label reads its text as HTML. Both values go into a single
    // arg() call, so a "%1" or "%2" inside the title is not replaced.
    card.title->setText(QStringLiteral("<span style=\"color: %1;\">%2</span>&nbsp;&nbsp; ")
                            .arg(s.onSurface.name(), check->title.toHtmlEscaped())
                        + statusSpan(check->summary, look.color));
    card.detail->setText(check->detail);
    setTextColor(card.detail, s.onSurfaceVariant);
}

void DataHealthScreen::redraw()
{
    const ColorScheme& s = scheme();
    // The storage row takes no part in the overall level.
    const HealthLevel level = overallLevel(m_checks);
    const HealthLook look = healthLook(level);
    QColor tint = look.color;
    tint.setAlphaF(0.08f);
    static_cast<RoundedPanel*>(m_summaryCard)->setFill(tint);
    // Leaves the level on the card as a number that can be read without parsing the heading.
    m_summaryCard->setProperty("level", static_cast<int>(level));
    showIcon(m_summaryIcon, look.icon, 32, look.color);
    m_heading->setText(headingOf(level));
    setTextColor(m_heading, look.color);
    m_lastBackup->setText(m_lastBackupAt ? QStringLiteral("Son yedek: ") + formatDateTimeLong(*m_lastBackupAt)
                                         : QStringLiteral("Henüz yedek alınmadı"));
    setTextColor(m_lastBackup, s.onSurfaceVariant);

    // With four checks, cards 0 to 3 are filled and 4 and 5 hidden. The pointers into m_checks are
    // used only during the call, so replacing the vector later does no harm.
    for (int i = 0; i < kCardCount - 1; ++i)
        drawCard(m_cards[size_t(i)], size_t(i) < m_checks.size() ? &m_checks[size_t(i)] : nullptr);
    drawCard(m_cards.back(), m_storage ? &*m_storage : nullptr);
    redrawButton();
}

void DataHealthScreen::changeEvent(QEvent* event)
{
    // The text scale changed: redraw the icons at the new size.
    if (event->type() == QEvent::FontChange && !m_cards.empty())
        redraw();
    // The base class gets every event, including a font change that arrives before there are cards
    // to redraw.
    QWidget::changeEvent(event);
}

} // namespace rudo
