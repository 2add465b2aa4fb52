/*
 * Builds the card that lists the pharmacopoeia monographs matched to a drug's active substances.
 * The constructor runs the match once and keeps the result; with no match it hides the frame and
 * returns before creating any child, so the later methods test m_matches or m_search before
 * acting. Otherwise it stacks, for each match, an optional note and its entry blocks, then a
 * footer and the search button. Colours that follow the theme are set in restyle(), which event()
 * runs again when the appearance key has changed.
 */
#include "drugs/ui/turk_farmakopesi_section.h"

#include "drugs/ui/turk_farmakopesi_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace rudo {
namespace {

// Orange notes, readable on the light and the dark card.
QColor noteColor() { return AppTheme::current().isDark() ? QColor(0xFFB74D) : QColor(0xE65100); }

// Joins the primary colour and the text scale into one comparable text: "#336699" and 1.5 give
// "#3366991.5". A change in either makes event() restyle the card.
QString appearanceKey() { return AppTheme::current().scheme.primary.name() + QString::number(TextScale::factor()); }

// An exact match gives an empty text, which tells the constructor to add no note label. The other
// kinds quote m.ifade, so the reader sees which expression the note is about.
QString noteOf(const TfIlacEslesmesi& m)
{
    switch (m.eslesme) {
    case TfEslesme::tam:
        return {};
    case TfEslesme::hidrat:
        return QStringLiteral("«") + m.ifade + QStringLiteral("» su içeriği farklı yazılmış monografla eşleşti.");
    case TfEslesme::tuz:
        return QStringLiteral("«") + m.ifade
               + QStringLiteral(
                   "» tuz ya da hidrat yazımı farklı monograflarla eşleşti — ürünün etkin maddesini kontrol edin.");
    }
    return {};
}

// The first place of publication without its trailing " (TF…)" part.
QString ilkYer(const TfKayit& k)
{
    // first() needs a non-empty list.
    if (k.yayinYerleri.isEmpty())
        return {};
    // Static, so the pattern is compiled once. It is anchored at the end and allows no inner
    // parentheses: "s. 12 (TF 34)" becomes "s. 12", while "(TF 34) s. 12" stays as it is.
    static const QRegularExpression tfPart(QStringLiteral("\\s*\\(TF[^()]*\\)\\s*$"));
    QString place = k.yayinYerleri.first();
    place.remove(tfPart);
    return place.trimmed();
}

QWidget* entryBlock(const TfKayit& k, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("tf-section-entry"));
    auto* v = new QVBoxLayout(block);
    v->setContentsMargins(0, 6, 0, 0);
    v->setSpacing(2);
    // The label shows rich text, so the names are escaped; a "<" or "&" in a title would otherwise
    // be read as markup.
    QString title = QStringLiteral("<b>") + k.ad().toHtmlEscaped() + QStringLiteral("</b>");
    if (!k.latince.isEmpty())
        title += QStringLiteral("&nbsp;&nbsp;<i>") + k.latince.toHtmlEscaped() + QStringLiteral("</i>");
    auto* name = new QLabel(title, block);
    name->setObjectName(QStringLiteral("tf-section-name"));
    name->setTextFormat(Qt::RichText);
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextScale::setFont(name, 14);
    v->addWidget(name);
    // Number, first place and source each get their own label; empty ones are skipped so that they
    // leave no blank row.
    for (const QString& line :
         {k.tfNo, ilkYer(k), k.kaynakAdi().isEmpty() ? QString() : QStringLiteral("Kaynak: ") + k.kaynakAdi()}) {
        if (line.isEmpty())
            continue;
        auto* l = textLabel(line, 12.5, block, QStringLiteral("muted"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        v->addWidget(l);
    }
    return block;
}

} // namespace

TurkFarmakopesiSection::TurkFarmakopesiSection(const std::optional<QString>& etkinMadde, QWidget* parent)
    : QFrame(parent), m_matches(turkFarmakopesiFor(etkinMadde))
{
    setObjectName(QStringLiteral("tf-section"));
    // The explicit hide() keeps the frame hidden when its parent is shown. m_search stays null and
    // no layout exists from here on.
    if (m_matches.empty()) {
        hide();
        return;
    }
    setProperty("card", true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 10);
    v->setSpacing(4);
    auto* heading = textLabel(QStringLiteral("Türk Farmakopesi"), 16, this);
    TextScale::setFont(heading, 16, QFont::Bold);
    v->addWidget(heading);

    for (const TfIlacEslesmesi& m : m_matches) {
        const QString note = noteOf(m);
        if (!note.isEmpty()) {
            auto* l = textLabel(note, 12.5, this);
            // restyle() finds the notes by this object name, so both places must use the same
            // text.
            l->setObjectName(QStringLiteral("tf-section-note"));
            v->addSpacing(4);
            v->addWidget(l);
        }
        // The cap holds for each match, not for the whole card: matches with 6 and 3 entries show
        // 4 + 3 = 7 blocks. The explicit template argument is needed because size() and
        // kMaxEntries differ in type.
        const std::size_t shown = std::min<std::size_t>(m.kayitlar.size(), kMaxEntries);
        for (std::size_t i = 0; i < shown; ++i)
            v->addWidget(entryBlock(m.kayitlar[i], this));
    }

    v->addSpacing(8);
    auto* footer = textLabel(
        QStringLiteral("TİTCK Türk Farmakopesi 2017 ve Ek 7.1–7.3 dizinleri (") + kTurkFarmakopesiHost
            + QStringLiteral(") · Alındığı tarih: 06.10.2026. Monograf metni telif kapsamında olduğu "
                             "için uygulamada yoktur; farmakopenizde cilt ve sayfadan açın."),
        11.5, this, QStringLiteral("muted"));
    footer->setObjectName(QStringLiteral("tf-section-footer"));
    QFont italic = footer->font();
    italic.setItalic(true);
    footer->setFont(italic);
    v->addWidget(footer);

    m_search = new QPushButton(QStringLiteral("Farmakope dizininde ara"), this);
    m_search->setObjectName(QStringLiteral("tf-section-search"));
    // Inside a dialog a push button is auto-default and could be pressed by Enter; this one reacts
    // only when it is used itself.
    m_search->setAutoDefault(false);
    m_search->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_search, 14, QFont::DemiBold);
    connect(m_search, &QPushButton::clicked, this, &TurkFarmakopesiSection::openIndex);
    v->addWidget(m_search, 0, Qt::AlignLeft);

    // Comes last because restyle() works on the note labels and the button, which must exist by
    // now. Storing the key first lets event() ignore changes that leave the appearance as it is.
    m_appearance = appearanceKey();
    restyle();
}

void TurkFarmakopesiSection::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    const QString orange = noteColor().name();
    for (QLabel* note : findChildren<QLabel*>(QStringLiteral("tf-section-note")))
        note->setStyleSheet(QStringLiteral("color: %1;").arg(orange));
    if (m_search) {
        const int icon = scaled(18);
        m_search->setIcon(MaterialIcons::icon(QStringLiteral("menu_book"), s.primary, icon));
        m_search->setIconSize(QSize(icon, icon));
        // The hover background is the primary colour at alpha 20 of 255, about 8 percent, so it is
        // passed as separate red, green and blue values.
        m_search->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                               " border-radius: 18px; padding: 8px 12px; }"
                                               "QPushButton:hover { background: rgba(%2, %3, %4, 20); }")
                                    .arg(s.primary.name())
                                    .arg(s.primary.red())
                                    .arg(s.primary.green())
                                    .arg(s.primary.blue()));
    }
}

bool TurkFarmakopesiSection::event(QEvent* event)
{
    const auto type = event->type();
    // A card without matches has no children to restyle. For the others the key comparison drops
    // events that change neither the primary colour nor the text scale.
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ApplicationFontChange) && !m_matches.empty()) {
        const QString key = appearanceKey();
        if (key != m_appearance) {
            m_appearance = key;
            restyle();
        }
    }
    return QFrame::event(event);
}

void TurkFarmakopesiSection::openIndex()
{
    if (m_matches.empty())
        return;
    // The screen is created only once a shell is found, so none is left without an owner. Its
    // search starts with the expression of the first match, even when several substances matched.
    if (AppShell* shell = AppShell::of(this))
        shell->push(new TurkFarmakopesiScreen(m_matches.front().ifade)); // nothing comes back
}

} // namespace rudo
