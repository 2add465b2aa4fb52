/*
 * Lists the chambers as cards that are created once; a search only shows or hides them. redraw
 * applies both inputs, the query text and the logged-in user, and runs at the end of construction,
 * on each text change and on each change signal of the auth controller. It also keeps the
 * own-chamber section current, replacing its card when the chamber differs but handing the
 * existing news card the new chamber. The cards call back into the screen for opening and copying,
 * so the desktop and clipboard work sits in one place.
 */
#include "central/ui/chambers_screen.h"

#include "accounts/auth_controller.h"
#include "central/ui/chamber_news_card.h"
#include "central/ui/feed_widgets.h"
#include "core/safe_link.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/choice_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo {

// Reads the current user afresh on each call, which is how redraw notices a login, a logout or a
// changed province.
std::optional<Chamber> ownChamber()
{
    const std::optional<AppUser>& user = AuthController::instance().currentUser();
    if (!user || !user->profile)
        return std::nullopt;
    return chamberForProvince(user->profile->province);
}

// A card is fixed once built: its labels and chips are filled here and have no setter, so a
// changed chamber needs a new card. The body reads m_chamber because the parameter has already
// been moved from.
ChamberCard::ChamberCard(Chamber chamber, bool highlighted, std::function<void(const QUrl&)> open,
                         std::function<void(const Chamber&)> copy, QWidget* parent)
    : QFrame(parent), m_chamber(std::move(chamber))
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The style is tied to a property and not to the object name, because the screen gives each
    // card its own object name after construction.
    setProperty("chamberCard", true);
    setStyleSheet(QStringLiteral("QFrame[chamberCard=\"true\"] { background: %1; border-radius: 12px; }")
                      .arg(rgb(highlighted ? s.primaryContainer : s.surfaceContainerLow)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 10, 12);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plainLabel(m_chamber.name, 15, this, QFont::Bold);
    name->setObjectName(QStringLiteral("oda-ad"));
    texts->addWidget(name);
    auto* provinces = plainLabel(m_chamber.provinces.join(QStringLiteral(", ")), 12, this);
    provinces->setObjectName(QStringLiteral("oda-iller"));
    setTextColor(provinces, s.onSurfaceVariant);
    texts->addWidget(provinces);
    if (!m_chamber.contact.isEmpty()) {
        auto* contact = plainLabel(m_chamber.contact, 13, this);
        contact->setObjectName(QStringLiteral("oda-yetkili"));
        QFont italic = contact->font();
        italic.setItalic(true);
        contact->setFont(italic);
        texts->addWidget(contact);
    }
    top->addLayout(texts, 1);
    auto* copyButton = feedGlyphButton(QStringLiteral("content_copy"), QStringLiteral("Bilgileri kopyala"),
                                       QStringLiteral("oda-kopyala"), 18, this);
    connect(copyButton, &QToolButton::clicked, this, [this, copy] { copy(m_chamber); });
    top->addWidget(copyButton, 0, Qt::AlignTop);
    column->addLayout(top);

    if (!m_chamber.address.isEmpty()) {
        auto* address = plainLabel(m_chamber.address, 13, this);
        address->setObjectName(QStringLiteral("oda-adres"));
        column->addWidget(address);
    }

    auto* chipHost = new QWidget(this);
    auto* chips = new FlowLayout(chipHost, 8, 6);
    if (!m_chamber.phone.isEmpty()) {
        auto* phone = actionChip(QStringLiteral("phone"), m_chamber.phone, QStringLiteral("oda-tel"), chipHost);
        // The chip shows the number as written, while the address it opens is reduced to what can
        // be dialled.
        const QUrl address = phoneAddress(m_chamber.phone);
        connect(phone, &QToolButton::clicked, this, [open, address] { open(address); });
        chips->addWidget(phone);
    }
    if (!m_chamber.email.isEmpty()) {
        auto* mail = actionChip(QStringLiteral("mail"), QStringLiteral("E-posta"), QStringLiteral("oda-eposta"),
                                chipHost);
        const QUrl address(QStringLiteral("mailto:") + m_chamber.email.trimmed());
        connect(mail, &QToolButton::clicked, this, [open, address] { open(address); });
        chips->addWidget(mail);
    }
    // Only a site that is a web address is offered.
    if (const auto site = safeHttpLink(m_chamber.website)) {
        auto* web = actionChip(QStringLiteral("open_in_new"), QStringLiteral("Web sitesi"), QStringLiteral("oda-web"),
                               chipHost);
        // The address is parsed as already encoded text, so an escape in it such as %20 is kept
        // and not encoded a second time.
        const QUrl address = QUrl::fromEncoded(site->toUtf8());
        connect(web, &QToolButton::clicked, this, [open, address] { open(address); });
        chips->addWidget(web);
    }
    // Without any chip the host is hidden, so the column does not reserve spacing for an empty
    // row.
    chipHost->setVisible(chips->count() > 0);
    column->addWidget(chipHost);
}

// Builds the address character by character: "+90 (000) 12-3" becomes "tel:+90000123". The
// explicit range accepts ASCII digits only, where QChar::isDigit would also take digits of other
// scripts. Text without digits or a plus gives a bare "tel:".
QUrl ChamberCard::phoneAddress(const QString& phone)
{
    QString digits;
    for (const QChar c : phone)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            digits += c;
    return QUrl(QStringLiteral("tel:") + digits);
}

ChambersScreen::ChambersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chambersScreen"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Bölge Eczacı Odaları"), this));

    auto* searchBand = new QWidget(this);
    auto* searchRow = new QHBoxLayout(searchBand);
    searchRow->setContentsMargins(12, 10, 12, 6);
    m_search = new QLineEdit(searchBand);
    m_search->setObjectName(QStringLiteral("oda-ara"));
    m_search->setPlaceholderText(QStringLiteral("Oda ya da il adı (ör. Bayburt)"));
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(860);
    searchRow->addWidget(m_search);
    root->addWidget(searchBand);

    QVBoxLayout* column = scrollColumn(this, 860, ColumnStyle{QMargins(12, 6, 12, 16), Qt::AlignTop, true, 10, 1});
    QWidget* host = column->parentWidget();

    // The section starts with just its heading; redraw adds the card and the news below it once an
    // own chamber is known.
    m_ownSection = new QWidget(host);
    m_ownSection->setObjectName(QStringLiteral("oda-kendi-bolum"));
    m_ownColumn = new QVBoxLayout(m_ownSection);
    m_ownColumn->setContentsMargins(0, 0, 0, 8);
    m_ownColumn->setSpacing(8);
    auto* ownLabel = plainLabel(QStringLiteral("KENDİ ODANIZ"), 12, m_ownSection, QFont::Bold);
    setTextColor(ownLabel, s.primary);
    m_ownColumn->addWidget(ownLabel);
    column->addWidget(m_ownSection);

    m_empty = textLabel(QStringLiteral("Eşleşen oda yok."), 14, host, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("oda-bos"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);

    // The same two handlers serve every listed card, and being copied into each card they may
    // outlive this constructor.
    const auto opener = [this](const QUrl& address) { open(address); };
    const auto copier = [this](const Chamber& chamber) { copy(chamber); };
    for (const Chamber& chamber : allChambers()) {
        auto* card = new ChamberCard(chamber, false, opener, copier, host);
        card->setObjectName(QStringLiteral("oda-") + chamber.name);
        m_cards.append(card);
        column->addWidget(card);
    }

    auto* source = textLabel(QStringLiteral("Kaynak: Türk Eczacıları Birliği — Bölge Eczacı Odaları · 25.09.2026"), 11,
                             host, QStringLiteral("muted"));
    source->setObjectName(QStringLiteral("oda-kaynak"));
    column->addWidget(source);
    auto* note = textLabel(
        QStringLiteral("60 oda, 81 il. Bir oda birden çok ile bakabilir. Başkan adları TEB kayıtlarında "
                       "çoğunlukla girilmemiştir."),
        11, host, QStringLiteral("muted"));
    column->addWidget(note);

    // Qt drops the signal's text argument here; redraw reads the query from the field itself, so
    // both signals can share it.
    connect(m_search, &QLineEdit::textChanged, this, &ChambersScreen::redraw);
    connect(&AuthController::instance(), &AuthController::changed, this, &ChambersScreen::redraw);
    // Sets the first visibility and fills the own section. It has to follow the creation of the
    // search field, the cards, the empty label and the section, all of which it uses.
    redraw();
}

QList<Chamber> ChambersScreen::shownChambers() const
{
    QList<Chamber> shown;
    // isVisibleTo asks whether the card would show if its parent did, so the answer is right even
    // before the screen is shown. isVisible would be false for every card then.
    for (ChamberCard* card : m_cards)
        if (card->isVisibleTo(card->parentWidget()))
            shown.append(card->chamber());
    return shown;
}

void ChambersScreen::redraw()
{
    const QString query = m_search->text();
    // Cards are matched to the results by comparing whole chambers, so their order stays that of
    // allChambers whatever order the search returns.
    const QList<Chamber> results = searchChambers(query);
    for (ChamberCard* card : m_cards)
        card->setVisible(results.contains(card->chamber()));
    m_empty->setVisible(results.isEmpty());

    const std::optional<Chamber> own = ownChamber();
    // A query of blanks counts as empty. During a search the section is only hidden, and its card
    // and news are still kept up to date below.
    const bool showOwn = own && query.trimmed().isEmpty();
    if (own && (!m_ownCard || m_ownCard->chamber() != *own)) {
        // Deleting the widget also takes it out of its layout. On the first pass the pointer is
        // null, which delete accepts.
        delete m_ownCard;
        m_ownCard = new ChamberCard(
            *own, true, [this](const QUrl& address) { open(address); },
            [this](const Chamber& chamber) { copy(chamber); }, m_ownSection);
        m_ownCard->setObjectName(QStringLiteral("oda-kendi"));
        // Index 1 is right below the heading at index 0, so a replaced card stays above the news
        // card, which was appended at the end.
        m_ownColumn->insertWidget(1, m_ownCard);
    }
    // The news card is created at the first own chamber, and its constructor starts the first
    // load. Later redraws, one per keystroke, pass through setChamber, which loads only when the
    // name differs, so typing fetches nothing.
    if (own) {
        if (!m_ownNews) {
            m_ownNews = new ChamberNewsCard(
                *own, [this](const QString& link) { openWebLink(this, link); }, 5, m_ownSection);
            m_ownColumn->addWidget(m_ownNews);
        } else {
            m_ownNews->setChamber(*own);
        }
        m_ownNews->setObjectName(QStringLiteral("oda-haber-") + own->name);
    }
    // After a logout there is no own chamber: the existing card and news card are kept but hidden
    // with the section.
    m_ownSection->setVisible(showOwn);
}

void ChambersScreen::open(const QUrl& address) { openOutsideAddress(this, address); }

QString ChambersScreen::copyText(const Chamber& c)
{
    QStringList lines;
    // The order of this list is the order of the copied lines. A chamber with only a name and a
    // phone number gives two lines.
    for (const QString& field : {c.name, c.contact, c.phone, c.email, c.website, c.address})
        if (!field.isEmpty())
            lines << field;
    return lines.join(QLatin1Char('\n'));
}

void ChambersScreen::copy(const Chamber& chamber)
{
    QGuiApplication::clipboard()->setText(copyText(chamber));
    // The clipboard is already filled at this point, so a missing snack bar host costs only the
    // message.
    if (SnackBarHost* bar = SnackBarHost::of(this)) {
        bar->hideMessage();
        bar->showMessage(QStringLiteral("Oda bilgileri kopyalandı"), 2000);
    }
}

} // namespace rudo
