/*
 * Lets the user step through a note's stored changes and see what each one altered. The
 * constructor loads the versions and builds one checkable chip per version; a click goes to
 * select(), which stores the index and has showDiff() replace the diff view. Each version holds
 * the text before its change, and the text after it comes from the neighbouring version or from
 * the note itself. This works as long as the versions are ordered newest first. With no versions
 * the screen shows just a message, and the chips and column are not built.
 */
#include "notes/ui/note_versions_screen.h"

#include "core/tr_date.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/screen_layout.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {
namespace {

QString chipSheet()
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The four colours are filled in by one arg() call, and %3 is used for both the background and
    // the border of a checked chip. They are read from the theme when the sheet is built.
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px;"
                          " padding: 6px 12px; }"
                          "QPushButton:checked { background: %3; color: %4; border-color: %3; font-weight: 600; }")
        .arg(s.onSurfaceVariant.name(), s.outline.name(), s.primaryContainer.name(), s.onPrimaryContainer.name());
}

} // namespace

NoteVersionsScreen::NoteVersionsScreen(ContentItem item, TextDiffView::DiffFunction diff, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_diffFunction(std::move(diff))
{
    setObjectName(QStringLiteral("noteVersionsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Değişiklikler"), this));
    // Reads the id from m_item, because the item parameter has already been moved from.
    m_versions = NoteVersions::of(NoteVersions::openBox(), m_item.id);

    if (m_versions.empty()) {
        QVBoxLayout* column = centredColumn(this, 520);
        auto* text = textLabel(QStringLiteral("Bu not için kayıtlı bir değişiklik yok."), 14, column->parentWidget(),
                               QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("versionsEmpty"));
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        // Leaves m_chips without a button group, which is why chips() and select() test it before
        // use.
        return;
    }

    m_column = scrollingColumn(this, 900);
    QWidget* host = m_column->parentWidget();
    auto* title = textLabel(m_item.title, 22, host);
    title->setObjectName(QStringLiteral("versionsTitle"));
    TextScale::setFont(title, 22, QFont::ExtraBold);
    m_column->addWidget(title);
    m_column->addSpacing(6);
    auto* intro = textLabel(QString::number(m_versions.size())
                                + QStringLiteral(" değişiklik kayıtlı. Seçilen değişiklikte eski metin ile yeni metin "
                                                 "arasındaki fark gösterilir."),
                            12, host, QStringLiteral("muted"));
    intro->setObjectName(QStringLiteral("versionsIntro"));
    m_column->addWidget(intro);
    m_column->addSpacing(12);

    auto* chipRow = new QWidget(host);
    chipRow->setObjectName(QStringLiteral("versionChips"));
    auto* flow = new FlowLayout(chipRow);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    const QString sheet = chipSheet();
    for (int i = 0; i < int(m_versions.size()); ++i) {
        auto* chip = new QPushButton(formatDateTimeShort(m_versions[std::size_t(i)].at), chipRow);
        chip->setObjectName(QStringLiteral("versionChip%1").arg(i));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(sheet);
        TextScale::setFont(chip, 13);
        // The button id is the index into m_versions, so idClicked can be passed to select() as it
        // is.
        m_chips->addButton(chip, i);
        flow->addWidget(chip);
    }
    m_chips->button(0)->setChecked(true);
    // idClicked reports clicks and not setChecked(), so select() can check a chip itself without
    // being called again.
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) { select(id); });
    m_column->addWidget(chipRow);
    m_column->addSpacing(16);
    // Comes before the stretch is added: the first diff view goes at the end of the column, and
    // the stretch then has to follow it.
    showDiff();
    m_column->addStretch(1);
}

// The text a change led to. With three versions, index 2 is compared with the text of version 1,
// and index 0, the latest change, with the note's present text. A note without text counts as
// empty.
QString NoteVersionsScreen::afterText(int index) const
{
    if (index <= 0)
        return m_item.noteText.value_or(QString());
    return m_versions[std::size_t(index - 1)].text;
}

QList<QPushButton*> NoteVersionsScreen::chips() const
{
    QList<QPushButton*> out;
    // The cast holds because the constructor puts nothing but QPushButtons into the group.
    if (m_chips)
        for (QAbstractButton* b : m_chips->buttons())
            out.append(static_cast<QPushButton*>(b));
    return out;
}

void NoteVersionsScreen::select(int index)
{
    if (!m_chips || index < 0 || index >= int(m_versions.size()))
        return;
    // Needed for calls from code, where no click has moved the mark; the exclusive group unchecks
    // the previous chip. Choosing the shown version again stops after this and keeps its diff
    // view.
    m_chips->button(index)->setChecked(true);
    if (index == m_selected)
        return;
    m_selected = index;
    showDiff();
}

void NoteVersionsScreen::showDiff()
{
    // A new view per selection: it starts from its progress indicator rather
    // than showing the previous diff while the new one is computed.
    const int at = m_diff ? m_column->indexOf(m_diff) : m_column->count();
    if (m_diff) {
        m_column->removeWidget(m_diff);
        // deleteLater() waits for the event loop, so the old view is hidden at once to keep it
        // from being painted over the new one.
        m_diff->hide();
        m_diff->deleteLater();
    }
    // The diff function is passed from the member and not moved, as later selections need it
    // again.
    m_diff = new TextDiffView(m_versions[std::size_t(m_selected)].text, afterText(m_selected), m_diffFunction,
                              m_column->parentWidget());
    m_column->insertWidget(at, m_diff);
}

} // namespace rudo
