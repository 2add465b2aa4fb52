/*
 * Gives the reminder screens their common steps: finding the page for a reminder, reading the
 * reminders, and showing their count on the bell. Page lookups return builders, so a page is
 * created only when the builder is called, and an empty builder means there is nothing to open. A
 * failed read comes back as text in the same variant that otherwise holds the entries, so callers
 * check which of the two they got.
 */
#include "personal_hub/ui/reminder_screen_support.h"

#include "accounts/app_feature.h"
#include "accounts/auth_controller.h"
#include "accounts/user_access.h"
#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "core/storage_error.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/loan_list_screen.h"
#include "office/ui/fire_extinguisher_screens.h"
#include "office/ui/scale_calibration_screens.h"
#include "office/ui/vehicle_list_screen.h"
#include "personal/record_box.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "reference/ui/placeholder_page.h"
#include "system/usage_service.h"
#include "widgets/page_keys.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace rudo {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each call of the builder makes a new, parentless Screen, which the caller has to take over.
template <class Screen>
PageBuilder direct()
{
    return [] { return new Screen; };
}

// A screen of a module that registers its page under the key; until it does,
// the shared placeholder page under the module's title.
PageBuilder keyedSupportPage(const QString& key, const QString& title)
{
    // The title is captured by value because the fallback can run after this function has returned
    // and its argument is gone.
    return pageByKey(key, [title] {
        auto* page = new QWidget;
        buildPlaceholderPage(page, title);
        return page;
    });
}

} // namespace

// Ids are matched by prefix, so "kira_12" opens the lease contracts, while "eczane_veri" must
// match in full. No prefix here begins another, so the order of the tests does not affect the
// result.
PageBuilder reminderTarget(const QString& id)
{
    if (id.startsWith(u"cek_senet_"_s))
        return keyedSupportPage(PageKey::FinancialDocumentsScreen, u"Çek/Senet Takibi"_s);
    if (id.startsWith(u"terazi_"_s))
        return direct<ScaleCalibrationListScreen>();
    if (id.startsWith(u"yangin_"_s))
        return direct<FireExtinguisherListScreen>();
    if (id.startsWith(u"kira_"_s))
        return keyedSupportPage(PageKey::LeaseContractListScreen, u"Kira Sözleşmeleri Takibi"_s);
    if (id.startsWith(u"izin_"_s))
        return keyedSupportPage(PageKey::LeaveRecordListScreen, u"Personel İzin Takibi"_s);
    if (id.startsWith(u"arac_"_s))
        return direct<VehicleListScreen>();
    if (id.startsWith(u"kkart_"_s))
        return direct<CreditCardListScreen>();
    if (id.startsWith(u"bkredi_"_s))
        return direct<LoanListScreen>();
    if (id.startsWith(u"randevu_"_s) || id.startsWith(u"doktor_"_s))
        return direct<AppointmentListScreen>();
    if (id.startsWith(u"ozelgun_"_s) || id.startsWith(u"dogumgunu_"_s))
        return direct<SpecialDayListScreen>();
    if (id == u"eczane_veri"_s)
        return keyedSupportPage(PageKey::PharmacyAnalysisScreen, u"Eczane Analizi"_s);
    return {}; // "sigorta_", "belge_", "vergi_"
}

bool personalRecordsAvailable()
{
    return UserAccess::instance().isEnabledFor(AppFeature::personal,
                                               AuthController::instance().currentUser().has_value());
}

QString personalLoginText() { return u"Bu bölüm için giriş yapmanız gerekiyor."_s; }

std::variant<std::vector<ReminderEntry>, QString> loadReminders(const QString& where)
{
    try {
        return ReminderService().collect();
    } catch (const StorageError&) {
        // The text is masked before it is used, so the recorded error and the one on screen both
        // leave out the home directory. Exceptions other than StorageError pass through to the
        // caller.
        const QString message = u"Hatırlatmalar okunamadı: "_s + maskHomeDir(exceptionText(std::current_exception()));
        UsageService::instance().recordError(message, std::nullopt, where);
        return message;
    }
}

QString missingRemindersText(const QStringList& boxes)
{
    return lockedSourcesText(boxes, u"hatırlatmaları bu listede yok"_s);
}

void showBellCount(QWidget* bell, QLabel* badge, QLabel* lock, int count, const QString& missing)
{
    badge->setText(QString::number(count));
    // Runs after the new text is set, because the badge's width, and with it its position, depends
    // on the digits.
    placeBellBadges(bell, badge, lock);
    badge->setVisible(count > 0 && missing.isEmpty());
    lock->setVisible(!missing.isEmpty());
    bell->setToolTip(missing.isEmpty() ? QStringLiteral("Hatırlatmalar") : QStringLiteral("Hatırlatmalar\n") + missing);
}

void placeBellBadges(QWidget* bell, QLabel* badge, QLabel* lock)
{
    for (QLabel* label : {badge, lock}) {
        label->adjustSize();
        // Right-aligned within the bell: a label 14 wide on a bell 40 wide goes to x = 26, and one
        // wider than the bell starts at 0. Both labels share the corner, since showBellCount shows
        // at most one of them.
        label->move(std::max(0, bell->width() - label->width()), 0);
    }
}

} // namespace rudo
