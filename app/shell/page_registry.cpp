#include "shell/page_registry.h"

#include "accounts/ui/login_screen.h"
#include "widgets/page_builders.h"

namespace rudo {

void registerAppPages()
{
    // One line per page: setPageBuilder(u"ScreenName"_s, [] { return new ScreenName; });
    setPageBuilder(QStringLiteral("LoginScreen"), [] { return new LoginScreen; });
}

} // namespace rudo
