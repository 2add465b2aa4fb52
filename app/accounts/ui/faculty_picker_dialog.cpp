/*
 * Shows the faculty list with a search field and hands back the name that was picked. Each change
 * of the search text makes filter rebuild the model from searchPharmacyFaculties and switch
 * between the list and the "no match" text. A click or activation goes through choose, which
 * stores the name and accepts the dialog. pick wraps the whole exchange for callers: it creates
 * the dialog, waits for it, reads the stored name and disposes of the dialog.
 */
#include "accounts/ui/faculty_picker_dialog.h"

#include "accounts/pharmacy_faculties.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace rudo {

FacultyPickerDialog::FacultyPickerDialog(const std::optional<QString>& current, QWidget* parent)
    : QDialog(parent), m_current(current), m_search(new QLineEdit(this)), m_body(new QStackedWidget(this)),
      m_list(new QListView(m_body)), m_model(new QStandardItemModel(this)),
      m_empty(textLabel(QStringLiteral("Eşleşen fakülte yok."), 14, m_body, QStringLiteral("muted"))),
      m_cancel(makeTextButton(QStringLiteral("Vazgeç"), this))
{
    setObjectName(QStringLiteral("facultyPickerDialog"));
    const QString title = QStringLiteral("Eczacılık fakültesi");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->setSpacing(12);

    auto* heading = textLabel(title, 20, this);
    heading->setObjectName(QStringLiteral("title"));
    TextScale::setFont(heading, 20, QFont::DemiBold);
    layout->addWidget(heading);

    auto* content = new QWidget(this);
    // With a fixed size the dialog does not shrink and grow as the number of matches changes
    // during typing.
    content->setFixedSize(kContentWidth, kContentHeight);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Üniversite ara"));
    m_search->setAccessibleName(QStringLiteral("Üniversite ara"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(MaterialIcons::icon(QStringLiteral("search"), AppTheme::current().scheme.onSurfaceVariant),
                        QLineEdit::LeadingPosition);
    TextScale::setFont(m_search, 16);
    column->addWidget(m_search);

    m_list->setObjectName(QStringLiteral("faculties"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long names wrap onto a second line rather than being cut.
    m_list->setWordWrap(true);
    // Lays the rows out again when the view's width changes, so that the wrapping follows it.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(2);
    TextScale::setFont(m_list, 14);
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    layout->addWidget(content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    TextScale::setFont(m_cancel, 14, QFont::DemiBold);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &FacultyPickerDialog::filter);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    // Pressing Enter on the current row arrives as activated rather than as clicked.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    // The search field starts empty and has sent no textChanged, so the first fill is made by
    // hand. Both pages must already be in m_body, as filter selects one of them.
    filter(QString());
    m_search->setFocus();
}

QCoro::Task<std::optional<QString>> FacultyPickerDialog::pick(QWidget* context, std::optional<QString> current)
{
    // Guarded because the dialog can be destroyed while the coroutine waits; the result is then
    // empty, as after a cancel.
    QPointer<FacultyPickerDialog> dialog = new FacultyPickerDialog(current, dialogParent(context));
    const int code = co_await showDialog(dialog);
    std::optional<QString> chosen;
    if (dialog) {
        // The name is copied out before the dialog is handed over for deletion.
        if (code == QDialog::Accepted)
            chosen = dialog->chosen();
        dialog->deleteLater();
    }
    co_return chosen;
}

QStringList FacultyPickerDialog::shownFaculties() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names << m_model->item(row)->text();
    return names;
}

void FacultyPickerDialog::filter(const QString& query)
{
    // Clearing the model also drops the view's current row, which is why the selection is worked
    // out anew on every call.
    m_model->clear();
    const QStringList names = searchPharmacyFaculties(query);
    const ColorScheme& scheme = AppTheme::current().scheme;
    QModelIndex selected;
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setToolTip(name);
        m_model->appendRow(item);
        // The comparison is exact, so a current name spelled differently from the list entry is
        // not highlighted. If the filter leaves the current name out, nothing is selected.
        if (m_current && name == *m_current) {
            item->setForeground(scheme.primary);
            // The index is valid only once the item belongs to the model, hence after appendRow.
            selected = item->index();
        }
    }
    if (selected.isValid()) {
        m_list->setCurrentIndex(selected);
        m_list->scrollTo(selected, QAbstractItemView::PositionAtCenter);
    }
    // The cast gives both branches a common pointer type, since a label and a list view do not
    // convert to each other.
    m_body->setCurrentWidget(names.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
}

void FacultyPickerDialog::choose(int row)
{
    // An invalid index has row -1 and is ignored here.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Stored before accept, which ends the wait in pick, where the name is then read.
    m_chosen = m_model->item(row)->text();
    accept();
}

} // namespace rudo
