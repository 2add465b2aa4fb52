#pragma once
// "Şerhlerim": every annotation of the user, newest first, with a filter over
// their texts and item titles; a tap opens the annotated item in the note
// viewer, and the list is read again when the viewer closes.
#include "personal/annotation.h"
#include "widgets/kept_row_heights.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace rudo {

// The shown annotations: those of the list whose text or stored title holds
// the filter (both sides folded with searchLower), in the list's order.
class AnnotationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DateRole, TextRole };

    using QAbstractListModel::QAbstractListModel;

    void setAnnotations(std::vector<Annotation> all);
    void setFilter(const QString& filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool hasAnnotations() const { return !m_all.empty(); }
    const Annotation& shownAt(int row) const { return m_all[m_shown[row]]; }
    // The title a row shows: the stored title, or "(başlıksız içerik)".
    static QString shownTitle(const Annotation& a);

    // A shown row's height laid out `width` wide, kept per annotation until
    // the next setAnnotations, width or text scale; -1 when not kept.
    int keptHeight(int row, int width) const;
    void keepHeight(int row, int width, int height) const;

private:
    void refilter();

    std::vector<Annotation> m_all;
    // Per annotation, folded once per setAnnotations: a typed character only compares.
    std::vector<QString> m_foldedTexts;
    std::vector<QString> m_foldedTitles;
    std::vector<int> m_shown;
    QString m_filter;                 // folded
    mutable KeptRowHeights m_heights; // per annotation
};

class AnnotationsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationsScreen(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListView* listView() const { return m_list; }
    AnnotationListModel* listModel() const { return m_model; }
    // The centred text shown when no annotation is shown (empty while the list shows).
    QString emptyText() const;
    // Reads the annotations again (the filter stays).
    void reload();
    // Opens the item of a shown row, as a tap does.
    void openRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> open(Annotation annotation);
    void updateBody();

    QLineEdit* m_search;
    QStackedWidget* m_body;
    QListView* m_list;
    bool m_relayoutPending = false;
    AnnotationListModel* m_model;
    QLabel* m_empty;
};

} // namespace rudo
