/*
 * Builds a page for one employee by reading the records from the repositories and making the
 * widgets anew on every reload. reload() fills m_member and m_leaves, then rebuild() replaces the
 * content of the scroll area with cards drawn from those two fields. Clicks on the leave rows and
 * on the foldable header come back through eventFilter(), which tells them apart by dynamic
 * properties. A leave form that reports a save leads back to reload(). The fold state of the
 * statutory table is the one thing changed in place, and m_statutoryOpen carries it across
 * rebuilds.
 */
#include "office/ui/staff_card_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "office/leave_balance.h"
#include "office/leave_calculator.h"
#include "office/office_boxes.h"
#include "office/staff_repository.h"
#include "office/statutory_leave.h"
#include "office/ui/leave_record_form_screen.h"
#include "personal/record_box.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {
namespace {

// Dynamic property names by which eventFilter() tells what was clicked. A leave row carries the id
// of its record, the header of the statutory table carries true. A widget with neither gives an
// invalid QVariant, which reads as an empty string or false and so matches nothing.
const char* const kLeaveIdProperty = "staffCardLeaveId";
const char* const kStatutoryHeaderProperty = "staffCardStatutoryHeader";

// Makes an empty card and hands its layout back through the out parameter; the caller fills
// *layout and returns the frame. The style selects on the staffCard property because QLabel is a
// QFrame too: a bare QFrame selector would give the background and the rounded corners to the
// texts inside as well. The colour is written into the style here, so a new theme shows after the
// next rebuild.
QFrame* card(QWidget* parent, QVBoxLayout** layout)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("staffCard", true);
    frame->setStyleSheet(QStringLiteral("QFrame[staffCard=\"true\"] { background: %1; border-radius: 12px; }")
                             .arg(rgb(AppTheme::current().scheme.surfaceContainerLow)));
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(16, 16, 16, 16);
    (*layout)->setSpacing(6);
    return frame;
}

QLabel* bold(const QString& text, double size, QWidget* parent) { return plainLabel(text, size, parent, QFont::Bold); }

QLabel* muted(const QString& text, double size, QWidget* parent)
{
    return textLabel(text, size, parent, QStringLiteral("muted"));
}

// An information notice on the neutral surface, or a warning on the error container.
QLabel* notice(const QString& text, bool warning, QWidget* parent, const QString& key = {})
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* label = plainLabel(text, 12, parent, warning ? QFont::DemiBold : QFont::Normal);
    // Notices without a key share one object name, so a notice that has to be found on its own
    // needs its own key.
    label->setObjectName(key.isEmpty() ? QStringLiteral("staff-card-notice") : key);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 10px 12px; }")
            .arg(rgb(warning ? s.errorContainer : s.surfaceContainerHigh),
                 rgb(warning ? s.onErrorContainer : s.onSurfaceVariant)));
    return label;
}

// A label and its value at the right end.
QWidget* valueRow(const QString& label, const QString& value, QWidget* parent, const QString& key = {},
                  bool strong = false, const QColor& color = {})
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    const double size = strong ? 16 : 14;
    auto* name = plainLabel(label, size, row, strong ? QFont::Bold : QFont::Normal);
    auto* shown = plainLabel(value, size, row, strong ? QFont::Bold : QFont::Normal);
    // The value stays on one line at its own width and the label gets the stretch, which lines the
    // values up at the right edge of the card.
    shown->setWordWrap(false);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!key.isEmpty())
        shown->setObjectName(key);
    // The default argument is an invalid QColor, and it means that the value keeps the normal text
    // colour.
    if (color.isValid())
        setTextColor(shown, color);
    layout->addWidget(name, 1);
    layout->addWidget(shown, 0);
    return row;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(rgb(AppTheme::current().scheme.outlineVariant)));
    return line;
}

QString days(int n) { return QString::number(n) + QStringLiteral(" gün"); }

// The leading separator is part of the returned text, so the caller can append the result to a
// duration without looking at it: "3 gün" becomes "3 gün · ücretli", and for bilgi it stays "3
// gün".
QString payText(StatutoryLeavePay pay)
{
    switch (pay) {
    case StatutoryLeavePay::ucretli:
        return QStringLiteral(" · ücretli");
    case StatutoryLeavePay::ucretsiz:
        return QStringLiteral(" · ücretsiz");
    case StatutoryLeavePay::bilgi:
        break;
    }
    return {};
}

} // namespace

// The app bar sits outside the scroll area, so it keeps its place while the cards scroll and
// rebuild() does not touch it. reload() comes last because it ends by putting a canvas into
// m_area.
StaffCardScreen::StaffCardScreen(QString staffId, QWidget* parent)
    : QWidget(parent), m_staffId(std::move(staffId)), m_appBar(new AppBar(QStringLiteral("Personel Kartı"), this)),
      m_area(new QScrollArea(this))
{
    setObjectName(QStringLiteral("staffCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    // The canvas follows the width of the area and there is no sideways scrolling, so content that
    // cannot shrink or wrap would be cut off at the right. New rows have to allow for that.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_area, 1);
    reload();
}

// An id without a member empties m_leaves instead of keeping the rows of an earlier read, so the
// lookup in eventFilter() always matches the page. Both fields have to be set before rebuild(),
// since the cards are drawn from them.
void StaffCardScreen::reload()
{
    m_member = StaffRepository::byId(m_staffId);
    m_leaves = m_member ? LeaveRecordRepository::byStaff(m_staffId) : std::vector<LeaveRecord>{};
    rebuild();
}

// Setting a new widget makes QScrollArea delete the canvas it held before, with the cards and rows
// on it. Pointers into the old page must not outlive it: the two statutory ones are cleared first,
// set again by statutoryCard(), and stay null on the page for a missing member. Each canvas gets
// its layout before it is handed to the scroll area.
void StaffCardScreen::rebuild()
{
    auto* canvas = new QWidget;
    m_statutoryBody = nullptr;
    m_statutoryChevron = nullptr;
    if (!m_member) {
        auto* layout = new QVBoxLayout(canvas);
        auto* missing = textLabel(QStringLiteral("Personel kaydı bulunamadı."), 14, canvas);
        missing->setObjectName(QStringLiteral("staff-card-missing"));
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1, Qt::AlignCenter);
        m_area->setWidget(canvas);
        return;
    }
    // One day for the whole page, with the time cut off, so that the seniority in the summary and
    // the leave balance cannot fall on different days around midnight.
    const QDateTime today = dateOnly(TrClock::now());
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(16, 16, 16, 24);
    auto* column = new QWidget(canvas);
    // On a wide window the cards stop growing at 760 pixels, which keeps each label and its value
    // within one glance.
    column->setMaximumWidth(760);
    outer->addWidget(column, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cards are made without a parent. Adding them to this layout makes the column their
    // owner, and they are deleted with the canvas.
    layout->addWidget(summaryCard(*m_member, today));
    layout->addWidget(leaveCard(*m_member, today));
    layout->addWidget(recordsCard());
    layout->addWidget(statutoryCard());
    layout->addStretch(1);
    m_area->setWidget(canvas);
}

// Only recorded facts get a line, so a member with nothing but a name shows the name alone.
// Optional texts are tested for empty as well as absent, because a bare caption such as "Telefon:
// " would show otherwise.
QWidget* StaffCardScreen::summaryCard(const StaffMember& m, const QDateTime& today)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(nullptr, &layout);
    frame->setObjectName(QStringLiteral("staff-card-summary"));
    layout->addWidget(bold(m.fullName, 22, frame));
    QStringList lines;
    // Seniority stops at the termination date if there is one and runs to today if not. Someone
    // who left three years after being hired stays at three years, while the age below goes on
    // counting with today.
    if (m.hireDate)
        lines << QStringLiteral("İşe giriş: ") + formatDateShort(*m.hireDate) + QStringLiteral(" · kıdem: ")
                     + seniorityText(*m.hireDate, m.terminationDate.value_or(today));
    if (m.terminationDate)
        lines << QStringLiteral("İşten çıkış: ") + formatDateShort(*m.terminationDate);
    if (m.birthDate)
        lines << QStringLiteral("Doğum tarihi: ") + formatDateShort(*m.birthDate) + QStringLiteral(" · yaş: ")
                     + QString::number(fullYearsBetween(*m.birthDate, today));
    if (m.phone && !m.phone->isEmpty())
        lines << QStringLiteral("Telefon: ") + *m.phone;
    if (m.sgkNo && !m.sgkNo->isEmpty())
        lines << QStringLiteral("SGK sicil no: ") + *m.sgkNo;
    if (m.note && !m.note->isEmpty())
        lines << *m.note;
    for (const QString& line : lines)
        layout->addWidget(textLabel(line, 14, frame));
    return frame;
}

// Works in stages. A locked leave box ends the card early with a message. After that a known hire
// date leads to the balance, and a missing one to a notice in its place; the table by kind of
// leave follows in both cases. The numbers come from computeAnnualLeaveBalance(), and this method
// only turns them into rows, sentences and warnings.
QWidget* StaffCardScreen::leaveCard(const StaffMember& m, const QDateTime& today)
{
    const ColorScheme& s = AppTheme::current().scheme;
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(nullptr, &layout);
    frame->setObjectName(QStringLiteral("staff-card-balance"));

    auto* header = new QHBoxLayout;
    header->addWidget(bold(QStringLiteral("İzin İşlemleri"), 16, frame), 1);
    auto* add = new QPushButton(QStringLiteral("İzin ekle"), frame);
    add->setObjectName(QStringLiteral("staff-card-add-leave"));
    add->setCursor(Qt::PointingHandCursor);
    add->setIcon(MaterialIcons::icon(QStringLiteral("add"), s.onPrimaryContainer, 18));
    TextScale::setFont(add, 14, QFont::DemiBold);
    add->setStyleSheet(QStringLiteral("QPushButton#staff-card-add-leave { background: %1; color: %2; border: none;"
                                      " border-radius: 16px; padding: 6px 14px; }")
                           .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer)));
    connect(add, &QPushButton::clicked, this,
            [this] { startDetached(openLeaveForm(std::nullopt), QStringLiteral("StaffCardScreen.openLeaveForm")); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    layout->addSpacing(4);

    // A locked leave box reads as no leave taken: no balance would be true,
    // and no leave could be kept.
    if (const QString missing = lockedSourcesText({kLeaveRecordsBox},
                                                  QStringLiteral("kullanılan ve kalan izin bu kartta yok"));
        !missing.isEmpty()) {
        // The button is already in the header layout at this point, so it is hidden rather than
        // left out.
        add->hide();
        auto* line = muted(missing, 13, frame);
        line->setObjectName(QStringLiteral("staff-card-leaves-locked"));
        layout->addWidget(line);
        return frame;
    }

    // Stays empty without a hire date. The first figure of each row in the table then has no lower
    // bound, because no service year can be told.
    std::optional<QDateTime> periodFrom; // the lower bound of "bu dönem" in the table by kind
    if (!m.hireDate) {
        layout->addWidget(notice(QStringLiteral("İşe giriş tarihi girilmemiş: hak edilen ve kalan yıllık izin "
                                                "hesaplanamıyor. Personel Listesi'nde kalem simgesiyle ekleyin."),
                                 false, frame, QStringLiteral("staff-card-no-hire-date")));
    } else {
        // Only yillik leaves count against the annual balance. Each goes in as a number of days
        // and a start date; the end date is not passed on, so the calculation sees a leave as one
        // block tied to the day it begins.
        std::vector<AnnualLeaveEntry> entries;
        for (const LeaveRecord& r : m_leaves)
            if (r.leaveType == LeaveType::yillik)
                entries.push_back({r.daysUsed(), r.startDate});
        const AnnualLeaveBalance b = computeAnnualLeaveBalance(
            entries, today, m.birthDate, m.annualLeaveEntitlementDays, *m.hireDate, m.terminationDate);
        // An empty periodStart() is shown as a first entitlement still to come. The table then
        // counts from the hire date, so leave taken in advance during the first year still appears
        // under the current period.
        const std::optional<QDateTime> start = b.periodStart();
        periodFrom = start ? *start : *m.hireDate;

        // The size of serviceYears serves as the ordinal of the service year: two entries read as
        // "2. hizmet yılının hakkı". If there is neither a period nor a next anniversary, the date
        // of the first entitlement is worked out from the hire date.
        const QString line = start
                                 ? QStringLiteral("Yıllık ücretli izin — ") + QString::number(b.serviceYears.size())
                                       + QStringLiteral(". hizmet yılının hakkı (") + formatDateShort(*start)
                                       + QStringLiteral(" tarihinden beri)")
                                 : QStringLiteral("Yıllık ücretli izin — ilk hak ")
                                       + formatDateShort(b.nextAnniversary.value_or(serviceAnniversary(*m.hireDate, 1)))
                                       + QStringLiteral(" tarihinde doğar");
        auto* period = muted(line, 13, frame);
        period->setObjectName(QStringLiteral("staff-card-period"));
        layout->addWidget(period);

        layout->addWidget(valueRow(QStringLiteral("Bu dönem hak edilen"), days(b.currentEntitlement), frame,
                                   QStringLiteral("staff-card-entitled")));
        layout->addWidget(valueRow(QStringLiteral("Önceki yıllardan devreden"), days(b.carriedOver), frame,
                                   QStringLiteral("staff-card-carried")));
        layout->addWidget(valueRow(QStringLiteral("Bu dönem kullanılan"), days(b.usedThisPeriod), frame,
                                   QStringLiteral("staff-card-used")));
        layout->addWidget(divider(frame));
        // Goes below zero when more was used than earned. The row shows the negative number in the
        // error colour and the notice further down turns the sign: -3 gives "-3 gün" here and a
        // warning about 3 days taken in advance.
        const int remaining = b.remaining();
        layout->addWidget(valueRow(QStringLiteral("Kalan yıllık izin"), days(remaining), frame,
                                   QStringLiteral("staff-card-remaining"), true, remaining < 0 ? s.error : s.primary));

        QStringList sentences;
        sentences << QStringLiteral("İşe girişten beri hak edilen ") + QString::number(b.earnedTotal)
                         + QStringLiteral(" gün, kullanılan ") + QString::number(b.usedTotal) + QStringLiteral(" gün.");
        // Future leave is named apart from the balance. Without this sentence, someone who has
        // just entered a leave for next month would see the same balance as before and no reason
        // for it.
        if (b.plannedDays > 0)
            sentences << QStringLiteral("İleri tarihli ") + QString::number(b.plannedDays)
                             + QStringLiteral(" gün izin kaydı var (bakiyeden henüz düşülmedi).");
        // Needs a running period as well: before the first entitlement, the line at the top of the
        // balance already names the date on which it arises.
        if (b.nextAnniversary && start)
            sentences << QStringLiteral("Sonraki hak: ") + formatDateShort(*b.nextAnniversary)
                             + QStringLiteral(" tarihinde ") + QString::number(b.nextEntitlement)
                             + QStringLiteral(" gün.");
        if (b.nextAnniversary)
            sentences << QStringLiteral("İçinde bulunulan hizmet yılında ") + QString::number(b.daysIntoServiceYear)
                             + QStringLiteral(" gün geçti.");
        auto* paragraph = muted(sentences.join(QLatin1Char(' ')), 12, frame);
        paragraph->setObjectName(QStringLiteral("staff-card-summary-text"));
        layout->addWidget(paragraph);

        if (remaining < 0)
            layout->addWidget(notice(QStringLiteral("Kullanılan izin hak edilenden fazla: ")
                                         + QString::number(-remaining) + QStringLiteral(" gün avans izin görünüyor."),
                                     true, frame, QStringLiteral("staff-card-advance-warning")));
        // The emptiness test has to come first, since back() on an empty vector is undefined. The
        // last service year sets the minimum: 14 days entered against a statutory 20 give the
        // warning with both numbers, 20 entered give none. The text says that the minimum was used
        // in the calculation, so it has to change together with computeAnnualLeaveBalance().
        if (!b.serviceYears.empty() && m.annualLeaveEntitlementDays < b.serviceYears.back().statutoryDays)
            layout->addWidget(
                notice(QStringLiteral("YASAL ASGARİ ") + QString::number(b.serviceYears.back().statutoryDays)
                           + QStringLiteral(" GÜN — girilen hak (") + QString::number(m.annualLeaveEntitlementDays)
                           + QStringLiteral(" gün) bunun altında; hesapta yasal asgari sayıldı."),
                       true, frame, QStringLiteral("staff-card-statutory-warning")));
        if (!m.birthDate)
            layout->addWidget(
                notice(QStringLiteral("Doğum tarihi girilmemiş: 18 yaş ve altı ile 50 yaş ve üstü için 20 "
                                      "günlük alt sınır (İş Kanunu m.53) uygulanamıyor."),
                       false, frame, QStringLiteral("staff-card-no-birth-date")));
    }

    layout->addSpacing(8);
    layout->addWidget(bold(QStringLiteral("İzin türüne göre kullanılan"), 14, frame));
    layout->addWidget(valueRow(QString(), QStringLiteral("bu dönem · toplam"), frame, {}, false, s.onSurfaceVariant));
    // Both calls get the same leaves and the same today; only the first is given a lower bound.
    // at() throws on a missing key, so leaveDaysByType() has to return an entry for each kind in
    // kLeaveTypes, including those not taken. A row then reads like "5 gün · 12 gün": 5 in this
    // period, 12 in total.
    const std::map<LeaveType, int> period = leaveDaysByType(m_leaves, today, periodFrom);
    const std::map<LeaveType, int> total = leaveDaysByType(m_leaves, today);
    for (LeaveType type : kLeaveTypes)
        layout->addWidget(valueRow(leaveTypeLabel(type),
                                   QString::number(period.at(type)) + QStringLiteral(" gün · ")
                                       + QString::number(total.at(type)) + QStringLiteral(" gün"),
                                   frame, QStringLiteral("staff-card-type-") + leaveTypeName(type)));
    return frame;
}

QWidget* StaffCardScreen::recordsCard()
{
    const ColorScheme& s = AppTheme::current().scheme;
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(nullptr, &layout);
    frame->setObjectName(QStringLiteral("staff-card-records"));
    layout->addWidget(bold(QStringLiteral("İzin kayıtları"), 16, frame));
    // Has to come before the test for an empty list. A locked box also gives no leaves, and the
    // sentence that this member has no leave records could then be untrue.
    if (const QString locked = lockedSectionText({kLeaveRecordsBox}); !locked.isEmpty()) {
        layout->addWidget(muted(locked, 14, frame));
        return frame;
    }
    if (m_leaves.empty()) {
        layout->addWidget(muted(QStringLiteral("Bu personel için izin kaydı yok."), 14, frame));
        return frame;
    }
    for (const LeaveRecord& r : m_leaves) {
        auto* row = new QFrame(frame);
        row->setObjectName(QStringLiteral("staff-card-leave-") + r.id);
        // The row keeps just the id, and eventFilter() looks the record up in m_leaves when it is
        // clicked. reload() replaces rows and list together, so the id leads to the record that
        // was drawn.
        row->setProperty(kLeaveIdProperty, r.id);
        row->setCursor(Qt::PointingHandCursor);
        row->installEventFilter(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* title = plainLabel(leaveTypeLabel(r.leaveType) + QStringLiteral(" · ") + days(r.daysUsed()), 14, row);
        // The labels let the mouse through, so the row itself receives press and release. The
        // filter is installed on the row and compares the position with the row's own rectangle.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        QString sub = formatDateShort(r.startDate) + QStringLiteral(" – ") + formatDateShort(r.endDate);
        if (r.note && !r.note->isEmpty())
            sub += QStringLiteral(" · ") + *r.note;
        QLabel* subtitle = muted(sub, 12, row);
        subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        rowLayout->addLayout(texts, 1);
        auto* chevron = new QLabel(row);
        showIcon(chevron, QStringLiteral("chevron_right"), 20, s.onSurfaceVariant);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(chevron, 0, Qt::AlignVCenter);
        layout->addWidget(row);
    }
    return frame;
}

// Header and body are separate widgets in one card, and a click on the header only shows or hides
// the body. The table is therefore built with each rebuild, even while it is folded. Its rules do
// not depend on the member.
QWidget* StaffCardScreen::statutoryCard()
{
    const ColorScheme& s = AppTheme::current().scheme;
    QVBoxLayout* layout = nullptr;
    QFrame* frame = card(nullptr, &layout);

    auto* header = new QFrame(frame);
    header->setObjectName(QStringLiteral("staff-card-statutory"));
    header->setProperty(kStatutoryHeaderProperty, true);
    header->setCursor(Qt::PointingHandCursor);
    header->installEventFilter(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = bold(QStringLiteral("Yasal izin süreleri"), 16, header);
    QLabel* subtitle = muted(QStringLiteral("İş Kanunu ve 2429 sayılı Kanun"), 12, header);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    headerLayout->addLayout(texts, 1);
    auto* chevron = new QLabel(header);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerLayout->addWidget(chevron, 0, Qt::AlignVCenter);
    m_statutoryChevron = chevron;
    layout->addWidget(header);

    auto* body = new QWidget(frame);
    body->setObjectName(QStringLiteral("staff-card-statutory-body"));
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(10);
    for (const StatutoryLeaveRule& rule : statutoryLeaveRules()) {
        auto* item = new QVBoxLayout;
        item->setSpacing(2);
        item->addWidget(bold(rule.title, 14, body));
        item->addWidget(textLabel(rule.duration + payText(rule.pay), 13, body));
        if (rule.note)
            item->addWidget(muted(*rule.note, 12, body));
        QLabel* reference = plainLabel(rule.reference, 12, body);
        setTextColor(reference, s.outline);
        item->addWidget(reference);
        rows->addLayout(item);
    }
    // The host is written as plain text: nothing here opens a link.
    QLabel* source = plainLabel(QStringLiteral("Kaynak: mevzuat.gov.tr — 4857 sayılı İş Kanunu ve 2429 sayılı Kanun, "
                                               "güncel metin (erişim 05.10.2026). Süreler alt sınırdır; sözleşmeyle "
                                               "artırılabilir."),
                                12, body);
    source->setObjectName(QStringLiteral("staff-card-statutory-source"));
    setTextColor(source, s.outline);
    rows->addWidget(source);
    layout->addWidget(body);
    m_statutoryBody = body;
    // Applies the state kept from before the rebuild to the new widgets, so an open table does not
    // fold up when a leave is saved. Both member pointers have to be set by now, or the body would
    // ignore the state and the chevron would have no icon.
    setStatutoryOpen(m_statutoryOpen);
    return frame;
}

// The state is recorded even when the page has no table, and the next statutoryCard() picks it up.
// The null checks cover the page for a missing member; qobject_cast passes a null pointer through
// as null.
void StaffCardScreen::setStatutoryOpen(bool open)
{
    m_statutoryOpen = open;
    if (m_statutoryBody)
        m_statutoryBody->setVisible(open);
    if (auto* chevron = qobject_cast<QLabel*>(m_statutoryChevron))
        showIcon(chevron, open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 24,
                 AppTheme::current().scheme.onSurfaceVariant);
}

// Makes clicks out of mouse releases, because the rows and the header are plain frames without a
// clicked signal. Only a left release inside the widget counts, so pressing and then dragging away
// cancels, as with a button. Returning true ends the handling of the event; what matches nothing
// goes on to the base class.
bool StaffCardScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            if (widget->property(kStatutoryHeaderProperty).toBool()) {
                setStatutoryOpen(!m_statutoryOpen);
                return true;
            }
            // The record goes to openLeaveForm() by value, so a later reload() that replaces
            // m_leaves does not disturb the copy being edited.
            const QString id = widget->property(kLeaveIdProperty).toString();
            for (const LeaveRecord& r : m_leaves)
                if (!id.isEmpty() && r.id == id) {
                    startDetached(openLeaveForm(r), QStringLiteral("StaffCardScreen.openLeaveForm"));
                    return true;
                }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> StaffCardScreen::openLeaveForm(std::optional<LeaveRecord> existing)
{
    // The await lasts as long as the form is open, and this screen may be destroyed in that time.
    // After it, only self may be used, and only once it is tested.
    QPointer<StaffCardScreen> self(this);
    AppShell* shell = AppShell::of(this);
    // Tested before the form is made, so that no form is left without an owner.
    if (!shell)
        co_return;
    auto* form = new LeaveRecordFormScreen(std::move(existing), m_staffId);
    // A result that is empty or false, as when nothing was saved, leaves the page as it is.
    const QVariant result = co_await shell->push(form);
    if (self && result.toBool())
        self->reload();
}

} // namespace rudo
