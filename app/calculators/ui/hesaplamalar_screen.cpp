/*
 * Shows the calculators as cards and sums up their sources, both from one constant list. The
 * position in that list ties everything together: build makes the card for it, a click passes it
 * to open, and open looks up the same entry, records its title and has its screen made for the
 * shell. The coverage sheet reads the list once, in its constructor, and groups the entries by the
 * same status that chooses a card's badge. Cards take their colours and sizes when they are made,
 * so a change of theme or text scale replaces them all.
 */
#include "calculators/ui/hesaplamalar_screen.h"

#include "calculators/ui/alkol_hesabi_screen.h"
#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/doz_ayari_screen.h"
#include "calculators/ui/duzeltilmis_kalsiyum_screen.h"
#include "calculators/ui/enteral_beslenme_screen.h"
#include "calculators/ui/eys_puan_screen.h"
#include "calculators/ui/kreatinin_klirensi_screen.h"
#include "calculators/ui/kredi_hesaplama_screen.h"
#include "calculators/ui/majistral_hesap_screen.h"
#include "calculators/ui/majistral_risk_screen.h"
#include "calculators/ui/ovulasyon_screen.h"
#include "calculators/ui/pediatrik_doz_screen.h"
#include "calculators/ui/vki_bmi_screen.h"
#include "calculators/ui/who_growth_extra_screen.h"
#include "calculators/ui/who_growth_screen.h"
#include "calculators/ui/yas_hesaplama_screen.h"
#include "system/usage_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Green shade 700 of the Material palette.
const QColor kCitedGreen(0x38, 0x8E, 0x3C);

// A card of the hub: round icon badge, bold title, source badge, chevron.
class CalculatorCard : public QAbstractButton {
public:
    // The definition is read only here and not kept; the click handler finds it again by index.
    // Object names count from 1, so index 0 becomes "calc-card-1". The button's text is not drawn
    // by paintEvent: the visible title is the label in the layout, while the text gives assistive
    // tools a name for the card.
    CalculatorCard(const CalculatorDef& def, int index)
    {
        setObjectName(QStringLiteral("calc-card-") + QString::number(index + 1));
        setText(def.title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // A button keeps its size hint as its least width; a card takes the
        // column's width and wraps its title instead.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const ColorScheme& s = AppTheme::current().scheme;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 10, 10);
        row->setSpacing(14);
        const int badgeSide = calcIconSize(40);
        auto* badge = MaterialIcons::label(def.icon, calcIconSize(22), s.onPrimaryContainer);
        badge->setObjectName(QStringLiteral("calc-icon"));
        badge->setFixedSize(badgeSide, badgeSide);
        badge->setAlignment(Qt::AlignCenter);
        // A radius of half the side turns the square label into a circle. The division is in whole
        // numbers, so a side of 40 gives 20 and a side of 41 gives 20 too.
        badge->setStyleSheet(
            QStringLiteral("background:%1; border-radius:%2px;").arg(s.primaryContainer.name()).arg(badgeSide / 2));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        auto* title = calcText(def.title, 15, QFont::Bold);
        title->setObjectName(QStringLiteral("calc-title"));
        // The text colour of the page, not the accent of text buttons.
        title->setStyleSheet(QStringLiteral("color:%1;").arg(s.onSurface.name()));
        row->addWidget(title, 1);
        const SourceStatus status = def.status();
        // A calculator that needs no source gets no mark at all, so the title reaches to the
        // chevron; the other two statuses differ in glyph, colour and tooltip.
        if (status != SourceStatus::notNeeded) {
            const bool cited = status == SourceStatus::cited;
            auto* mark = MaterialIcons::label(cited ? QStringLiteral("verified") : QStringLiteral("help_outline"),
                                              calcIconSize(20), cited ? kCitedGreen : s.error);
            mark->setObjectName(QStringLiteral("source-badge"));
            mark->setToolTip(cited ? QStringLiteral("Kaynak belirtilmiş") : QStringLiteral("Kaynak belirtilmemiş"));
            row->addWidget(mark, 0, Qt::AlignVCenter);
        }
        row->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), calcIconSize(22), s.onSurfaceVariant), 0,
                       Qt::AlignVCenter);
    }

    // The size questions go to the layout, so a title that wraps in a narrow column makes the card
    // taller. The constructor installs the layout, so it is there by the time a parent asks.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = AppTheme::current().scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The focus outline is 2 wide and centred on its path, so half of it, 1, lies outside the
        // path. The rectangle is drawn in by 1 on each side for that reason; without it the
        // outline would be cut off at the card's edge.
        p.setPen(QPen(hasFocus() ? s.primary : s.outlineVariant, hasFocus() ? 2 : 1));
        p.setBrush(isDown() ? s.surfaceContainerHigh : s.surfaceContainerLow);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};

// The glyph when the icon font has it, else a close one that it has.
QString iconOr(const QString& wanted, const QString& close)
{
    // The check is made on the resolved name, but the name is returned as it was given. The
    // substitute is not checked, so it has to be one that the font is known to have.
    return MaterialIcons::hasGlyph(MaterialIcons::resolve(wanted)) ? wanted : close;
}

// The argument only fits the signature of CalculatorDef::build and is not used. The screen comes
// back without a parent, so the caller has to take it over.
template <typename Screen>
QWidget* make(QWidget*)
{
    return new Screen;
}

// The key names the row, and the key with "-heading" names its text. A label "Kaynak eksik" with a
// count of 2 reads "Kaynak eksik (2)". The row has no parent until the caller adds it to a layout.
QWidget* groupHeading(const QString& icon, const QColor& colour, const QString& label, int count, const QString& key)
{
    auto* row = new QWidget;
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(MaterialIcons::label(icon, calcIconSize(20), colour), 0, Qt::AlignTop);
    auto* text = calcText(label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'), 15, QFont::Bold);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    text->setObjectName(key + QStringLiteral("-heading"));
    layout->addWidget(text, 1);
    return row;
}

QWidget* groupEntry(const QString& title, const QString& second, const QString& key)
{
    auto* entry = new QWidget;
    entry->setObjectName(key);
    auto* layout = new QVBoxLayout(entry);
    // The left margin of 28 is the heading's icon of 20 plus its spacing of 8, so entries line up
    // under the heading's text as long as calcIconSize(20) gives 20.
    layout->setContentsMargins(28, 2, 0, 2);
    layout->setSpacing(2);
    auto* titleLabel = calcText(title, 14, QFont::Medium);
    titleLabel->setObjectName(QStringLiteral("entry-title"));
    layout->addWidget(titleLabel);
    if (!second.isEmpty()) {
        auto* secondLabel = calcText(second, 12, QFont::Normal, QStringLiteral("muted"));
        secondLabel->setObjectName(QStringLiteral("entry-second"));
        layout->addWidget(secondLabel);
    }
    return entry;
}

} // namespace

QString SourceCoverageSheet::percentText(const SourceCoverage& coverage)
{
    return QStringLiteral("%") + QString::number(std::lround(coverage.percent()));
}

SourceCoverageSheet::SourceCoverageSheet(const QList<CalculatorDef>& calculators, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sources-dialog"));
    setWindowTitle(QStringLiteral("Kaynak durumu"));
    // This holds for a plain show(); QDialog::open, which showCoverage uses, makes the sheet
    // window-modal while it is up.
    setModal(true);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 8, 0, 0);
    root->setSpacing(0);
    // The drag handle of the sheet.
    auto* handle = new QFrame;
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background:%1; border-radius:2px;").arg(s.onSurfaceVariant.name()));
    root->addWidget(handle, 0, Qt::AlignHCenter);

    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("sources-sheet"));
    // The content follows the width of the view, and with no horizontal bar long texts have to
    // wrap; only the height scrolls.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(8);
    // The column is already set on the content at this point. QScrollArea needs that order: a
    // layout added after setWidget would leave the content invisible.
    area->setWidget(content);
    root->addWidget(area, 1);

    QList<SourceStatus> statuses;
    for (const CalculatorDef& def : calculators)
        statuses << def.status();
    const SourceCoverage coverage = SourceCoverage::of(statuses);

    column->addWidget(calcText(QStringLiteral("Kaynak durumu"), 20, QFont::Bold));
    auto* percent = calcText(percentText(coverage), 40, QFont::Bold);
    percent->setObjectName(QStringLiteral("sources-percent"));
    column->addWidget(percent);
    // The base is cited plus missing, so calculators that need no source are not in it: 10 cited
    // and 2 missing give 12 and 10 in the sentence.
    auto* summary = calcText(QStringLiteral("Kaynak gerektiren ") + QString::number(coverage.cited + coverage.missing)
                                 + QStringLiteral(" hesaplayıcının ") + QString::number(coverage.cited)
                                 + QStringLiteral(" tanesinde ekranda kaynak belirtilmiş."),
                             14);
    summary->setObjectName(QStringLiteral("sources-summary"));
    column->addWidget(summary);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("sources-bar"));
    // The bar counts tenths of a percent, finer than the whole number above it: 92.3 percent sets
    // 923 while the text shows "%92".
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(std::lround(coverage.percent() * 10)));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    column->addWidget(m_bar);
    column->addWidget(calcText(QStringLiteral("Yüzde = kaynağı gösterilen ÷ kaynak gerektiren hesaplayıcı. Saf "
                                              "aritmetik/takvim hesapları ile henüz hazır olmayan araçlar yüzdeye "
                                              "katılmaz. Her hesaplayıcının kaynakları kendi ekranının altındadır."),
                               12, QFont::Normal, QStringLiteral("muted")));

    struct Group {
        SourceStatus status;
        QString label;
        QColor colour;
        QString icon;
        QString key;
    };
    // The order of this table is the order of the groups on the sheet, and the keys become the
    // object names of headings and entries. A new status would need a row here, or its calculators
    // would not be listed.
    const Group groups[] = {
        {SourceStatus::cited, QStringLiteral("Kaynak belirtilmiş"), kCitedGreen, QStringLiteral("verified"),
         QStringLiteral("group-cited")},
        {SourceStatus::missing, QStringLiteral("Kaynak eksik"), s.error, QStringLiteral("help_outline"),
         QStringLiteral("group-missing")},
        {SourceStatus::notNeeded, QStringLiteral("Kaynak gerekmez"), s.outline, QStringLiteral("functions"),
         QStringLiteral("group-not-needed")},
    };
    for (const Group& group : groups) {
        // The pointers lead into the caller's list, which is not changed during the loop, so they
        // stay valid. Scanning the whole list for each group keeps the members in the hub's
        // display order.
        QList<const CalculatorDef*> members;
        for (const CalculatorDef& def : calculators)
            if (def.status() == group.status)
                members << &def;
        if (members.isEmpty())
            continue;
        column->addWidget(groupHeading(group.icon, group.colour, group.label, int(members.size()), group.key));
        for (const CalculatorDef* def : members) {
            QString second;
            // Taking the first source relies on the cited status going only to entries that have
            // one, as first() needs a list that is not empty. One source is shown alone; with
            // three, the first is followed by "(+2 kaynak daha)". For a missing source the second
            // line stays empty and groupEntry leaves it out.
            if (group.status == SourceStatus::cited) {
                second = def->sources.first();
                if (def->sources.size() >= 2)
                    second += QStringLiteral(" (+") + QString::number(def->sources.size() - 1)
                              + QStringLiteral(" kaynak daha)");
            } else if (group.status == SourceStatus::notNeeded) {
                second = def->note.value_or(QString());
            }
            column->addWidget(groupEntry(def->title, second, group.key + QStringLiteral("-entry")));
        }
    }
    column->addStretch(1);

    // The button sits below the scroll area rather than in it, so it stays in view however long
    // the groups are.
    auto* close = new QPushButton(QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("sources-close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 12);
    buttons->addStretch(1);
    buttons->addWidget(close);
    root->addLayout(buttons);

    // The sheet takes nine tenths of the host window's height, within limits. A host of 800 by 600
    // gives 640 by 540; one of 400 by 300 gives 400 by 320, since 270 is raised to the least
    // height. Without a parent there is nothing to measure and a fixed size is used.
    if (parent && parent->window()) {
        const QSize host = parent->window()->size();
        resize(std::min(host.width(), 640), std::max(320, host.height() * 9 / 10));
    } else {
        resize(560, 640);
    }
}

QString HesaplamalarScreen::title() { return QStringLiteral("Hesaplamalar"); }

namespace {

// These plain functions are what the list stores, so that filling the list makes no screen; one is
// made each time open calls the entry's build.
QWidget* buildWhoGrowth(QWidget* c) { return make<WhoGrowthScreen>(c); }
QWidget* buildWhoGrowthExtra(QWidget* c) { return make<WhoGrowthExtraScreen>(c); }
QWidget* buildEnteralBeslenme(QWidget* c) { return make<EnteralBeslenmeScreen>(c); }
QWidget* buildYasHesaplama(QWidget* c) { return make<YasHesaplamaScreen>(c); }
QWidget* buildVkiBmi(QWidget* c) { return make<VkiBmiScreen>(c); }
QWidget* buildAlkolHesabi(QWidget* c) { return make<AlkolHesabiScreen>(c); }
QWidget* buildDuzeltilmisKalsiyum(QWidget* c) { return make<DuzeltilmisKalsiyumScreen>(c); }
QWidget* buildPediatrikDoz(QWidget* c) { return make<PediatrikDozScreen>(c); }
QWidget* buildKreatininKlirensi(QWidget* c) { return make<KreatininKlirensiScreen>(c); }
QWidget* buildDozAyari(QWidget* c) { return make<DozAyariScreen>(c); }
QWidget* buildKredi(QWidget* c) { return make<KrediHesaplamaScreen>(c); }
QWidget* buildOvulasyon(QWidget* c) { return make<OvulasyonScreen>(c); }
QWidget* buildEysPuan(QWidget* c) { return make<EysPuanScreen>(c); }
QWidget* buildMajistral(QWidget* c) { return make<MajistralHesapScreen>(c); }
QWidget* buildMajistralRisk(QWidget* c) { return make<MajistralRiskScreen>(c); }

} // namespace

// The list is made on the first call and lives until the program ends, so the returned reference
// and the indexes held by the cards stay valid. The glyph checks of iconOr therefore run once, at
// that first call. Display order is the order here, and moving an entry also changes the object
// name of its card. An entry with no sources needs a note that says why, as the paediatric dose
// has; leaving out both gives it no reason for being without a source.
const QList<CalculatorDef>& HesaplamalarScreen::calculators()
{
    // Icons that the system's Material font may lack fall back to close ones
    // that it has. A blood drop for the laboratory test, the pharmacy sign for
    // the placement of pharmacies.
    static const QList<CalculatorDef> list{
        {QStringLiteral("Yaşa Göre Büyüme (Boy, Ağırlık, VKİ)"), QStringLiteral("straighten_outlined"), buildWhoGrowth,
         WhoGrowthScreen::sources()},
        {QStringLiteral("Baş Çevresi, Kol Çevresi (MUAC) ve Boya Göre Ağırlık"),
         QStringLiteral("child_friendly_outlined"), buildWhoGrowthExtra, WhoGrowthExtraScreen::sources()},
        {QStringLiteral("Enteral Beslenme - Tıbbi Mama Kalori Hesaplama"), QStringLiteral("local_dining_outlined"),
         buildEnteralBeslenme, EnteralBeslenmeScreen::sources()},
        {QStringLiteral("Yaş Hesaplama"), QStringLiteral("cake_outlined"), buildYasHesaplama,
         YasHesaplamaScreen::sources(), QStringLiteral("Saf takvim hesabı (yıl/ay/gün farkı).")},
        {QStringLiteral("VKİ/BMI Hesabı"),
         QStringLiteral("fitness_center_outlined"),
         buildVkiBmi,
         {QStringLiteral("DSÖ yetişkin VKİ sınıflaması (18 yaş ve üzeri)")}},
        {QStringLiteral("Alkol Hesabı"), QStringLiteral("local_bar_outlined"), buildAlkolHesabi,
         AlkolHesabiScreen::sources()},
        {QStringLiteral("Albumin ile Düzeltilmiş Serum Kalsiyum Hesaplama"), QStringLiteral("bloodtype_outlined"),
         buildDuzeltilmisKalsiyum, DuzeltilmisKalsiyumScreen::sources()},
        {QStringLiteral("Pediatrik doz hesaplayıcı"),
         QStringLiteral("child_care_outlined"),
         buildPediatrikDoz,
         {},
         QStringLiteral("Aritmetik: doz değeri kullanıcıdan gelir (ilacın KÜB/prospektüsü esastır).")},
        {QStringLiteral("Kreatinin Klirensi (Cockcroft-Gault) Hesaplama"), QStringLiteral("water_drop_outlined"),
         buildKreatininKlirensi, KreatininKlirensiScreen::sources()},
        {QStringLiteral("Doz Ayarı Asistanı (böbrek / karaciğer)"), QStringLiteral("tune"), buildDozAyari,
         DozAyariScreen::sources()},
        {KrediHesaplamaScreen::title(), QStringLiteral("account_balance_outlined"), buildKredi,
         KrediHesaplamaScreen::sources()},
        {QStringLiteral("Ovulasyon Hesaplama"), iconOr(QStringLiteral("egg_alt_outlined"), QStringLiteral("egg")),
         buildOvulasyon, OvulasyonScreen::sources()},
        {EysPuanScreen::title(), QStringLiteral("local_pharmacy_outlined"), buildEysPuan, EysPuanScreen::sources()},
        {MajistralHesapScreen::title(), QStringLiteral("calculate_outlined"), buildMajistral,
         MajistralHesapScreen::sources()},
        {MajistralRiskScreen::title(),
         iconOr(QStringLiteral("health_and_safety_outlined"), QStringLiteral("verified_user")), buildMajistralRisk,
         MajistralRiskScreen::sources()},
    };
    return list;
}

HesaplamalarScreen::HesaplamalarScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hesaplamalarScreen"));
    setWindowTitle(title());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(title(), this);
    m_info = new QToolButton;
    m_info->setObjectName(QStringLiteral("sources-info"));
    m_info->setToolTip(QStringLiteral("Kaynak durumu"));
    m_info->setAccessibleName(QStringLiteral("Kaynak durumu"));
    m_info->setIconSize(QSize(24, 24));
    m_info->setAutoRaise(true);
    connect(m_info, &QToolButton::clicked, this, [this] { showCoverage(); });
    bar->addAction(m_info);
    root->addWidget(bar);
    m_column = calcPageColumn(this);
    m_column->setSpacing(8);
    // The key is taken along with the first build, so that later change events are compared with
    // the look the cards were really made in.
    m_appearance = calcAppearanceKey();
    build();
}

void HesaplamalarScreen::build()
{
    const AppTheme& theme = AppTheme::current();
    // The colour of the app bar's text.
    m_info->setIcon(MaterialIcons::icon(QStringLiteral("info_outline"),
                                        theme.isDark() ? theme.scheme.onSurface : QColor(Qt::white)));
    // The column is emptied first, because build runs again after a change of appearance and would
    // otherwise add a second set of cards below the old one and its stretch.
    clearLayout(m_column);
    const QList<CalculatorDef>& list = calculators();
    for (int i = 0; i < list.size(); ++i) {
        auto* card = new CalculatorCard(list[i], i);
        // The index is captured by value, since the loop variable is gone when the click comes.
        connect(card, &QAbstractButton::clicked, this, [this, i] { open(i); });
        m_column->addWidget(card);
    }
    m_column->addStretch(1);
}

void HesaplamalarScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The rebuild is handed to calcRebuildLater rather than run here: build replaces the child
    // widgets, and the change event is still being handled at this point.
    if (calcAppearanceChanged(event, m_appearance))
        calcRebuildLater(this, [this] { build(); });
}

// The index must lie within the list, as at() does not accept another. The record comes before the
// search for the shell, so an opening is counted even when no shell is found. Its key holds the
// title, as in "arac:hesaplama/Yaş Hesaplama", so a renamed calculator is counted under a new key
// from then on. The screen is made only once there is a shell to take it, so none is left without
// an owner.
void HesaplamalarScreen::open(int index)
{
    const CalculatorDef& def = calculators().at(index);
    // Not waited for: the usage service never throws and writes at once.
    UsageService::instance().recordModule(QStringLiteral("arac:hesaplama/") + def.title);
    if (AppShell* shell = AppShell::of(this))
        shell->push(def.build(this)); // nothing comes back from a calculator
}

void HesaplamalarScreen::showCoverage()
{
    // One sheet at a time: a second click while it is open does nothing.
    if (m_sheet)
        return;
    m_sheet = new SourceCoverageSheet(calculators(), this);
    // Closing has to delete the sheet, because only then does the QPointer become null and let the
    // check above pass. A sheet that was merely hidden would block the next opening. A fresh one
    // also picks up the theme then in force.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

} // namespace rudo
