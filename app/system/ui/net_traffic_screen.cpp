/*
 * Shows the request log in a fixed frame, app bar and period buttons, around a body that is thrown
 * away and built again whenever something changes. reload() copies the log into m_entries, newest
 * first, and rebuild() turns that copy and m_days into cards. Choosing a period only calls
 * rebuild(), so it works on the copy already held and does not read the log again. The constructor
 * has to create m_periods and m_body before its closing reload(), because rebuild() fills m_body.
 * Clearing is a coroutine that waits for a confirmation, empties the log and reloads.
 */
#include "system/ui/net_traffic_screen.h"

#include "core/mask_home_dir.h"
#include "core/turkish_text.h"
#include "widgets/app_bar.h"
#include "widgets/tappable_frame.h"

#include <QButtonGroup>
#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

namespace {

const char* const kErrorColor = "#B3261E";
const char* const kOkColor = "#2E7D32";
const char* const kMutedColor = "#5F6368";

// Converts to the device's time zone before formatting, so the day can change too: 21:30 UTC reads
// 00:30 of the next day at UTC+3.
QString zaman(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

// The glyph is given by its name; the Material Icons font joins the letters of that name into one
// symbol by ligature. Without the font the label would show the word itself.
QLabel* iconLabel(const QString& glyph, const QString& color, int size)
{
    auto* l = new QLabel(glyph);
    QFont f(QStringLiteral("Material Icons"));
    f.setPixelSize(size);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    // A fixed width, 26 for a 20 pixel icon, makes the texts beside the icons start at the same
    // place in every row.
    l->setFixedWidth(size + 6);
    return l;
}

QLabel* trafficLabel(const QString& text, int pixelSize, bool bold = false, const QString& color = {})
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    // Job names, hosts and error texts from the log pass through here. QLabel would otherwise
    // guess the format and could render text that looks like markup.
    l->setTextFormat(Qt::PlainText);
    QString style = QStringLiteral("font-size: %1px;").arg(pixelSize);
    if (bold)
        style += QStringLiteral(" font-weight: 600;");
    // With no colour given the rule is left out, and the label keeps the colour it inherits.
    if (!color.isEmpty())
        style += QStringLiteral(" color: %1;").arg(color);
    l->setStyleSheet(style);
    return l;
}

QFrame* card()
{
    auto* f = new QFrame;
    // The style selects by this name because QLabel is itself a QFrame: a bare QFrame rule would
    // draw the border and rounded corners around the labels inside the card as well. A card that
    // is given another name loses this look.
    f->setObjectName(QStringLiteral("kart"));
    f->setStyleSheet(
        QStringLiteral("QFrame#kart { background: #FFFFFF; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    return f;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
}

// A section heading in Turkish upper case.
QLabel* heading(const QString& text)
{
    // Turkish pairs i with İ, so "Son istekler" has to read "SON İSTEKLER"; QString::toUpper()
    // would give a dotless I.
    auto* l = trafficLabel(turkishUpper(text), 12, true, QString::fromLatin1(kMutedColor));
    l->setContentsMargins(4, 8, 4, 0);
    return l;
}

// A large number over a small label.
QWidget* figure(const QString& value, const QString& label, const QString& objectName, const QString& color = {})
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* number = trafficLabel(value, 22, true, color);
    number->setObjectName(objectName);
    number->setAlignment(Qt::AlignHCenter);
    auto* caption = trafficLabel(label, 12, false, QString::fromLatin1(kMutedColor));
    caption->setAlignment(Qt::AlignHCenter);
    v->addWidget(number);
    v->addWidget(caption);
    return w;
}

} // namespace

NetTrafficScreen::NetTrafficScreen(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("İnternet Trafiği"));
    setStyleSheet(QStringLiteral("NetTrafficScreen { background: #F6F7F9; }"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The app bar every screen has; its back arrow shows while the page was pushed on a shell.
    auto* bar = new AppBar(QStringLiteral("İnternet Trafiği"), this);
    bar->backButton()->setObjectName(QStringLiteral("trafik-geri"));
    auto* refresh = appBarGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"),
                                      QStringLiteral("trafik-yenile"), bar);
    auto* clear = appBarGlyphButton(QStringLiteral("delete_outline"), QStringLiteral("Kaydı temizle"),
                                    QStringLiteral("trafik-temizle"), bar);
    bar->addAction(refresh);
    bar->addAction(clear);
    outer->addWidget(bar);
    connect(refresh, &QToolButton::clicked, this, &NetTrafficScreen::reload);
    // The task that clearLog() returns is dropped here. That does not cancel it: the coroutine
    // resumes by itself when the dialog finishes.
    connect(clear, &QToolButton::clicked, this, [this] { clearLog(); });

    // Scrolling body.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("sayfa"));
    page->setStyleSheet(QStringLiteral("QWidget#sayfa { background: #F6F7F9; }"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(12);

    // Period choice.
    auto* segments = new QWidget;
    auto* segLayout = new QHBoxLayout(segments);
    segLayout->setContentsMargins(0, 0, 0, 0);
    segLayout->setSpacing(0);
    m_periods = new QButtonGroup(this);
    m_periods->setExclusive(true);
    // The number of days serves three purposes: button id, end of the object name and argument of
    // setPeriodDays(). The 0 of "Tümü" stands for no limit, and a new period needs only another
    // pair here.
    const std::pair<const char*, int> periods[] = {{"Bugün", 1}, {"7 gün", 7}, {"30 gün", 30}, {"Tümü", 0}};
    for (const auto& [label, days] : periods) {
        auto* b = new QPushButton(QString::fromUtf8(label));
        b->setObjectName(QStringLiteral("trafik-donem-%1").arg(days));
        b->setCheckable(true);
        // m_days is 7 at this point, so "7 gün" starts out checked and agrees with the first
        // summary.
        b->setChecked(days == m_days);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { padding: 6px 14px; border: 1px solid #B0B4BA; background: #FFFFFF; }"
                           "QPushButton:checked { background: #DDE7F6; font-weight: 600; }"));
        m_periods->addButton(b, days);
        segLayout->addWidget(b);
    }
    segLayout->addStretch(1);
    // idClicked comes from clicks and not from setChecked(), so setPeriodDays() can check a button
    // without being called a second time.
    connect(m_periods, &QButtonGroup::idClicked, this, &NetTrafficScreen::setPeriodDays);
    pageLayout->addWidget(segments);

    m_content = new QWidget;
    m_body = new QVBoxLayout(m_content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    pageLayout->addWidget(m_content);
    // The stretch takes up the spare height, so a short body stays at the top instead of being
    // spread over the page.
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    reload();
}

void NetTrafficScreen::setPeriodDays(int days)
{
    m_days = days;
    // The lookup is by id and yields null for a number without a button. A call with 14 would
    // still set the summary's period, while the button checked before stays checked.
    if (auto* b = m_periods->button(days))
        b->setChecked(true);
    rebuild();
}

void NetTrafficScreen::reload()
{
    m_entries = NetLog::instance().all();
    // The list in rebuild() is cut off after kShownRows entries from the front, so the newest have
    // to come first; otherwise a long log would show only its oldest requests.
    std::reverse(m_entries.begin(), m_entries.end());
    rebuild();
}

void NetTrafficScreen::rebuild()
{
    // Drop the previous body.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the tree at once; freed once the current event is over.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // The period is applied inside the summary alone; m_entries itself stays whole for the list of
    // latest requests further down.
    const NetLogSummary s = NetLog::summary(m_days, m_entries);
    const QString errorColor = QString::fromLatin1(kErrorColor);

    // Summary card.
    auto* summary = card();
    auto* sv = new QVBoxLayout(summary);
    sv->setContentsMargins(16, 16, 16, 16);
    auto* figures = new QHBoxLayout;
    figures->addWidget(figure(QString::number(s.count), QStringLiteral("İstek"), QStringLiteral("sayi-istek")), 1);
    figures->addWidget(
        figure(NetLog::formatBytes(s.bytes), QStringLiteral("İndirilen"), QStringLiteral("sayi-indirilen")), 1);
    // The number turns red from the first failure on; at zero it gets no colour of its own.
    figures->addWidget(figure(QString::number(s.failed), QStringLiteral("Başarısız"), QStringLiteral("sayi-basarisiz"),
                              s.failed >= 1 ? errorColor : QString()),
                       1);
    sv->addLayout(figures);
    if (s.lastError) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("son-hata"));
        auto* bv = new QVBoxLayout(block);
        bv->setContentsMargins(0, 8, 0, 0);
        bv->setSpacing(4);
        bv->addWidget(divider());
        bv->addWidget(trafficLabel(QStringLiteral("Son hata · ") + s.lastError->job, 13, true, errorColor));
        bv->addWidget(trafficLabel(s.lastError->error.value_or(QString()), 13));
        bv->addWidget(trafficLabel(s.lastError->host + QStringLiteral(" · ") + zaman(s.lastError->at), 12, false,
                                   QString::fromLatin1(kMutedColor)));
        sv->addWidget(block);
    }
    m_body->addWidget(summary);

    // Per job.
    if (!s.byJob.isEmpty()) {
        m_body->addWidget(heading(QStringLiteral("Kaynağa göre")));
        auto* jobs = card();
        jobs->setObjectName(QStringLiteral("kart"));
        auto* jv = new QVBoxLayout(jobs);
        jv->setContentsMargins(16, 8, 16, 8);
        for (const auto& [job, count] : s.byJob) {
            auto* row = new QHBoxLayout;
            row->addWidget(trafficLabel(job, 14), 1);
            row->addWidget(trafficLabel(QString::number(count), 14, true));
            // The row has no parent while its labels are added; attaching it to the card's layout
            // is what makes them children of the card.
            jv->addLayout(row);
        }
        m_body->addWidget(jobs);
    }

    // Service health.
    auto* service = new TappableFrame(nullptr, [this] { Q_EMIT serviceHealthRequested(); });
    service->setObjectName(QStringLiteral("trafik-servis-durumu"));
    service->setFocusPolicy(Qt::NoFocus);
    service->setStyleSheet(QStringLiteral(
        "QFrame#trafik-servis-durumu { background: #FFFFFF; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* srow = new QHBoxLayout(service);
    srow->setContentsMargins(16, 12, 12, 12);
    auto* stexts = new QVBoxLayout;
    stexts->addWidget(trafficLabel(QStringLiteral("Servis Durumu"), 15, true));
    stexts->addWidget(trafficLabel(QStringLiteral("Bağlı olunan dış kaynakları şimdi dene"), 12, false,
                                   QString::fromLatin1(kMutedColor)));
    srow->addLayout(stexts, 1);
    srow->addWidget(iconLabel(QStringLiteral("chevron_right"), QString::fromLatin1(kMutedColor), 24));
    m_body->addWidget(service);

    // Latest requests (the period does not filter them).
    m_body->addWidget(heading(QStringLiteral("Son istekler")));
    if (m_entries.empty()) {
        auto* empty = trafficLabel(
            QStringLiteral("Henüz kayıt yok. Uygulama internete her çıktığında buraya bir satır eklenir."), 13, false,
            QString::fromLatin1(kMutedColor));
        empty->setObjectName(QStringLiteral("trafik-bos"));
        m_body->addWidget(empty);
    } else {
        auto* list = card();
        auto* lv = new QVBoxLayout(list);
        lv->setContentsMargins(12, 4, 12, 4);
        lv->setSpacing(0);
        // Caps the number of widgets built on each redraw: 200 entries give 80 rows, 12 entries
        // give 12. The type is spelled out because size() and kShownRows have different types,
        // which std::min would not accept.
        const size_t shown = std::min<size_t>(m_entries.size(), kShownRows);
        for (size_t i = 0; i < shown; ++i) {
            const NetLogEntry& e = m_entries[i];
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("trafik-satir"));
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 6, 0, 6);
            // Only the presence of an error decides; an entry with an empty error text still
            // counts as failed.
            const bool ok = !e.error.has_value();
            rl->addWidget(ok ? iconLabel(QStringLiteral("check_circle"), QString::fromLatin1(kOkColor), 20)
                             : iconLabel(QStringLiteral("error"), errorColor, 20));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(trafficLabel(e.job, 13, true));
            // A successful request shows host, size and duration, a failed one its host and error.
            // The error may be dereferenced in the second branch because ok is false only when it
            // holds a value.
            const QString subtitle = ok ? e.host + QStringLiteral(" · ") + NetLog::formatBytes(e.bytes)
                                              + QStringLiteral(" · ") + QString::number(e.ms) + QStringLiteral(" ms")
                                        : e.host + QStringLiteral(" · ") + *e.error;
            texts->addWidget(trafficLabel(subtitle, 12, false, QString::fromLatin1(kMutedColor)));
            rl->addLayout(texts, 1);
            auto* time = trafficLabel(zaman(e.at), 12, false, QString::fromLatin1(kMutedColor));
            // trafficLabel() turns wrapping on, and the space between date and hour would allow a
            // break. Without wrapping the time keeps to one line, and the stretching text column
            // gives way instead.
            time->setWordWrap(false);
            rl->addWidget(time);
            lv->addWidget(row);
            // Lines go between rows only: three rows get two, a single row none.
            if (i + 1 < shown)
                lv->addWidget(divider());
        }
        m_body->addWidget(list);
    }

    auto* note = trafficLabel(
        QStringLiteral("Bu sayfa yalnız BU cihazın isteklerini gösterir. Yayımlanan veri sitesinin "
                       "ziyaretçi ve indirme sayıları, o sitenin barındırıldığı hizmetin yönetim "
                       "panelinde görülür."),
        11, false, QString::fromLatin1(kMutedColor));
    note->setObjectName(QStringLiteral("trafik-not"));
    m_body->addWidget(note);
}

QCoro::Task<> NetTrafficScreen::clearLog()
{
    // The page and the dialog can both be destroyed while the coroutine is suspended. The guarded
    // pointers then become null, so after the co_await the page is reached through self and never
    // through this.
    QPointer<NetTrafficScreen> self(this);
    QPointer<QMessageBox> dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("trafik-silinsin-mi"));
    dialog->setWindowTitle(QStringLiteral("Trafik kaydı silinsin mi?"));
    dialog->setText(QStringLiteral("Trafik kaydı silinsin mi?"));
    dialog->setInformativeText(QStringLiteral("Yalnızca tanı kaydı silinir; ayarlar ve veriler etkilenmez."));
    dialog->addButton(QStringLiteral("Vazgeç"), QMessageBox::RejectRole);
    QPushButton* sil = dialog->addButton(QStringLiteral("Sil"), QMessageBox::AcceptRole);
    // Enter therefore confirms the deletion.
    dialog->setDefaultButton(sil);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once and blocks only the parent window, with no nested event loop; the
    // answer arrives through finished.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // Anything other than the "Sil" button counts as no. Escape and closing the dialog fall to the
    // button with the reject role.
    const bool yes = dialog && dialog->clickedButton() == sil;
    if (dialog)
        dialog->deleteLater();
    if (!yes || !self)
        co_return;
    try {
        NetLog::instance().clear();
    } catch (const std::exception& e) {
        // A StorageError is reported by its own message(), any other exception by what(), read as
        // UTF-8.
        const QString why = dynamic_cast<const StorageError*>(&e) ? static_cast<const StorageError&>(e).message()
                                                                  : QString::fromUtf8(e.what());
        Q_EMIT self->notice(QStringLiteral("Kayıtlar silinemedi: ") + maskHomeDir(why));
        // After a failure the page is not reloaded, so the entries stay on screen as they were.
        co_return;
    }
    self->reload();
}

} // namespace rudo
