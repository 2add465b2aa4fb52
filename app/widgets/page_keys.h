/*
 * Expands a single macro list into one string constant per page and an array of all those
 * constants, so the two can't drift apart. The list takes the name of another macro as its
 * argument and applies it to each pair of constant and key; each use defines a small helper macro,
 * expands the list and undefines the helper again. The constants have to be expanded before the
 * array, which refers to them by name. Adding a page therefore takes one new KEY line, and
 * everything is settled at compile time, with no start-up order to heed.
 */
#pragma once
// The keys of the pages that lower areas open through page_builders.h, each
// declared once here: the screen's class name, or the name and a tab. Code asks
// for a page and the shell registers it only by these constants, so a
// misspelt key does not compile; the shell's tests check that a screen is
// registered under every key of PageKey::all and under no other.
#include <QLatin1String>

#include <array>

// KEY(constant, key), grouped by the area that owns the screen.
#define RUDO_PAGE_KEYS(KEY)                                                                                            \
    /* accounts/ui */                                                                                                  \
    KEY(LoginScreen, "LoginScreen")                                                                                    \
    /* analytics/ui */                                                                                                 \
    KEY(PharmacyAnalysisScreen, "PharmacyAnalysisScreen")                                                              \
    KEY(PharmacyPositionScreen, "PharmacyPositionScreen")                                                              \
    /* central/ui: the agenda opens on its announcements, or on the chamber or news tab */                             \
    KEY(ChambersScreen, "ChambersScreen")                                                                              \
    KEY(DutyPharmacyScreen, "DutyPharmacyScreen")                                                                      \
    KEY(EventsScreen, "EventsScreen")                                                                                  \
    KEY(GundemScreen, "GundemScreen")                                                                                  \
    KEY(GundemScreenOda, "GundemScreen:oda")                                                                           \
    KEY(GundemScreenHaberler, "GundemScreen:haberler")                                                                 \
    KEY(SuggestionsScreen, "SuggestionsScreen")                                                                        \
    /* datapacks/ui */                                                                                                 \
    KEY(DataPackScreen, "DataPackScreen")                                                                              \
    /* finance/ui */                                                                                                   \
    KEY(BankListScreen, "BankListScreen")                                                                              \
    KEY(CreditCardListScreen, "CreditCardListScreen")                                                                  \
    KEY(ExpenseListScreen, "ExpenseListScreen")                                                                        \
    KEY(FinancialDocumentsScreen, "FinancialDocumentsScreen")                                                          \
    KEY(InsuranceHubScreen, "InsuranceHubScreen")                                                                      \
    KEY(InvestmentListScreen, "InvestmentListScreen")                                                                  \
    KEY(LeaseContractListScreen, "LeaseContractListScreen")                                                            \
    KEY(LoanListScreen, "LoanListScreen")                                                                              \
    KEY(TaxDeadlineListScreen, "TaxDeadlineListScreen")                                                                \
    /* market/ui */                                                                                                    \
    KEY(AlislarimdaEnUcuzScreen, "AlislarimdaEnUcuzScreen")                                                            \
    KEY(NetMaliyetScreen, "NetMaliyetScreen")                                                                          \
    KEY(PazarHubScreen, "PazarHubScreen")                                                                              \
    KEY(PazaryeriScreen, "PazaryeriScreen")                                                                            \
    /* office/ui */                                                                                                    \
    KEY(ExpiryScreen, "ExpiryScreen")                                                                                  \
    KEY(FireExtinguisherListScreen, "FireExtinguisherListScreen")                                                      \
    KEY(LeaveRecordListScreen, "LeaveRecordListScreen")                                                                \
    KEY(OfficialDocumentListScreen, "OfficialDocumentListScreen")                                                      \
    KEY(PharmacyTasksScreen, "PharmacyTasksScreen")                                                                    \
    KEY(ScaleCalibrationListScreen, "ScaleCalibrationListScreen")                                                      \
    KEY(StaffListScreen, "StaffListScreen")                                                                            \
    KEY(SupplierListScreen, "SupplierListScreen")                                                                      \
    KEY(VehicleListScreen, "VehicleListScreen")                                                                        \
    /* patients/ui */                                                                                                  \
    KEY(PasswordGateScreen, "PasswordGateScreen")                                                                      \
    KEY(PatientGateScreen, "PatientGateScreen")                                                                        \
    /* personal/ui */                                                                                                  \
    KEY(AppointmentListScreen, "AppointmentListScreen")                                                                \
    KEY(SpecialDayListScreen, "SpecialDayListScreen")                                                                  \
    /* personal_hub/ui */                                                                                              \
    KEY(BenimHayatimScreen, "BenimHayatimScreen")                                                                      \
    KEY(DodozOdirozeHayatimHubScreen, "DodozOdirozeHayatimHubScreen")                                                  \
    KEY(DodozOdirozeScreen, "DodozOdirozeScreen")                                                                      \
    KEY(HatirlatmaListemScreen, "HatirlatmaListemScreen")                                                              \
    KEY(LifePositionScreen, "LifePositionScreen")                                                                      \
    KEY(RemindersScreen, "RemindersScreen")                                                                            \
    /* sgk/ui */                                                                                                       \
    KEY(SgkReceivablesScreen, "SgkReceivablesScreen")

namespace rudo::PageKey {

// Turns an entry into a constant: KEY(GundemScreenOda, "GundemScreen:oda") becomes inline
// constexpr QLatin1String GundemScreenOda{"GundemScreen:oda"}. The first argument must be a valid
// C++ identifier, which is why the colon appears only in the key. The key should stay a string
// literal, since QLatin1String stores just a pointer and a length and a literal lives as long as
// the program. It should also stay plain ASCII or Latin-1, as each byte is read as one character.
// Being inline, the constants can be included in many source files without clashing at link time.
#define RUDO_PAGE_KEY_CONSTANT(name, key) inline constexpr QLatin1String name{key};
RUDO_PAGE_KEYS(RUDO_PAGE_KEY_CONSTANT)
#undef RUDO_PAGE_KEY_CONSTANT

// Every key above, in their order.
#define RUDO_PAGE_KEY_ENTRY(name, key) name,
inline constexpr std::array all{RUDO_PAGE_KEYS(RUDO_PAGE_KEY_ENTRY)};
#undef RUDO_PAGE_KEY_ENTRY

} // namespace rudo::PageKey
