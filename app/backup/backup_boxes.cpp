/*
 * Keeps the fixed lists of box names that decide what a backup may carry, and tells which boxes
 * call for a password. The personal, vault and patient lists are the base, and the allowed list is
 * put together from them. The sensitive set takes in the vault and patient lists whole but names
 * its personal boxes one by one. Each collection is a function-local static, built on the first
 * call and unchanged afterwards, so a returned reference stays good while the program runs.
 */
#include "backup/backup_boxes.h"

#include "patients/patient_boxes.h"
#include "patients/saved_password_repository.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"

#include <QSet>

namespace rudo {

// AutoBackupSettingsRepository fetches this box by name and does not open it, so this call has to
// come first.
void openBackupBoxes() { openPlainBox(kAutoBackupSettingsBox); }

// The names stand in alphabetical order, with kSettingsBox in the place of be_settings, and
// backupAllowedBoxNames passes that order on. A name added here is allowed in backups at once but
// is not sensitive: a new box whose records need a password must also be entered in
// isSensitiveBackupBox.
const QStringList& backupPersonalBoxNames()
{
    static const QStringList names{QStringLiteral("be_access"),
                                   QStringLiteral("be_annotations"),
                                   QStringLiteral("be_appointments"),
                                   QStringLiteral("be_attachments"),
                                   QStringLiteral("be_banks"),
                                   QStringLiteral("be_birthdays"),
                                   QStringLiteral("be_credit_cards"),
                                   QStringLiteral("be_dashboard_hidden_reminders"),
                                   QStringLiteral("be_doctor_appointments"),
                                   QStringLiteral("be_expense_categories"),
                                   QStringLiteral("be_expenses"),
                                   QStringLiteral("be_expiry"),
                                   QStringLiteral("be_financial_documents"),
                                   QStringLiteral("be_fire_extinguishers"),
                                   QStringLiteral("be_insurance_records"),
                                   QStringLiteral("be_investments"),
                                   QStringLiteral("be_lease_contracts"),
                                   QStringLiteral("be_leave_records"),
                                   QStringLiteral("be_loans"),
                                   QStringLiteral("be_net_worth"),
                                   QStringLiteral("be_official_documents"),
                                   QStringLiteral("be_pharmacy_data"),
                                   QStringLiteral("be_pharmacy_task_done"),
                                   QStringLiteral("be_pharmacy_tasks"),
                                   QStringLiteral("be_scale_calibrations"),
                                   kSettingsBox,
                                   QStringLiteral("be_sgk_countries"),
                                   QStringLiteral("be_sgk_invoices"),
                                   QStringLiteral("be_sgk_medula"),
                                   QStringLiteral("be_sgk_payments"),
                                   QStringLiteral("be_special_days"),
                                   QStringLiteral("be_special_tracking_types"),
                                   QStringLiteral("be_staff"),
                                   QStringLiteral("be_suppliers"),
                                   QStringLiteral("be_tax_deadlines"),
                                   QStringLiteral("be_trash"),
                                   QStringLiteral("be_vehicle_types"),
                                   QStringLiteral("be_vehicles")};
    return names;
}

// Both the allowed list and the sensitive set read this list, so the two boxes enter or leave them
// together.
const QStringList& backupVaultBoxNames()
{
    static const QStringList names{kSavedPasswordsBox, QStringLiteral("be_password_lock")};
    return names;
}

// Being named here is enough to make a box both allowed and sensitive; no second entry is needed.
const QStringList& backupPatientBoxNames()
{
    static const QStringList names{kPatientsBox, QStringLiteral("be_patient_visits"),
                                   QStringLiteral("be_patient_lock")};
    return names;
}

const QStringList& backupAllowedBoxNames()
{
    // The lambda runs once and appends to a copy, so the personal list itself does not grow. The
    // result is 38 personal names, 2 of the vault, 3 of the patients and 2 single boxes, 45 in
    // all.
    static const QStringList names = [] {
        QStringList all = backupPersonalBoxNames();
        // The last two boxes are carried but stand outside the sensitive set, so records in them
        // alone do not call for a password.
        all << backupVaultBoxNames() << backupPatientBoxNames() << kContentVersionsBox << kUserActivityBox;
        return all;
    }();
    return names;
}

// The whole name must match: be_expenses is in the set, be_expense_categories is not, and an
// unknown name gives false.
bool isSensitiveBackupBox(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("be_appointments"),
                          QStringLiteral("be_attachments"),
                          QStringLiteral("be_banks"),
                          QStringLiteral("be_birthdays"),
                          QStringLiteral("be_credit_cards"),
                          QStringLiteral("be_doctor_appointments"),
                          QStringLiteral("be_expenses"),
                          QStringLiteral("be_financial_documents"),
                          QStringLiteral("be_insurance_records"),
                          QStringLiteral("be_investments"),
                          QStringLiteral("be_lease_contracts"),
                          QStringLiteral("be_leave_records"),
                          QStringLiteral("be_loans"),
                          QStringLiteral("be_net_worth"),
                          QStringLiteral("be_official_documents"),
                          QStringLiteral("be_pharmacy_data"),
                          QStringLiteral("be_sgk_invoices"),
                          QStringLiteral("be_sgk_medula"),
                          QStringLiteral("be_sgk_payments"),
                          QStringLiteral("be_special_days"),
                          QStringLiteral("be_staff"),
                          QStringLiteral("be_suppliers"),
                          QStringLiteral("be_vehicles")};
        // Taken from the lists instead of being written out again, so that a box added to the
        // vault or the patients cannot be forgotten here.
        for (const QString& n : backupVaultBoxNames())
            set.insert(n);
        for (const QString& n : backupPatientBoxNames())
            set.insert(n);
        return set;
    }();
    return names.contains(name);
}

bool holdsPersonalRecords(const QString& name)
{
    // The order matters: isBoxOpen is asked before the box is fetched, so a closed box is not
    // touched and counts as holding nothing.
    if (!isSensitiveBackupBox(name) || !BoxStore::isBoxOpen(name) || BoxStore::box(name)->length() == 0)
        return false;
    // Only an open sensitive box with at least one record gets here, so every name but the vault's
    // is already a yes. One row in be_staff gives true at once; a vault of untouched seeded rows
    // passes the length test and is turned down here. be_password_lock has no such exception.
    return name != kSavedPasswordsBox || SavedPasswordRepository::holdsUserEntries();
}

} // namespace rudo
