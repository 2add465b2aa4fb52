#pragma once
// The patient records (personal box be_patients). Only what the home screen
// reads is here so far: how many patients are due for their follow-up.
#include <QDate>

namespace rudo {

class PatientRepository {
public:
    // Patients whose plain next-follow-up date ("nf", read as a date; values
    // that are not one are skipped) falls on `today` or earlier, by calendar
    // day. Works while the patient section is locked; 0 while the box is closed.
    static int dueFollowUpCount();
    static int dueFollowUpCount(const QDate& today);
    // Drops the in-memory patient and visit lists (read again on next use);
    // nothing is kept in memory yet.
    static void clearCache();
};

} // namespace rudo
