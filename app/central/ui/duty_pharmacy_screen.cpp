/*
 * Shows the pharmacies on duty in one province, starting from the province of the user's profile.
 * The page is drawn from member state: load and pick change the provider, result or error and call
 * rebuild, while the text and district filters redraw the rows alone and fetch nothing. Loads are
 * numbered, so an answer that arrives after a newer load or another choice of province is dropped.
 * A header that is emptied and refilled carries the notices, province chips and summary, and the
 * rows below are handed over as builders that create the cards. Calls, directions and the e-Devlet
 * page all leave through open, which checks the address first.
 */
#include "central/ui/duty_pharmacy_screen.h"

#include "accounts/auth_controller.h"
#include "central/ui/notice_parts.h"
#include "core/background_tasks.h"
#include "core/safe_link.h"
#include "core/tr_date.h"
#include "core/turkish_text.h"
#include "core/url_launcher.h"
#include "system/http_fetch.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/style_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

using namespace agenda_ui;

namespace {

// Keeps ASCII digits only: "0 (000) 12-34" becomes "00001234". Text without digits gives an empty
// string, which buildCard takes as the sign to leave out the call button.
QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// Nobody logged in, no profile and a profile without a province all give an empty string, so
// callers need to handle just one case.
QString profileProvince()
{
    const std::optional<AppUser>& user = AuthController::instance().currentUser();
    if (!user || !user->profile)
        return {};
    return user->profile->province;
}

QPushButton* dutyActionButton(const QString& text, const QString& icon, const QString& key, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setIcon(MaterialIcons::icon(icon, s.primary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 5px 12px;"
                                         " color: %2; background: transparent; }")
                              .arg(rgb(s.outlineVariant), rgb(s.primary)));
    return button;
}

// The provider must not be null. rebuild tests m_provider before calling this, and the other
// caller walks the provider list.
bool dutySourceSet(const DutyProvider* provider) { return !isSourceAddressUnset(provider->endpoint()); }

// The provinces whose list this version can fetch.
std::vector<const DutyProvider*> fetchableDutyProviders()
{
    std::vector<const DutyProvider*> out;
    for (const DutyProvider* p : dutyProviders())
        if (dutySourceSet(p))
            out.push_back(p);
    return out;
}

// These two colours do not follow the theme, so they belong together: changing one alone can cost
// the notice its contrast in either theme.
const QColor kDayNoticeBackground(0xFF, 0xE0, 0xB2); // light orange
const QColor kDayNoticeText(0x4E, 0x34, 0x2E);       // dark brown

} // namespace

DutyPharmacyScreen::DutyPharmacyScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dutyPharmacyScreen"));
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("Nöbetçi Eczaneler"), this);
    m_refresh = appBarGlyphButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("duty-refresh"),
                                  bar);
    // This is the forced load; the loads at start and after a choice of province pass false.
    // rebuildHeader disables the button while a load runs.
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { startDetached(load(true), QStringLiteral("DutyPharmacyScreen")); });
    bar->addAction(m_refresh);
    root->addWidget(bar);

    // scrollColumn hands the scroll area back through this pointer, and the batched list further
    // down needs it.
    QScrollArea* area = nullptr;
    QVBoxLayout* column = scrollColumn(this, 760, {QMargins(16, 12, 16, 24), Qt::AlignTop, true, 10, 1}, &area);
    QWidget* host = column->parentWidget();

    auto* header = new QWidget(host);
    // rebuildHeader empties and refills this layout on every state change, so a widget that has to
    // survive must not be placed in it.
    m_header = new QVBoxLayout(header);
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(10);
    column->addWidget(header);

    // The field sits outside the rebuilt header, so redrawing during typing leaves its focus,
    // cursor and text alone.
    m_searchField = new QLineEdit(host);
    m_searchField->setObjectName(QStringLiteral("duty-search"));
    m_searchField->setPlaceholderText(QStringLiteral("Eczane, mahalle veya adres ara"));
    m_searchField->addAction(MaterialIcons::icon(QStringLiteral("search"), s.onSurfaceVariant, 20),
                             QLineEdit::LeadingPosition);
    m_searchField->setClearButtonEnabled(true);
    // Keeps the text and filters the list already loaded. pick does not clear it, so a search
    // stays in force when the province changes.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        rebuildRows();
    });
    column->addWidget(m_searchField);

    m_districts = new QWidget(host);
    // rebuildRows fills this row with one chip per district, and hides it when there are fewer
    // than two.
    auto* districtRow = new FlowLayout(m_districts, 8);
    districtRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_districts);

    m_empty = textLabel(QStringLiteral("Eşleşen eczane yok."), 14, host, QStringLiteral("muted"));
    m_empty->setObjectName(QStringLiteral("duty-empty"));
    m_empty->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_empty);

    auto* cards = new QWidget(host);
    cards->setObjectName(QStringLiteral("duty-list"));
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(8);
    column->addWidget(cards);
    m_list = new BatchedColumn(area, cardColumn, this);

    m_footer = textLabel(QString(), 12, host, QStringLiteral("muted"));
    m_footer->setObjectName(QStringLiteral("duty-footer"));
    column->addSpacing(8);
    column->addWidget(m_footer);
    column->addStretch(1);

    // The provider is chosen after all widgets exist, because rebuild uses them. Without a
    // provider for the profile's province nothing is fetched, and the first rebuild shows the
    // notice that explains it.
    m_provider = dutyProviderFor(profileProvince());
    rebuild();
    if (m_provider)
        startDetached(load(false), QStringLiteral("DutyPharmacyScreen"));
}

// Works on copies of the loaded items, so filtering and sorting leave m_result as it came. The
// district and the search text must both match; without a result the list is empty.
std::vector<DutyPharmacy> DutyPharmacyScreen::shownRows() const
{
    std::vector<DutyPharmacy> rows;
    if (!m_result)
        return rows;
    // The query and the row text are folded by the same function; folding only one side would lose
    // matches.
    const QString query = foldSearch(m_search);
    for (const DutyPharmacy& p : m_result->dutyList.items) {
        if (m_district && p.district != *m_district)
            continue;
        if (!query.isEmpty()) {
            // The blanks between the fields keep the end of one from running into the start of the
            // next.
            const QString haystack = foldSearch(p.name + QLatin1Char(' ') + p.address + QLatin1Char(' ') + p.district
                                                + QLatin1Char(' ') + p.neighborhood);
            if (!haystack.contains(query))
                continue;
        }
        rows.push_back(p);
    }
    // Sorts by district, then by name: (B, x), (A, z), (A, y) becomes (A, y), (A, z), (B, x). Rows
    // equal in both keep the order of the source.
    std::stable_sort(rows.begin(), rows.end(), [](const DutyPharmacy& a, const DutyPharmacy& b) {
        if (a.district != b.district)
            return a.district < b.district;
        return a.name < b.name;
    });
    return rows;
}

// Clears what belongs to the former province before anything is drawn. A district left over from
// it would filter the new list down to nothing, and the old result would stand under the new
// province's name.
void DutyPharmacyScreen::pick(const DutyProvider* provider)
{
    m_provider = provider;
    m_result.reset();
    m_sourceUnset = false;
    m_district.reset();
    rebuild();
    // A load for the former province may still be running. It is not cancelled; load drops its
    // result on return because its number and provider no longer match.
    startDetached(load(false), QStringLiteral("DutyPharmacyScreen"));
}

// Two counters do different jobs: m_latest names the newest load and m_running counts the
// unfinished ones. Picking province A and then B starts loads 1 and 2. When 1 returns, m_running
// falls from 2 to 1 and its result is dropped, as 1 is not the latest; the refresh button stays
// disabled until 2 returns and the count is 0.
QCoro::Task<> DutyPharmacyScreen::load(bool force)
{
    // Returns before the counters are touched, so a call without a province leaves no trace in
    // them.
    if (!m_provider)
        co_return;
    // pick can change m_provider during the wait, so the provider this load was started for is
    // kept locally for the comparison afterwards.
    const DutyProvider* provider = m_provider;
    const int started = ++m_latest;
    ++m_running;
    // The earlier error goes at once, but m_result is kept, so a refresh leaves the present list
    // on screen while it waits.
    m_error.reset();
    m_sourceUnset = false;
    rebuild();

    // The screen can be deleted during the wait; members are touched afterwards only when this
    // pointer is still set.
    QPointer<DutyPharmacyScreen> self(this);
    std::optional<DutyLoad> result;
    std::optional<QString> fetchError;
    bool sourceUnset = false;
    std::exception_ptr otherError;
    // Exceptions are only noted here and dealt with later, because the count must fall and the
    // page must be redrawn whatever the outcome.
    try {
        result = co_await DutyPharmacyService::instance().load(provider, force);
    } catch (const HttpFetchException& e) {
        // The details are copied out, since the exception object is not available after the
        // handler.
        fetchError = e.message();
        sourceUnset = e.isSourceNotSetUp();
    } catch (...) {
        otherError = std::current_exception();
    }
    if (self) {
        // Counted down before rebuild, which enables the refresh button only at zero, and also for
        // an outdated load, which would otherwise block the button for good.
        --m_running;
        // Only the latest load started for the chosen province shows its result.
        if (started == m_latest && provider == m_provider) {
            if (result) {
                // A new result replaces the old one whole, while a failed fetch drops the old one,
                // so an error notice and a list are never shown together. After any other
                // exception the earlier list stays.
                m_result = std::move(result);
            } else if (fetchError) {
                m_result.reset();
                // A source without an address is no failure to report: the
                // screen says where else to look.
                m_sourceUnset = sourceUnset;
                if (!sourceUnset)
                    m_error = fetchError;
            }
        }
        rebuild();
    }
    // Passed on only now, so the screen has left its loading state before whoever started the task
    // receives the exception. This happens even when the screen is gone.
    if (otherError)
        std::rethrow_exception(otherError);
}

// An empty value means all districts. The header does not depend on the district, so only the rows
// and district chips are redrawn.
void DutyPharmacyScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_district = district;
    rebuildRows();
}

// Uses the position when both coordinates are known, and otherwise searches for name, address and
// province as text. Latitude 41.5 and longitude 36.25 give "41.5,36.25", which is encoded as
// "41.5%2C36.25". QString::number writes a decimal point whatever the locale, so the comma can
// only be the separator.
QUrl DutyPharmacyScreen::directionsUrl(const DutyPharmacy& p, const QString& province)
{
    const QString query = p.lat && p.lon
                              ? QString::number(*p.lat, 'g', QLocale::FloatingPointShortest) + QLatin1Char(',')
                                    + QString::number(*p.lon, 'g', QLocale::FloatingPointShortest)
                              : p.name + QLatin1Char(' ') + p.address + QLatin1Char(' ') + province;
    QUrl url(DutySites::base(DutySites::Site::webMap) + QStringLiteral("/maps/search/"));
    // Encoding the value keeps an "&" or "#" in an address from ending the query parameter early.
    url.setQuery(QStringLiteral("api=1&query=") + QString::fromLatin1(QUrl::toPercentEncoding(query)));
    return url;
}

QString DutyPharmacyScreen::copyText(const DutyPharmacy& p)
{
    // Name and address always take the first two lines; district and phone follow only when they
    // are set.
    QStringList lines{p.name, p.address};
    if (!p.district.isEmpty())
        lines << p.district;
    if (!p.phone.isEmpty())
        lines << p.phone;
    return lines.join(QLatin1Char('\n'));
}

// Redraws everything that depends on the provider, the load state or the result. Filters call
// rebuildRows directly, so what this method writes must not depend on them.
void DutyPharmacyScreen::rebuild()
{
    rebuildHeader();
    rebuildRows();
    // Where the list comes from, as far as this version knows a source for it.
    const bool sourceSet = m_provider ? dutySourceSet(m_provider) : !fetchableDutyProviders().empty();
    // With no province chosen and none to fetch, the notice above says it all.
    if (!m_provider && !sourceSet) {
        m_footer->setText(QStringLiteral("Bu ekran tıbbi tavsiye vermez."));
        return;
    }
    // With a province chosen, its own source decides between the two texts; with none chosen, one
    // fetchable province is enough for the first.
    m_footer->setText(sourceSet
                          ? QStringLiteral("Liste, belediyenin açık veri hizmetinden alınır ve gün içinde değişebilir. "
                                           "Gitmeden eczaneyi arayarak doğrulayın. Bu ekran tıbbi tavsiye vermez. "
                                           "İlinizin nöbetçi listesi burada yoksa il eczacı odasının web sitesine "
                                           "bakın.")
                          : QStringLiteral("Nöbetçi eczane listesinin kaynağı bu sürümde ayarlanmamış; liste buradan "
                                           "alınamaz. Nöbetçi eczaneleri e-Devlet'te sorgulayabilir ya da il eczacı "
                                           "odasının web sitesine bakabilirsiniz. Bu ekran tıbbi tavsiye vermez."));
}

// Adds its parts from top to bottom, so the order of the blocks is the order on the page. Each
// block tests the state for itself and adds nothing when its condition fails.
void DutyPharmacyScreen::rebuildHeader()
{
    clearLayout(m_header);
    const ColorScheme& s = AppTheme::current().scheme;
    QWidget* host = m_header->parentWidget();
    // Needs a chosen province and no load under way, so a second click cannot start another forced
    // load beside the first. The province chips stay usable meanwhile.
    m_refresh->setEnabled(m_provider && m_running == 0);

    // Without a chosen province only the provinces whose list can be fetched
    // are offered, as the supported ones; with none, the page says so. With
    // none to fetch, a chosen province is not offered others either.
    const std::vector<const DutyProvider*> fetchable = fetchableDutyProviders();
    // The case with nothing to fetch is tested first, because the other two texts point to
    // supported provinces and no chips are offered then.
    if (!m_provider) {
        const QString province = profileProvince();
        QString text;
        if (fetchable.empty())
            text = QStringLiteral("Nöbetçi eczane listelerinin kaynağı bu sürümde ayarlanmamış; hiçbir ilin listesi "
                                  "buradan alınamaz. Nöbetçi eczaneleri e-Devlet'te sorgulayabilir ya da il eczacı "
                                  "odasının web sitesine bakabilirsiniz.");
        else if (province.trimmed().isEmpty())
            text = QStringLiteral("Üyelik profilinizde il yok. Aşağıdan bir il seçin.");
        else
            text = province
                   + QStringLiteral(" için otomatik nöbetçi eczane verisi henüz yok. Şu anda açık veri yayımlayan "
                                    "belediyelerin illeri destekleniyor; yeni iller eklendikçe otomatik görünür.");
        QFrame* notice = noticeBox(QStringLiteral("info"), text, secondaryContainer(), onSecondaryContainer(), host);
        notice->setObjectName(QStringLiteral("duty-province-notice"));
        m_header->addWidget(notice);
        addEDevletButton(host);
    }

    // The row is left out only when no province is chosen and none can be fetched, since it would
    // be a label without chips.
    if (m_provider || !fetchable.empty()) {
        auto* provinces = new QWidget(host);
        auto* provinceRow = new FlowLayout(provinces, 8);
        provinceRow->setContentsMargins(0, 0, 0, 0);
        QLabel* label = textLabel(m_provider ? QStringLiteral("İl:") : QStringLiteral("Desteklenen iller:"), 14,
                                  provinces);
        label->setObjectName(QStringLiteral("duty-province-label"));
        label->setWordWrap(false);
        provinceRow->addWidget(label);
        // Suppose there are three providers and one has a source address. With no province chosen
        // only that one is offered; once a province is chosen all three are. If none has an
        // address, the chosen province stands alone.
        std::vector<const DutyProvider*> offered = fetchable;
        if (m_provider)
            offered = fetchable.empty() ? std::vector<const DutyProvider*>{m_provider} : dutyProviders();
        for (const DutyProvider* p : offered) {
            QToolButton* chip = choiceChip(p->province(), p == m_provider, QStringLiteral("province-") + p->id(),
                                           provinces);
            connect(chip, &QToolButton::clicked, this, [this, p] { pick(p); });
            provinceRow->addWidget(chip);
            // Given a chip's height, the label can centre its text vertically beside the chips.
            label->setMinimumHeight(chip->sizeHint().height());
        }
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        m_header->addWidget(provinces);
    }

    // The circle appears only while there is no list to look at. During a refresh the earlier list
    // stays and the disabled button is the sign of the running load.
    if (m_running > 0 && !m_result) {
        auto* progress = new ProgressCircle(28, host);
        progress->setObjectName(QStringLiteral("duty-progress"));
        m_header->addWidget(progress, 0, Qt::AlignHCenter);
    }
    // Set by a load that found no source address, which also cleared the result. The provider is
    // tested because its province opens the text.
    if (m_sourceUnset && m_provider) {
        QFrame* unset = noticeBox(QStringLiteral("info"),
                                  m_provider->province()
                                      + QStringLiteral(" nöbetçi eczane listesinin kaynağı bu sürümde ayarlanmamış. "
                                                       "Nöbetçi eczaneleri e-Devlet'te sorgulayabilir ya da il eczacı "
                                                       "odasının web sitesine bakabilirsiniz."),
                                  secondaryContainer(), onSecondaryContainer(), host);
        unset->setObjectName(QStringLiteral("duty-source-unset"));
        m_header->addWidget(unset);
        addEDevletButton(host);
    }
    if (m_error) {
        QFrame* error = noticeBox(QStringLiteral("cloud_off"), QStringLiteral("Liste alınamadı: ") + *m_error,
                                  s.errorContainer, s.onErrorContainer, host);
        error->setObjectName(QStringLiteral("duty-error"));
        m_header->addWidget(error);
    }
    if (m_result) {
        const DutyList& list = m_result->dutyList;
        // The service has returned an earlier download together with the reason the current one
        // failed. Such a list can also get the day notice below, because the two checks are
        // independent.
        if (m_result->fallbackWarning) {
            QFrame* old = noticeBox(QStringLiteral("history"),
                                    QStringLiteral("Güncel liste alınamadı (") + *m_result->fallbackWarning
                                        + QStringLiteral("). ") + formatDateTimeShort(list.fetchedAt)
                                        + QStringLiteral(" tarihinde indirilen liste gösteriliyor."),
                                    s.errorContainer, s.onErrorContainer, host);
            old->setObjectName(QStringLiteral("duty-old-list"));
            m_header->addWidget(old);
        }
        // The day comes from TrClock. A list of another day is named by its date, and one without
        // a date gets a text of its own, as there is no day to name.
        if (!list.isForDay(TrClock::now().date())) {
            const QString text =
                list.date
                    ? QStringLiteral("Bu liste ") + formatDateLong(list.date->startOfDay())
                          + QStringLiteral(" tarihlidir; bugünün nöbet listesi henüz yayımlanmamış olabilir. Gitmeden "
                                           "eczaneyi arayarak doğrulayın.")
                    : QStringLiteral(
                        "Listenin hangi güne ait olduğu bilinmiyor; gitmeden eczaneyi arayarak doğrulayın.");
            QFrame* day = noticeBox(QStringLiteral("warning"), text, kDayNoticeBackground, kDayNoticeText, host);
            day->setObjectName(QStringLiteral("duty-day-notice"));
            m_header->addWidget(day);
        }
        // Counts the whole list, not the rows left by the filters: with 40 items and a district of
        // 3, it still says 40.
        QLabel* summary = textLabel(
            QStringLiteral("%1 nöbetçi eczane · ").arg(list.items.size())
                + (list.date ? formatDateLong(list.date->startOfDay()) : QStringLiteral("tarih bilinmiyor")),
            15, host);
        TextScale::setFont(summary, 15, QFont::Bold);
        summary->setObjectName(QStringLiteral("duty-summary"));
        m_header->addWidget(summary);
        // The list names its own provider, and that one's label wins. The chosen provider's label
        // is used only when no provider has the list's id.
        QString sourceLabel = m_provider ? m_provider->sourceLabel() : QString();
        for (const DutyProvider* p : dutyProviders())
            if (p->id() == list.providerId)
                sourceLabel = p->sourceLabel();
        QLabel* source = textLabel(QStringLiteral("Kaynak: ") + sourceLabel + QStringLiteral(" · indirildi ")
                                       + formatDateTimeShort(list.fetchedAt),
                                   12, host, QStringLiteral("muted"));
        source->setObjectName(QStringLiteral("duty-source"));
        m_header->addWidget(source);
    }
}

// Called below the province notice and below the unset-source notice. The first needs no chosen
// province and the second needs one, so the header gets this button at most once.
void DutyPharmacyScreen::addEDevletButton(QWidget* host)
{
    QPushButton* eDevlet = dutyActionButton(QStringLiteral("e-Devlet'te sorgula (tüm iller)"),
                                            QStringLiteral("open_in_new"), QStringLiteral("duty-edevlet"), host);
    connect(eDevlet, &QPushButton::clicked, this, [this] {
        open(
            QUrl(DutySites::base(DutySites::Site::eDevlet) + QStringLiteral("/saglik-titck-nobetci-eczane-sorgulama")));
    });
    m_header->addWidget(eDevlet, 0, Qt::AlignLeft);
}

// Redraws the district chips and the cards from the current result and filters. It also runs
// without a result, and then hides the search field, the chips and the empty note and clears the
// list.
void DutyPharmacyScreen::rebuildRows()
{
    // The chips are made anew each time because each one's look and click handler depend on the
    // district chosen at that moment.
    clearLayout(m_districts->layout());
    const bool listed = m_result.has_value();
    m_searchField->setVisible(listed);
    const QStringList districts = listed ? m_result->dutyList.districts() : QStringList();
    // With fewer than two districts there is nothing to choose between, so the row disappears.
    m_districts->setVisible(districts.size() >= 2);
    if (districts.size() >= 2) {
        QToolButton* all = choiceChip(QStringLiteral("Tüm ilçeler"), !m_district, QStringLiteral("district-all"),
                                      m_districts);
        connect(all, &QToolButton::clicked, this, [this] { chooseDistrict(std::nullopt); });
        m_districts->layout()->addWidget(all);
        for (const QString& d : districts) {
            // An empty optional equals no district, so without a choice only the chip for all
            // districts is marked.
            const bool chosen = m_district == d;
            QToolButton* chip = choiceChip(d, chosen, QStringLiteral("district-") + d, m_districts);
            // Tapping the chosen district again shows all districts.
            connect(chip, &QToolButton::clicked, this,
                    [this, d, chosen] { chooseDistrict(chosen ? std::nullopt : std::optional(d)); });
            m_districts->layout()->addWidget(chip);
        }
    }

    const std::vector<DutyPharmacy> rows = shownRows();
    // The note means that the filters or the list leave no row. Before a list has arrived it stays
    // hidden, so it is not mistaken for an answer.
    m_empty->setVisible(listed && rows.empty());
    std::vector<BatchedColumn::Builder> builders;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each builder holds its own copy of the pharmacy and position, because rows ends with
        // this method and a builder may be run later.
        const DutyPharmacy p = rows[i];
        const int position = static_cast<int>(i);
        builders.push_back([this, p, position](QWidget* parent) { return buildCard(p, position, parent); });
    }
    m_list->reset(std::move(builders));
}

// Builds one card, leaving out lines whose field is empty. The position is the place in the
// filtered and sorted list, so a pharmacy's object name can change with every filter.
QWidget* DutyPharmacyScreen::buildCard(const DutyPharmacy& p, int position, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pharmacy-%1").arg(position));
    styleBox(card, s.surfaceContainerLow, s.outlineVariant);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(4);
    QLabel* name = textLabel(p.name, 15, card);
    name->setObjectName(QStringLiteral("pharmacy-name"));
    TextScale::setFont(name, 15, QFont::Bold);
    v->addWidget(name);
    QStringList where;
    if (!p.district.isEmpty())
        where << p.district;
    if (!p.neighborhood.isEmpty())
        where << p.neighborhood;
    if (!where.isEmpty())
        v->addWidget(textLabel(where.join(QStringLiteral(" · ")), 13, card, QStringLiteral("muted")));
    if (!p.address.isEmpty())
        v->addWidget(textLabel(p.address, 13, card));
    if (!p.note.isEmpty()) {
        QLabel* note = textLabel(p.note, 13, card);
        TextScale::setFont(note, 13, QFont::Bold);
        note->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(rgb(s.tertiary)));
        v->addWidget(note);
    }

    auto* actions = new QWidget(card);
    auto* row = new FlowLayout(actions, 8);
    row->setContentsMargins(0, 6, 0, 0);
    // The button shows the phone as the source writes it, but dials the digits alone. Without
    // digits there is nothing to dial and no button.
    const QString digits = digitsOf(p.phone);
    if (!digits.isEmpty()) {
        QPushButton* call = dutyActionButton(p.phone, QStringLiteral("call"), QStringLiteral("duty-call"), actions);
        connect(call, &QPushButton::clicked, this, [this, digits] { open(QUrl(QStringLiteral("tel:") + digits)); });
        row->addWidget(call);
    }
    QPushButton* directions = dutyActionButton(QStringLiteral("Yol tarifi"), QStringLiteral("directions"),
                                               QStringLiteral("duty-directions"), actions);
    // Copied into the handler when the card is built. It matters only for a pharmacy without
    // coordinates, where it narrows the text search.
    const QString province = m_provider ? m_provider->province() : QString();
    connect(directions, &QPushButton::clicked, this, [this, p, province] { open(directionsUrl(p, province)); });
    row->addWidget(directions);
    QPushButton* copy = dutyActionButton(QStringLiteral("Kopyala"), QStringLiteral("content_copy"),
                                         QStringLiteral("duty-copy"), actions);
    // The handler keeps a copy of the pharmacy, as p is a reference that may not outlast the call.
    // The text is copied even when there is no snack bar host to say so.
    connect(copy, &QPushButton::clicked, this, [this, p] {
        QApplication::clipboard()->setText(copyText(p));
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->showMessage(QStringLiteral("Eczane bilgisi kopyalandı."));
    });
    row->addWidget(copy);
    v->addWidget(actions);
    return card;
}

void DutyPharmacyScreen::open(const QUrl& url)
{
    // Only web addresses with a host and phone numbers of digits leave here.
    const bool safe = url.scheme() == QLatin1String("tel") ? !url.path().isEmpty()
                                                           : safeHttpLink(url.toString()).has_value();
    // An address that fails the check never reaches the launcher. Both a refused address, such as
    // "tel:" without a number, and a failed launch end in the message below.
    if (safe && UrlLauncher::open(url))
        return;
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->showMessage(QStringLiteral("Bağlantı açılamadı."));
}

} // namespace rudo
