/*
 * Completes at once without reading or filling any box or menu.
 */
#include "data/menu_seed_service.h"

namespace rudo {

QCoro::Task<> MenuSeedService::run() { co_return; }

} // namespace rudo
