#pragma once
// The reimbursed-drug list ("İlaç Veritabanı"). Not built yet: a plain page
// with its title, the description it was opened with and a note that the list
// is not available in this version.
#include "drugs/paid_drug.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace rudo {

class PaidDrugsScreen : public QWidget {
    Q_OBJECT
public:
    // The title "İlaç Veritabanı" when none is given.
    explicit PaidDrugsScreen(std::optional<QString> title = std::nullopt,
                             std::optional<QString> description = std::nullopt, PaidDrugFilter filter = {},
                             QString initialQuery = {}, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const std::optional<QString>& description() const { return m_description; }
    const PaidDrugFilter& filter() const { return m_filter; }
    const QString& initialQuery() const { return m_initialQuery; }

private:
    QString m_title;
    std::optional<QString> m_description;
    PaidDrugFilter m_filter;
    QString m_initialQuery;
};

} // namespace rudo
