/*
 * Gives access to a drug's KÜB and KT documents, in a card with a row per document and in a
 * compact column of shortcut buttons. Both need KubRepository to be loaded, look the drug up by
 * barcode and then build their widgets. Rows and shortcuts open a document through
 * kubBelgesiniAc(), which takes the stored file or downloads it first and then hands it to
 * DocumentLauncher. The callers mark themselves busy before the wait and clear that afterwards,
 * with QPointer guards for widgets destroyed meanwhile. Errors from opening end as snack bar
 * messages when a host is there.
 */
#include "drugs/ui/kub_section.h"

#include "core/background_tasks.h"
#include "core/document_launcher.h"
#include "core/mask_home_dir.h"
#include "core/titck_site.h"
#include "drugs/kub_repository.h"
#include "drugs/paid_drug.h"
#include "system/usage_service.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo {

// A small turning progress circle.
class KubSpinner : public QWidget {
public:
    // The explicit hide() at the end keeps the circle from appearing along with its parent, and
    // makes isHidden() a usable state for Kisayol::aciliyor().
    KubSpinner(int size, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("kub-ilerleme"));
        setFixedSize(size, size);
        m_timer.setInterval(40);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // 24 degrees every 40 ms: 15 steps, or 600 ms, make a full turn, and the remainder
            // keeps the angle below 360.
            m_angle = (m_angle + 24) % 360;
            update();
        });
        hide();
    }
    void setColor(const QColor& color) { m_color = color; }

protected:
    // The timer runs while the circle is shown and stops in hideEvent(), so an idle row causes no
    // repaints.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A ninth of the width, but at least 2: the row's circle of 22 gets about 2.4, while the
        // shortcut's circle of 14 would get about 1.6 and is raised to 2.
        const qreal pen = qMax(2.0, width() / 9.0);
        // Without a call of setColor() the colour is invalid and the palette's highlight colour is
        // used.
        QPen line(m_color.isValid() ? m_color : palette().color(QPalette::Highlight), pen);
        line.setCapStyle(Qt::RoundCap);
        p.setPen(line);
        // A pen paints half its width to either side of the path, so the path is moved inwards to
        // keep the stroke within the widget.
        const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
        // QPainter counts in sixteenths of a degree and anticlockwise, hence the factor 16 and the
        // minus sign for a clockwise turn. The arc of 270 degrees leaves a quarter open, which
        // makes the turning visible.
        p.drawArc(r, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    QColor m_color;
    int m_angle = 0;
};

namespace {

constexpr double kBaslikBoyu = 16;
constexpr double kSatirBoyu = 15;
constexpr double kKucukBoyu = 12;
constexpr double kKisayolBoyu = 11;

const QString kAramaEtiketi = QStringLiteral("TİTCK'de ara");

QString rgbaText(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel* kucukMetin(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The wording can include names from the document list, which must not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextScale::setFont(label, kKucukBoyu);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(color)));
    return label;
}

// Asked for at each use instead of stored, so a new label gets the colour of the theme in force at
// that moment.
QColor soluk() { return AppTheme::current().scheme.onSurfaceVariant; }

// A failure other than a download error, caught where the opening was asked
// for: shown and recorded.
void kayitHatasiniBildir(SnackBarHost* host, const QString& error, const QString& where)
{
    // Masked once, ahead of both uses, so the record and the message get the same masked text. The
    // record is made even when host is null.
    const QString masked = maskHomeDir(error);
    UsageService::instance().recordError(masked, std::nullopt, where);
    if (host)
        host->showMessage(QStringLiteral("Belge kaydedilemedi: ") + masked);
}

} // namespace

// Marks a match for which kontrolEdilmeli() is true, in the card's match line and on the
// shortcuts.
QColor kubKontrolRengi() { return QColor(0xEF, 0x6C, 0x00); }

// Day and month are padded to two digits; an invalid date gives an empty string.
QString kubTarihMetni(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

void titckKubAramasiniAc() { QDesktopServices::openUrl(QUrl(TitckSite::kubKtPage())); }

// False means a download error, already reported here if a host was found. True means the document
// is on the device, even when DocumentLauncher refused to open it. Other exceptions pass through
// to the caller. address is a copy owned by the coroutine and context is used before the first
// wait alone, but repository is a reference and must outlive the wait.
QCoro::Task<bool> kubBelgesiniAc(QWidget* context, KubRepository& repository, QString address)
{
    // The host found now still shows the notice when the screen has gone.
    QPointer<SnackBarHost> host = context ? SnackBarHost::of(context) : nullptr;
    // A stored document skips the download below.
    std::optional<QString> path = repository.cihazdaki(address);
    if (!path) {
        std::optional<KubIndirmeHatasi> failure;
        try {
            path = co_await repository.indir(address);
        } catch (const KubIndirmeHatasi& e) {
            failure = e;
        }
        if (failure) {
            if (host) {
                const QString text = maskHomeDir(failure->mesaj());
                // When the error suggests a search, the message stays until dismissed, so that
                // there is time to use its button; other errors are shown as a plain message.
                if (failure->aramaOner())
                    host->showMessage(text, SnackBarHost::kUntilDismissed,
                                      SnackBarHost::Action{kAramaEtiketi, titckKubAramasiniAc});
                else
                    host->showMessage(text);
            }
            co_return false;
        }
    }
    // A returned value is the reason for a refusal; nothing returned means the launch was
    // accepted.
    if (const auto refusal = DocumentLauncher::open(*path)) {
        if (host)
            host->showMessage(QStringLiteral("PDF açılamadı: ") + maskHomeDir(*refusal));
    }
    co_return true;
}

// --- BelgeSatiri ---

BelgeSatiri::BelgeSatiri(const QString& baslik, const std::optional<QDate>& tarih, const QString& adres,
                         QWidget* parent)
    : QWidget(parent), m_adres(adres), m_tarih(tarih)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(MaterialIcons::label(QStringLiteral("picture_as_pdf"), 28, QColor(0xC6, 0x28, 0x28), this), 0,
                   Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(baslik, this);
    title->setObjectName(QStringLiteral("kub-belge-baslik"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    TextScale::setFont(title, kSatirBoyu, QFont::Medium);
    texts->addWidget(title);
    m_alt = kucukMetin(QString(), soluk(), this);
    m_alt->setObjectName(QStringLiteral("kub-belge-alt"));
    texts->addWidget(m_alt);
    row->addLayout(texts, 1);

    m_dugme = new QPushButton(this);
    m_dugme->setObjectName(QStringLiteral("kub-belge-ac"));
    m_dugme->setAutoDefault(false);
    m_dugme->setCursor(Qt::PointingHandCursor);
    TextScale::setFont(m_dugme, 14, QFont::DemiBold);
    m_dugme->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: 6px 12px; }"
                       "QPushButton:hover { background: %2; border-radius: 16px; }")
            .arg(rgb(AppTheme::current().scheme.primary), rgb(AppTheme::current().scheme.surfaceContainerHigh)));
    row->addWidget(m_dugme, 0, Qt::AlignVCenter);
    m_ilerleme = new KubSpinner(22, this);
    row->addWidget(m_ilerleme, 0, Qt::AlignVCenter);
    connect(m_dugme, &QPushButton::clicked, this, [this] {
        // Blocks a second start while one is running, so a row has one download at a time.
        if (!m_mesgul)
            startDetached(ac(), QStringLiteral("BelgeSatiri.ac"));
    });

    // Whether the document is already stored; a failed check counts as not stored.
    try {
        m_cihazda = KubRepository::instance().cihazdaki(m_adres).has_value();
    } catch (...) {
        m_cihazda = false;
    }
    // Uses the label, the button, the circle and m_cihazda, so it has to come after all of them
    // are set.
    yenile();
}

// Joins what is known: the approval date, the mark for a stored document, or both with a middle
// dot between. With neither the string is empty and yenile() hides the label.
QString BelgeSatiri::altSatir() const
{
    QStringList parts;
    if (m_tarih)
        parts << QStringLiteral("onay ") + kubTarihMetni(*m_tarih);
    if (m_cihazda)
        parts << QStringLiteral("cihazda");
    return parts.join(QStringLiteral(" · "));
}

// Derives what the row shows from m_tarih, m_cihazda and m_mesgul, so it has to run after a change
// of any of them. Button and circle are opposites: while one is visible the other is hidden.
void BelgeSatiri::yenile()
{
    const QString alt = altSatir();
    m_alt->setText(alt);
    m_alt->setVisible(!alt.isEmpty());
    m_dugme->setText(m_cihazda ? QStringLiteral("Aç") : QStringLiteral("İndir ve aç"));
    m_dugme->setVisible(!m_mesgul);
    m_ilerleme->setVisible(m_mesgul);
}

// Runs one opening from click to finish. Host and address are taken before the wait, because the
// row may be gone after it, and the row's members are not touched again until self has been
// checked.
QCoro::Task<> BelgeSatiri::ac()
{
    QPointer<BelgeSatiri> self(this);
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    const QString adres = m_adres;
    m_mesgul = true;
    yenile();
    bool acildi = false;
    std::optional<QString> hata;
    try {
        acildi = co_await kubBelgesiniAc(this, KubRepository::instance(), adres);
    } catch (...) {
        hata = exceptionText(std::current_exception());
    }
    // Comes before the check of self, so a failure is still recorded, and shown if the host is
    // there, when the row was destroyed during the wait.
    if (hata)
        kayitHatasiniBildir(host, *hata, QStringLiteral("KubSection"));
    if (!self)
        co_return;
    // Set on success but not cleared on failure, so a document known to be stored stays marked as
    // stored.
    if (acildi)
        m_cihazda = true;
    // Reached after success and failure alike, so the button comes back in both cases.
    m_mesgul = false;
    yenile();
}

// --- Kisayol ---

Kisayol::Kisayol(const QString& etiket, const QString& adres, const QColor& renk, QWidget* parent)
    : QPushButton(etiket, parent), m_etiket(etiket), m_adres(adres)
{
    setObjectName(etiket == QStringLiteral("KT") ? QStringLiteral("kub-kisayol-kt")
                                                 : QStringLiteral("kub-kisayol-kub"));
    setFixedSize(46, 26);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    TextScale::setFont(this, kKisayolBoyu, QFont::ExtraBold);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                 " border-radius: 6px; padding: 0px; }"
                                 "QPushButton:hover { background: %2; }"
                                 "QPushButton:disabled { color: %3; border-color: %3; }")
                      .arg(rgb(renk), rgbaText(renk, 0.08), rgbaText(renk, 0.38)));
    m_ilerleme = new KubSpinner(14, this);
    m_ilerleme->setColor(renk);
    // The circle is in no layout and is centred by hand: x = (46 - 14) / 2 = 16 and y = (26 - 14)
    // / 2 = 6. The numbers must follow the fixed size set above and the circle's size.
    m_ilerleme->move((46 - 14) / 2, (26 - 14) / 2);
}

void Kisayol::setAciliyor(bool aciliyor)
{
    // The circle's hidden flag is the state itself, with no separate field to keep in step. A call
    // that changes nothing ends here.
    if (aciliyor == this->aciliyor())
        return;
    // The progress circle takes the label's place.
    setText(aciliyor ? QString() : m_etiket);
    m_ilerleme->setVisible(aciliyor);
}

// isHidden() and not isVisible(): the latter is also false while a parent is not shown, although
// the button is busy.
bool Kisayol::aciliyor() const { return !m_ilerleme->isHidden(); }

// --- KubSection ---

KubSection::KubSection(const PaidDrug& drug, QWidget* parent) : QFrame(parent), m_barkod(drug.barcode)
{
    setObjectName(QStringLiteral("ilac-kub"));
    setProperty("card", true);
    // Hidden until kur() has built the content, so no empty frame appears while the repository
    // loads.
    hide();
    startDetached(yukle(), QStringLiteral("KubSection.yukle"));
}

QCoro::Task<> KubSection::yukle()
{
    // The section may be destroyed while the repository loads, so kur() runs only if it still
    // exists.
    QPointer<KubSection> self(this);
    co_await KubRepository::instance().ensureLoaded();
    if (self)
        kur();
}

// Meant to run once, as it installs the layout; yukle() is its caller and is started by the
// constructor.
void KubSection::kur()
{
    const KubRepository& repo = KubRepository::instance();
    // Returning here skips the show() at the end, so without data the card stays hidden.
    if (repo.isEmpty())
        return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* heading = new QLabel(QStringLiteral("KÜB ve Kullanma Talimatı"), this);
    heading->setObjectName(QStringLiteral("kub-baslik"));
    TextScale::setFont(heading, kBaslikBoyu, QFont::DemiBold);
    column->addWidget(heading);

    // A match can carry either address, both or neither, and a row is added for each one present.
    // The line about the matched product follows in any of these cases.
    if (const auto belge = repo.forBarcode(m_barkod)) {
        if (belge->kubUrl)
            column->addWidget(
                new BelgeSatiri(QStringLiteral("Kısa Ürün Bilgisi (KÜB)"), belge->kubTarihi, *belge->kubUrl, this));
        if (belge->ktUrl)
            column->addWidget(
                new BelgeSatiri(QStringLiteral("Kullanma Talimatı (KT)"), belge->ktTarihi, *belge->ktUrl, this));
        QString line = QStringLiteral("TİTCK'deki ürün: ") + belge->urunAdi;
        if (!belge->ekBilgi.isEmpty())
            line += QStringLiteral(" · ") + belge->ekBilgi;
        line += QStringLiteral(" — eşleşme: ") + belge->eslesmeMetni() + QStringLiteral(".");
        // Tells which listed product the documents belong to, in orange instead of the muted
        // colour when the match has to be checked.
        auto* match = kucukMetin(line, belge->kontrolEdilmeli() ? kubKontrolRengi() : soluk(), this);
        match->setObjectName(QStringLiteral("kub-eslesme"));
        column->addWidget(match);
    } else {
        auto* none = kucukMetin(QStringLiteral("Bu ürün TİTCK KÜB / KT listesiyle otomatik eşleşmedi "
                                               "(tıbbi malzemelerde KÜB yoktur)."),
                                soluk(), this);
        none->setObjectName(QStringLiteral("kub-eslesmedi"));
        column->addWidget(none);
        // Without a match there is no address to open, so the way on is a search on the TİTCK
        // page.
        auto* search = new QPushButton(kAramaEtiketi, this);
        search->setObjectName(QStringLiteral("kub-titckde-ara"));
        search->setAutoDefault(false);
        search->setCursor(Qt::PointingHandCursor);
        const QColor primary = AppTheme::current().scheme.primary;
        search->setIcon(MaterialIcons::icon(QStringLiteral("search"), primary, 18));
        TextScale::setFont(search, 14, QFont::DemiBold);
        search->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                             " padding: 6px 8px; text-align: left; }"
                                             "QPushButton:hover { background: %2; border-radius: 16px; }")
                                  .arg(rgb(primary), rgb(AppTheme::current().scheme.surfaceContainerHigh)));
        connect(search, &QPushButton::clicked, this, [] { titckKubAramasiniAc(); });
        column->addWidget(search, 0, Qt::AlignLeft);
    }

    // The source line depends on the repository's own data and not on a match, so it also appears
    // under the notice that nothing matched.
    if (const auto kunye = repo.kunye()) {
        QString line = QStringLiteral("Kaynak: ") + kunye->kaynak;
        if (kunye->kaynakTarihi)
            line += QStringLiteral(", ") + kubTarihMetni(*kunye->kaynakTarihi);
        line += QStringLiteral(". Açılan belge cihazda saklanır, sonra internetsiz açılır.");
        auto* source = kucukMetin(line, soluk(), this);
        source->setObjectName(QStringLiteral("kub-kaynak"));
        column->addWidget(source);
    }
    show();
}

// Collected from the child tree in order of creation, KÜB before KT. The list is empty until kur()
// has added rows.
std::vector<BelgeSatiri*> KubSection::satirlar() const
{
    const QList<BelgeSatiri*> rows = findChildren<BelgeSatiri*>();
    return {rows.begin(), rows.end()};
}

// --- KubKisayollari ---

KubKisayollari::KubKisayollari(const PaidDrug& drug, QWidget* parent)
    : QWidget(parent), m_barkod(drug.barcode), m_kolon(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("kub-kisayollari"));
    m_kolon->setContentsMargins(0, 0, 0, 0);
    m_kolon->setSpacing(4);
    // With the repository already loaded the buttons are there as soon as the constructor returns;
    // otherwise the widget stays hidden until yukle() has built them.
    if (KubRepository::instance().isLoaded()) {
        kur();
    } else {
        hide();
        startDetached(yukle(), QStringLiteral("KubKisayollari.yukle"));
    }
}

QCoro::Task<> KubKisayollari::yukle()
{
    QPointer<KubKisayollari> self(this);
    co_await KubRepository::instance().ensureLoaded();
    if (!self)
        co_return;
    kur();
    show();
}

void KubKisayollari::kur()
{
    const auto belge = KubRepository::instance().forBarcode(m_barkod);
    // No match, or a match without addresses, gives no shortcut.
    if (!belge || (!belge->kubUrl && !belge->ktUrl))
        return;
    const bool kontrol = belge->kontrolEdilmeli();
    const QColor renk = kontrol ? kubKontrolRengi() : AppTheme::current().scheme.primary;
    // Second line of the tooltip, filled for a match that has to be checked: it names the listed
    // product, so the user can compare it with the drug.
    const QString ek = kontrol ? QStringLiteral("\nTİTCK'deki ürün: ") + belge->urunAdi
                                     + QStringLiteral(" — ürünü kontrol edin")
                               : QString();
    // What this lambda captures by reference is used during kur() alone. The click handler inside
    // it outlives kur() and therefore takes its own copy of adres.
    const auto ekle = [&](const QString& etiket, const QString& adres, const QString& ipucu,
                          const std::optional<QDate>& tarih) {
        auto* button = new Kisayol(etiket, adres, renk, this);
        QString tip = ipucu;
        if (tarih)
            tip += QStringLiteral(" — onay ") + kubTarihMetni(*tarih);
        button->setToolTip(tip + ek);
        connect(button, &QPushButton::clicked, this, [this, adres] {
            // m_acilan is shared by the whole column, so while one document is being opened a
            // click on either shortcut starts nothing.
            if (!m_acilan)
                startDetached(ac(adres), QStringLiteral("KubKisayollari.ac"));
        });
        m_kolon->addWidget(button);
    };
    if (belge->kubUrl)
        ekle(QStringLiteral("KÜB"), *belge->kubUrl, QStringLiteral("Kısa Ürün Bilgisi"), belge->kubTarihi);
    if (belge->ktUrl)
        ekle(QStringLiteral("KT"), *belge->ktUrl, QStringLiteral("Kullanma Talimatı"), belge->ktTarihi);
}

std::vector<Kisayol*> KubKisayollari::kisayollar() const
{
    const QList<Kisayol*> buttons = findChildren<Kisayol*>();
    return {buttons.begin(), buttons.end()};
}

// Shows m_acilan on the buttons: while it is set they are disabled and the one with the same
// address turns its circle; once it is empty they get their labels back and can be clicked.
void KubKisayollari::durumuGoster()
{
    for (Kisayol* button : kisayollar()) {
        button->setEnabled(!m_acilan);
        button->setAciliyor(m_acilan && *m_acilan == button->adres());
    }
}

// adres is taken by value, so the coroutine owns it during the wait. m_acilan is set before that
// wait, which is what blocks further clicks.
QCoro::Task<> KubKisayollari::ac(QString adres)
{
    QPointer<KubKisayollari> self(this);
    QPointer<SnackBarHost> host = SnackBarHost::of(this);
    m_acilan = adres;
    durumuGoster();
    std::optional<QString> hata;
    try {
        // The returned bool is not used: unlike a row, a shortcut does not show whether its
        // document is stored.
        co_await kubBelgesiniAc(this, KubRepository::instance(), adres);
    } catch (...) {
        hata = exceptionText(std::current_exception());
    }
    if (hata)
        kayitHatasiniBildir(host, *hata, QStringLiteral("KubKisayollari"));
    if (!self)
        co_return;
    // Emptied before durumuGoster(), which reads it to enable the buttons again, after a failure
    // as well as after success.
    m_acilan.reset();
    durumuGoster();
}

} // namespace rudo
