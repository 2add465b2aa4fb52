#pragma once
// "Türk Farmakopesi Dizini": the pharmacopoeia index searched by every word of
// the field (any order) and filtered by kind; a tap on an entry opens its
// details in a modal dialog. A page for the navigation stack.
#include "drugs/turk_farmakopesi.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace rudo {

class TfKayitListModel;

class TurkFarmakopesiScreen : public QWidget {
    Q_OBJECT
public:
    explicit TurkFarmakopesiScreen(const QString& initialQuery = {}, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QAction* clearAction() const { return m_clear; }
    QListView* listView() const { return m_list; }
    QLabel* infoLabel() const { return m_info; }
    QLabel* emptyLabel() const { return m_empty; }
    // The chip of the kind ("Tümü" for none).
    QWidget* chip(std::optional<TfTur> tur) const;

    std::optional<TfTur> filter() const { return m_filter; }
    void setFilter(std::optional<TfTur> tur);
    // The entries listed now, in list order.
    const std::vector<TfKayit>& shownEntries() const;

    // Opens the details of the listed entry; completes when the dialog closes.
    QCoro::Task<> openDetail(int row);

private:
    void refresh();

    std::optional<TfTur> m_filter;
    QLineEdit* m_search;
    QAction* m_clear;
    QButtonGroup* m_chips;
    QLabel* m_info;
    QStackedWidget* m_body;
    QListView* m_list;
    TfKayitListModel* m_model;
    QLabel* m_empty;
};

// The details of one entry: its name, then one row per non-empty item (kind,
// English and Latin titles, TF number with a copy button, source, places of
// publication). Every value can be selected.
class TfKayitDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfKayitDialog(const TfKayit& kayit, QWidget* parent = nullptr);

    // The labels of the rows shown, in order.
    QStringList rowLabels() const { return m_labels; }
    // The value shown in the row of that label; empty when the row is left out.
    QString rowValue(const QString& label) const;

private:
    QStringList m_labels;
    QStringList m_values;
};

} // namespace rudo
