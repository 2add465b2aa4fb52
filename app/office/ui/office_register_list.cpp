/*
 * Gives the register lists' add and edit callbacks an awaitable way to open a form page.
 */
#include "office/ui/office_register_list.h"

#include "widgets/app_shell.h"

namespace rudo {

QCoro::Task<> pushOfficeForm(QWidget* context, QWidget* page)
{
    AppShell* shell = AppShell::of(context);
    if (!shell) {
        delete page;
        co_return;
    }
    co_await shell->push(page);
}

} // namespace rudo
