/*
 * Connects the page keys with the screens they open, and feeds data from one area into another.
 * The builders are only stored here; a screen comes into being when its builder is called. The
 * second half sets the sources through which notifications, the SGK screen and the home notice
 * panel get records from repositories they are not handed directly. This keeps the knowledge of
 * the concrete screens and repositories together in one function.
 */
#include "shell/page_registry.h"

#include "accounts/ui/login_screen.h"
#include "analytics/ui/pharmacy_analysis_screen.h"
#include "analytics/ui/pharmacy_position_screen.h"
#include "central/ui/chambers_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "central/ui/gundem_screen.h"
#include "central/ui/home_central_panels.h"
#include "central/ui/suggestions_screen.h"
#include "datapacks/ui/data_pack_screen.h"
#include "finance/financial_document_repository.h"
#include "finance/ui/bank_list_screen.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/expense_list_screen.h"
#include "finance/ui/financial_documents_screen.h"
#include "finance/ui/insurance_screens.h"
#include "finance/ui/investment_list_screen.h"
#include "finance/ui/lease_contract_screens.h"
#include "finance/ui/loan_list_screen.h"
#include "finance/ui/tax_deadline_list_screen.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "market/ui/net_maliyet_screen.h"
#include "market/ui/pazar_hub_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "office/expiry_repository.h"
#include "office/ui/expiry_screen.h"
#include "office/ui/fire_extinguisher_screens.h"
#include "office/ui/leave_record_list_screen.h"
#include "office/ui/official_document_screens.h"
#include "office/ui/pharmacy_tasks_screen.h"
#include "office/ui/scale_calibration_screens.h"
#include "office/ui/staff_list_screen.h"
#include "office/ui/supplier_list_screen.h"
#include "office/ui/vehicle_list_screen.h"
#include "patients/ui/password_gate_screen.h"
#include "patients/ui/patient_gate_screen.h"
#include "personal/notification_service.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "personal_hub/reminder_collection.h"
#include "personal_hub/ui/hatirlatma_listem_screen.h"
#include "personal_hub/ui/life_position_screen.h"
#include "personal_hub/ui/personal_hubs.h"
#include "personal_hub/ui/reminders_screen.h"
#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "widgets/page_builders.h"
#include "widgets/page_keys.h"

namespace rudo {

// Must run before a page is asked for by its key or one of the sources is used. It should run only
// once, because the connection at its end is added anew with each call.
void registerAppPages()
{
    // One line per key of page_keys.h: setPageBuilder(PageKey::ScreenName, [] { return new ScreenName; });
    setPageBuilder(PageKey::LoginScreen, [] { return new LoginScreen; });
    // A new screen needs its key in page_keys.h, its header included above and a line like this
    // one. The lambdas capture nothing, so they can be kept after this function returns, and each
    // call makes a new screen with fresh state.
    setPageBuilder(PageKey::ScaleCalibrationListScreen, [] { return new ScaleCalibrationListScreen; });
    setPageBuilder(PageKey::FireExtinguisherListScreen, [] { return new FireExtinguisherListScreen; });
    setPageBuilder(PageKey::OfficialDocumentListScreen, [] { return new OfficialDocumentListScreen; });
    setPageBuilder(PageKey::VehicleListScreen, [] { return new VehicleListScreen; });
    setPageBuilder(PageKey::PharmacyTasksScreen, [] { return new PharmacyTasksScreen; });
    setPageBuilder(PageKey::ChambersScreen, [] { return new ChambersScreen; });
    setPageBuilder(PageKey::BankListScreen, [] { return new BankListScreen; });
    setPageBuilder(PageKey::LoanListScreen, [] { return new LoanListScreen; });
    setPageBuilder(PageKey::CreditCardListScreen, [] { return new CreditCardListScreen; });
    setPageBuilder(PageKey::TaxDeadlineListScreen, [] { return new TaxDeadlineListScreen; });
    setPageBuilder(PageKey::ExpenseListScreen, [] { return new ExpenseListScreen; });
    setPageBuilder(PageKey::SupplierListScreen, [] { return new SupplierListScreen; });
    setPageBuilder(PageKey::InvestmentListScreen, [] { return new InvestmentListScreen; });
    setPageBuilder(PageKey::FinancialDocumentsScreen, [] { return new FinancialDocumentsScreen; });
    setPageBuilder(PageKey::InsuranceHubScreen, [] { return new InsuranceHubScreen; });
    setPageBuilder(PageKey::LeaseContractListScreen, [] { return new LeaseContractListScreen; });
    setPageBuilder(PageKey::PharmacyPositionScreen, [] { return new PharmacyPositionScreen; });
    setPageBuilder(PageKey::SuggestionsScreen, [] { return new SuggestionsScreen; });
    setPageBuilder(PageKey::EventsScreen, [] { return new EventsScreen; });
    setPageBuilder(PageKey::DutyPharmacyScreen, [] { return new DutyPharmacyScreen; });
    setPageBuilder(PageKey::ExpiryScreen, [] { return new ExpiryScreen; });
    setPageBuilder(PageKey::AppointmentListScreen, [] { return new AppointmentListScreen; });
    setPageBuilder(PageKey::SpecialDayListScreen, [] { return new SpecialDayListScreen; });
    setPageBuilder(PageKey::PazaryeriScreen, [] { return new PazaryeriScreen; });
    setPageBuilder(PageKey::NetMaliyetScreen, [] { return new NetMaliyetScreen; });
    setPageBuilder(PageKey::PazarHubScreen, [] { return new PazarHubScreen; });
    setPageBuilder(PageKey::AlislarimdaEnUcuzScreen, [] { return new AlislarimdaEnUcuzScreen; });
    // The agenda opens on its announcements; the tool search also asks for the other two tabs.
    setPageBuilder(PageKey::GundemScreen, [] { return new GundemScreen(GundemTab::duyurular); });
    // A builder takes no arguments, so the key alone has to decide the tab. That is why one class
    // stands under three keys, each with its own GundemTab value.
    setPageBuilder(PageKey::GundemScreenOda, [] { return new GundemScreen(GundemTab::oda); });
    setPageBuilder(PageKey::GundemScreenHaberler, [] { return new GundemScreen(GundemTab::haberler); });
    setPageBuilder(PageKey::SgkReceivablesScreen, [] { return new SgkReceivablesScreen; });
    setPageBuilder(PageKey::PharmacyAnalysisScreen, [] { return new PharmacyAnalysisScreen; });
    setPageBuilder(PageKey::DataPackScreen, [] { return new DataPackScreen; });
    setPageBuilder(PageKey::PasswordGateScreen, [] { return new PasswordGateScreen; });
    setPageBuilder(PageKey::PatientGateScreen, [] { return new PatientGateScreen; });
    setPageBuilder(PageKey::RemindersScreen, [] { return new RemindersScreen; });
    setPageBuilder(PageKey::HatirlatmaListemScreen, [] { return new HatirlatmaListemScreen; });
    setPageBuilder(PageKey::DodozOdirozeHayatimHubScreen, [] { return new DodozOdirozeHayatimHubScreen; });
    setPageBuilder(PageKey::DodozOdirozeScreen, [] { return new DodozOdirozeScreen; });
    setPageBuilder(PageKey::BenimHayatimScreen, [] { return new BenimHayatimScreen; });
    // No builder in this list runs during registration, so the sources set further down are in
    // place for a screen that is built after this function has returned.
    setPageBuilder(PageKey::LifePositionScreen, [] { return new LifePositionScreen; });
    // Every consumer of ReminderService reads the records through the collector.
    installReminderSource();
    // The repository is created inside the lambda, at each call, and not at registration. The
    // caller supplies the time, so the text is worked out for that moment and not for the time of
    // start-up.
    NotificationService::setExpirySummarySource(
        [](const QDateTime& now) { return ExpiryRepository().notificationBody(now); });

    // The SGK cash flow weighs the cheques and notes falling due against the
    // expected SGK payments.
    SgkReceivablesScreen::setDueDocumentsSource([] {
        // Translates finance records into the SGK screen's own type, so that this screen needs no
        // finance class. The list is built anew on each call; with no documents it is empty.
        std::vector<SgkDueDocument> due;
        // Paid documents are passed on too, marked by isPaid: three documents of which one is paid
        // give three entries, and leaving out the paid one is up to the receiver. The braces fill
        // SgkDueDocument by position, so a change to the order of its members must be followed
        // here.
        for (const FinancialDocument& d : FinancialDocumentRepository().all())
            due.push_back({d.id, d.dueDate, d.amount, d.isPaid});
        return due;
    });
    // These two builders depend on nothing set above; their place after the sources has no effect.
    setPageBuilder(PageKey::StaffListScreen, [] { return new StaffListScreen; });
    setPageBuilder(PageKey::LeaveRecordListScreen, [] { return new LeaveRecordListScreen; });

    // The home notice panel shows the stale pharmacy-data card while a
    // reminder is due and asks again whenever the pharmacy data changes.
    HomeStaleReminder& stale = HomeStaleReminder::instance();
    // The return type is spelled out because the two returns differ in type, nullptr and a card
    // pointer, and the compiler could not deduce a common one.
    stale.setProvider([](QWidget* parent) -> QWidget* {
        // Checked at each request and not once at registration, so the answer follows the current
        // state: no reminder means no card, and a later request can still get one.
        if (!PharmacyDataReminder::current())
            return nullptr;
        // The card becomes a child of the given widget, which deletes it along with itself as Qt
        // parents do. With a null parent the caller would have to delete it.
        return new PharmacyDataReminderCard({}, parent);
    });
    // A change in the pharmacy data emits changed(), which leads to stale.notify(). Passing &stale
    // as the context object ends the connection when either side is destroyed, so the lambda
    // cannot run on a reminder object that is gone. The capture refers to the object returned by
    // instance(), not to the local name, and so stays valid after this function returns.
    QObject::connect(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed, &stale,
                     [&stale] { stale.notify(); });
}

} // namespace rudo
