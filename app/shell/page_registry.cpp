#include "shell/page_registry.h"

#include "central/ui/chambers_screen.h"
#include "finance/ui/bank_list_screen.h"
#include "finance/ui/credit_card_list_screen.h"
#include "finance/ui/expense_list_screen.h"
#include "finance/ui/loan_list_screen.h"
#include "finance/ui/tax_deadline_list_screen.h"
#include "central/ui/suggestions_screen.h"
#include "central/ui/duty_pharmacy_screen.h"
#include "central/ui/events_screen.h"
#include "market/ui/net_maliyet_screen.h"
#include "market/ui/pazaryeri_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

using namespace Qt::Literals::StringLiterals;

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(u"ChambersScreen"_s, [] { return new ChambersScreen; });
    setPageBuilder(u"BankListScreen"_s, [] { return new BankListScreen; });
    setPageBuilder(u"LoanListScreen"_s, [] { return new LoanListScreen; });
    setPageBuilder(u"CreditCardListScreen"_s, [] { return new CreditCardListScreen; });
    setPageBuilder(u"TaxDeadlineListScreen"_s, [] { return new TaxDeadlineListScreen; });
    setPageBuilder(u"ExpenseListScreen"_s, [] { return new ExpenseListScreen; });
    setPageBuilder(u"SuggestionsScreen"_s, [] { return new SuggestionsScreen; });
    setPageBuilder(u"EventsScreen"_s, [] { return new EventsScreen; });
    setPageBuilder(u"DutyPharmacyScreen"_s, [] { return new DutyPharmacyScreen; });
    setPageBuilder(u"PazaryeriScreen"_s, [] { return new PazaryeriScreen; });
    setPageBuilder(u"NetMaliyetScreen"_s, [] { return new NetMaliyetScreen; });
}

} // namespace rudo
