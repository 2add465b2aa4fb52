#pragma once
// The forms of a special day ("Yeni Özel Gün" / "Özel Günü Düzenle") and of a
// birthday ("Yeni Doğum Günü" / "Doğum Günü Düzenle"). The special day's mode
// ("Her Yıl", "Tek Seferlik", "Periyodik") only changes which fields show: the
// hidden values stay in the form, and the save stores the year only for a
// one-time day and the start and unit only for a periodic one.
#include "personal/named_type.h"
#include "personal/special_day.h"
#include "personal/ui/entity_form_scaffold.h"

#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace rudo {

class DashboardVisibilityToggle;
class DateField;

class SpecialDayFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit SpecialDayFormScreen(std::optional<SpecialDay> existing = std::nullopt, QWidget* parent = nullptr);

    SpecialDayRepeatMode mode() const { return m_mode; }
    // As the segmented choice does.
    void setMode(SpecialDayRepeatMode mode);

    QLineEdit* titleField() const { return m_title; }
    QComboBox* typeBox() const { return m_type; }
    QPushButton* newTypeButton() const { return m_newType; }
    QPushButton* modeButton(SpecialDayRepeatMode mode) const;
    QComboBox* dayBox() const { return m_day; }
    QComboBox* monthBox() const { return m_month; }
    QComboBox* yearBox() const { return m_year; }
    DateField* startField() const { return m_start; }
    QComboBox* intervalBox() const { return m_interval; }
    QComboBox* unitBox() const { return m_unit; }
    QPlainTextEdit* noteField() const { return m_note; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }
    // The selected tracking type's id, nothing when none is selected.
    std::optional<QString> selectedTypeId() const;
    const std::optional<SpecialDay>& record() const { return m_record; }

    // "Yeni Takip Türü Ekle": the tracking types in pick mode; a type it
    // returns is selected after the types are read again.
    QCoro::Task<> pickNewType();
    // Reads the types again and selects `id` (the current selection when none).
    void reloadTypes(std::optional<QString> id = std::nullopt);

private:
    void showModeFields();
    QCoro::Task<> write();

    std::optional<SpecialDay> m_record;
    SpecialDayRepeatMode m_mode = SpecialDayRepeatMode::yearly;
    std::vector<NamedType> m_types;
    QLineEdit* m_title;
    QComboBox* m_type;
    QPushButton* m_newType;
    QButtonGroup* m_modes;
    QWidget* m_dayMonthRow;
    QWidget* m_oneTimeBox;
    QWidget* m_periodicBox;
    QComboBox* m_day;
    QComboBox* m_month;
    QComboBox* m_year;
    DateField* m_start;
    QComboBox* m_interval;
    QComboBox* m_unit;
    QPlainTextEdit* m_note;
    DashboardVisibilityToggle* m_dashboard;
};

class BirthdayFormScreen : public EntityFormScaffold {
    Q_OBJECT
public:
    explicit BirthdayFormScreen(std::optional<Birthday> existing = std::nullopt, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    DateField* dateField() const { return m_date; }
    QPlainTextEdit* noteField() const { return m_note; }
    DashboardVisibilityToggle* dashboardToggle() const { return m_dashboard; }
    const std::optional<Birthday>& record() const { return m_record; }

private:
    QCoro::Task<> write();

    std::optional<Birthday> m_record;
    QLineEdit* m_name;
    DateField* m_date;
    QPlainTextEdit* m_note;
    DashboardVisibilityToggle* m_dashboard;
};

} // namespace rudo
