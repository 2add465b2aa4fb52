/*
 * Ties the general named-type repository to the expense category box and supplies the names an
 * empty box starts with. Both seeding calls end in the same plain write; the task form only wraps
 * it.
 */
#include "finance/expense_category_repository.h"

#include "finance/finance_boxes.h"
#include "personal/named_type_seed.h"

namespace rudo {

ExpenseCategoryRepository::ExpenseCategoryRepository() : NamedTypeRepository(kExpenseCategoriesBox) {}

QStringList ExpenseCategoryRepository::defaultNames()
{
    // The names end up as stored records, so editing this list changes only boxes that are still
    // empty when seeded.
    return {QStringLiteral("Vergi"),
            QStringLiteral("Stopaj"),
            QStringLiteral("KDV"),
            QStringLiteral("SGK Primi"),
            QStringLiteral("Bağ-Kur Primi"),
            QStringLiteral("Muhasebe Ücreti"),
            QStringLiteral("Personel Maaşları"),
            QStringLiteral("Elektrik Gideri"),
            QStringLiteral("Su Gideri"),
            QStringLiteral("Doğal Gaz Gideri"),
            QStringLiteral("Sabit Telefon Gideri"),
            QStringLiteral("Cep Telefonu Gideri"),
            QStringLiteral("Kırtasiye Giderleri"),
            QStringLiteral("Yemek Giderleri"),
            QStringLiteral("Temsil ve Ağırlama Giderleri"),
            QStringLiteral("Cezalar")};
}

void ExpenseCategoryRepository::writeDefaultsIfEmpty() { seedNamedTypesIfEmpty(kExpenseCategoriesBox, defaultNames()); }

QCoro::Task<> ExpenseCategoryRepository::seedDefaultsIfEmpty()
{
    writeDefaultsIfEmpty();
    // Makes the function a coroutine; a failure in the write above is kept in the task and raised
    // where it is awaited.
    co_return;
}

} // namespace rudo
