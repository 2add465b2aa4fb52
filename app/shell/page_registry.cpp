#include "shell/page_registry.h"

#include "accounts/ui/login_screen.h"
#include "central/ui/chambers_screen.h"
#include "finance/ui/bank_list_screen.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/expense_list_screen.h"
#include "finance/ui/investment_list_screen.h"
#include "finance/financial_document_repository.h"
#include "finance/ui/financial_documents_screen.h"
#include "finance/ui/insurance_screens.h"
#include "finance/ui/lease_contract_screens.h"
#include "analytics/ui/pharmacy_position_screen.h"
#include "finance/ui/loan_list_screen.h"
#include "finance/ui/tax_deadline_list_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "office/ui/expiry_screen.h"
#include "personal/ui/appointment_list_screen.h"
#include "personal/ui/special_day_list_screen.h"
#include "market/ui/net_maliyet_screen.h"
#include "office/ui/fire_extinguisher_screens.h"
#include "office/ui/official_document_screens.h"
#include "office/ui/pharmacy_tasks_screen.h"
#include "office/ui/supplier_list_screen.h"
#include "office/ui/scale_calibration_screens.h"
#include "office/ui/vehicle_list_screen.h"
#include "office/ui/leave_record_list_screen.h"
#include "office/ui/staff_list_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "market/ui/pazar_hub_screen.h"
#include "market/ui/alislarimda_en_ucuz_screen.h"
#include "central/ui/gundem_screen.h"
#include "sgk/ui/sgk_receivables_screen.h"
#include "central/ui/home_central_panels.h"
#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"
#include "analytics/ui/pharmacy_analysis_screen.h"
#include "patients/ui/password_gate_screen.h"
#include "patients/ui/patient_gate_screen.h"
#include "datapacks/ui/data_pack_screen.h"
#include "widgets/page_builders.h"
#include "personal_hub/reminder_collection.h"
#include "office/expiry_repository.h"
#include "personal/notification_service.h"
#include "personal_hub/ui/hatirlatma_listem_screen.h"
#include "personal_hub/ui/life_position_screen.h"
#include "personal_hub/ui/personal_hubs.h"
#include "personal_hub/ui/reminders_screen.h"

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("LoginScreen"), [] { return new LoginScreen; });
    setPageBuilder(u"ScaleCalibrationListScreen"_s, [] { return new ScaleCalibrationListScreen; });
    setPageBuilder(u"FireExtinguisherListScreen"_s, [] { return new FireExtinguisherListScreen; });
    setPageBuilder(u"OfficialDocumentListScreen"_s, [] { return new OfficialDocumentListScreen; });
    setPageBuilder(u"VehicleListScreen"_s, [] { return new VehicleListScreen; });
    setPageBuilder(u"PharmacyTasksScreen"_s, [] { return new PharmacyTasksScreen; });
    setPageBuilder(u"ChambersScreen"_s, [] { return new ChambersScreen; });
    setPageBuilder(u"BankListScreen"_s, [] { return new BankListScreen; });
    setPageBuilder(u"LoanListScreen"_s, [] { return new LoanListScreen; });
    setPageBuilder(u"CreditCardListScreen"_s, [] { return new CreditCardListScreen; });
    setPageBuilder(u"TaxDeadlineListScreen"_s, [] { return new TaxDeadlineListScreen; });
    setPageBuilder(u"ExpenseListScreen"_s, [] { return new ExpenseListScreen; });
    setPageBuilder(u"SupplierListScreen"_s, [] { return new SupplierListScreen; });
    setPageBuilder(u"InvestmentListScreen"_s, [] { return new InvestmentListScreen; });
    setPageBuilder(u"FinancialDocumentsScreen"_s, [] { return new FinancialDocumentsScreen; });
    setPageBuilder(u"InsuranceHubScreen"_s, [] { return new InsuranceHubScreen; });
    setPageBuilder(u"LeaseContractListScreen"_s, [] { return new LeaseContractListScreen; });
    setPageBuilder(u"PharmacyPositionScreen"_s, [] { return new PharmacyPositionScreen; });
    setPageBuilder(u"SuggestionsScreen"_s, [] { return new SuggestionsScreen; });
    setPageBuilder(u"EventsScreen"_s, [] { return new EventsScreen; });
    setPageBuilder(u"DutyPharmacyScreen"_s, [] { return new DutyPharmacyScreen; });
    setPageBuilder(u"ExpiryScreen"_s, [] { return new ExpiryScreen; });
    setPageBuilder(u"AppointmentListScreen"_s, [] { return new AppointmentListScreen; });
    setPageBuilder(u"SpecialDayListScreen"_s, [] { return new SpecialDayListScreen; });
    setPageBuilder(u"PazaryeriScreen"_s, [] { return new PazaryeriScreen; });
    setPageBuilder(u"NetMaliyetScreen"_s, [] { return new NetMaliyetScreen; });
    setPageBuilder(u"PazarHubScreen"_s, [] { return new PazarHubScreen; });
    setPageBuilder(u"AlislarimdaEnUcuzScreen"_s, [] { return new AlislarimdaEnUcuzScreen; });
    // The agenda opens on its announcements; the tool search also asks for the other two tabs.
    setPageBuilder(u"GundemScreen"_s, [] { return new GundemScreen(GundemTab::duyurular); });
    setPageBuilder(u"GundemScreen:oda"_s, [] { return new GundemScreen(GundemTab::oda); });
    setPageBuilder(u"GundemScreen:haberler"_s, [] { return new GundemScreen(GundemTab::haberler); });
    setPageBuilder(u"SgkReceivablesScreen"_s, [] { return new SgkReceivablesScreen; });
    setPageBuilder(u"PharmacyDataImportScreen"_s, [] { return new PharmacyDataImportScreen; });
    setPageBuilder(u"PharmacyAnalysisScreen"_s, [] { return new PharmacyAnalysisScreen; });
    setPageBuilder(u"DataPackScreen"_s, [] { return new DataPackScreen; });
    setPageBuilder(u"PasswordGateScreen"_s, [] { return new PasswordGateScreen; });
    setPageBuilder(u"PatientGateScreen"_s, [] { return new PatientGateScreen; });
    setPageBuilder(u"RemindersScreen"_s, [] { return new RemindersScreen; });
    setPageBuilder(u"HatirlatmaListemScreen"_s, [] { return new HatirlatmaListemScreen; });
    setPageBuilder(u"DodozOdirozeHayatimHubScreen"_s, [] { return new DodozOdirozeHayatimHubScreen; });
    setPageBuilder(u"DodozOdirozeScreen"_s, [] { return new DodozOdirozeScreen; });
    setPageBuilder(u"BenimHayatimScreen"_s, [] { return new BenimHayatimScreen; });
    setPageBuilder(u"LifePositionScreen"_s, [] { return new LifePositionScreen; });
    // Every consumer of ReminderService reads the records through the collector.
    installReminderSource();
    NotificationService::setExpirySummarySource(
        [](const QDateTime& now) { return ExpiryRepository().notificationBody(now); });

    // The SGK cash flow weighs the cheques and notes falling due against the
    // expected SGK payments.
    SgkReceivablesScreen::setDueDocumentsSource([] {
        std::vector<SgkDueDocument> due;
        for (const FinancialDocument& d : FinancialDocumentRepository().all())
            due.push_back({d.id, d.dueDate, d.amount, d.isPaid});
        return due;
    });
    setPageBuilder(u"StaffListScreen"_s, [] { return new StaffListScreen; });
    setPageBuilder(u"LeaveRecordListScreen"_s, [] { return new LeaveRecordListScreen; });

    // The home notice panel shows the stale pharmacy-data card while a
    // reminder is due and asks again whenever the pharmacy data changes.
    HomeStaleReminder& stale = HomeStaleReminder::instance();
    stale.setProvider([](QWidget* parent) -> QWidget* {
        if (!PharmacyDataReminder::current())
            return nullptr;
        return new PharmacyDataReminderCard({}, parent);
    });
    QObject::connect(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed, &stale,
                     [&stale] { stale.notify(); });
}

} // namespace rudo
