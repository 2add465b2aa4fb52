/*
 * Shows a summary box of the case archive: a total, one tappable row per case type folder and a
 * row for new candidate decisions. readCaseCategories() walks the menu from the root to the
 * archive and counts the items of each matching folder. The panel's constructor takes those counts
 * and the number of new candidates once and builds its rows from them, so new figures need a new
 * panel. Tapping a folder goes to the callback given by the owner, while the candidates row opens
 * its screen through the AppShell.
 */
#include "central/ui/home_cases_panel.h"

#include "central/case_candidates.h"
#include "central/legal_case.h"
#include "central/legal_case_service.h"
#include "central/ui/case_candidates_screen.h"
#include "core/background_tasks.h"
#include "core/normalize_import_title.h"
#include "reference/content_repository.h"
#include "reference/menu_repository.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"
#include "widgets/tappable_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace rudo {
namespace {

// At most two lines; the second ends in an ellipsis when the text goes on.
class TwoLineLabel : public QLabel {
public:
    TwoLineLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    bool hasHeightForWidth() const override { return true; }
    // Uses the same line breaking as paintEvent(), so the reserved height fits what is drawn: with
    // a line spacing of 18, a long title takes 36 pixels and a short one 18.
    int heightForWidth(int width) const override
    {
        return static_cast<int>(lines(width).size()) * fontMetrics().lineSpacing();
    }
    // Before the first layout there is no useful width, so 240 stands in for it.
    QSize sizeHint() const override { return {120, heightForWidth(width() > 0 ? width() : 240)}; }
    QSize minimumSizeHint() const override { return {40, heightForWidth(width() > 0 ? width() : 240)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        // drawText() takes the baseline, not the top. With an ascent of 14 and a line spacing of
        // 18 the two lines are drawn at 14 and 32.
        int y = fontMetrics().ascent();
        for (const QString& line : lines(width())) {
            p.drawText(0, y, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    // Breaks the text at the given width into at most two strings. The first is whatever
    // QTextLayout fits on a line; the second is built from the whole remainder, so that the
    // ellipsis can show that text was cut.
    QStringList lines(int width) const
    {
        QStringList out;
        QTextLayout layout(text(), font());
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The line has no length until its width is set, so this must come before textLength()
            // is read. The lower bound of 1 covers a zero width.
            line.setLineWidth(std::max(1, width));
            if (out.size() == 1) {
                // Takes everything from the second line's start, not just what fits there.
                // simplified() turns line breaks into spaces so the remainder can be drawn as one
                // line, and elidedText() returns it unchanged if it fits.
                const QString rest = text().mid(line.textStart()).simplified();
                out << fontMetrics().elidedText(rest, Qt::ElideRight, std::max(1, width));
                break;
            }
            out << text().mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }
};

// A tappable row holding its own labels, tinted under the pointer.
TappableFrame* tapRow(const QString& key, QWidget* parent)
{
    auto* row = new TappableFrame(parent);
    row->setObjectName(key);
    // Makes the frame repaint when the pointer enters or leaves, which the :hover rule depends on.
    // The rule selects by object name, so the key must be usable as a style sheet identifier.
    row->setAttribute(Qt::WA_Hover);
    row->setStyleSheet(QStringLiteral("QFrame#%1 { border-radius: 8px; } QFrame#%1:hover { background: %2; }")
                           .arg(key, rgba(AppTheme::current().scheme.primary, 0.06)));
    return row;
}

} // namespace

// Returns one entry per archive folder whose title is a known case type, in the order the menu
// repository gives them. If the root or the archive folder does not exist the result is empty.
std::vector<CaseCategoryCount> readCaseCategories()
{
    std::vector<CaseCategoryCount> out;
    const std::optional<MenuNode> root = LegalCaseService::childTitled(std::nullopt, LegalCaseService::kRootTitle);
    if (!root)
        return out;
    const std::optional<MenuNode> archive = LegalCaseService::childTitled(root->id, LegalCaseService::kArchiveTitle);
    if (!archive)
        return out;
    QStringList types;
    // Both the known types and the folder titles go through the same normalization, so they are
    // compared in one form.
    for (const QString& type : LegalCase::caseTypes())
        types << normalizeImportTitle(type);
    for (const MenuNode& folder : MenuRepository::childrenOf(archive->id)) {
        if (!types.contains(normalizeImportTitle(folder.title)))
            continue;
        CaseCategoryCount count;
        count.node = folder;
        for (const ContentItem& item : ContentRepository::itemsOf(folder.id)) {
            // Counted before parsing, so an item that cannot be read as a case still belongs to
            // the total. Ten items with two unrelated and one unreadable give 10 and 2. A folder
            // without items is kept with a total of 0.
            ++count.total;
            const std::optional<LegalCase> c = LegalCase::tryParse(item.noteText.value_or(QString()), item.title);
            if (c && relevanceFromLabel(c->relevance) == CaseRelevance::unrelated)
                ++count.unrelated;
        }
        out.push_back(std::move(count));
    }
    return out;
}

HomeCasesPanel::HomeCasesPanel(OpenFolder openFolder, QWidget* parent)
    : QWidget(parent), m_openFolder(std::move(openFolder))
{
    setObjectName(QStringLiteral("homeCasesPanel"));
    const std::vector<CaseCategoryCount> categories = readCaseCategories();
    const int fresh = CaseCandidateService::instance().newCount();
    // New candidates alone are enough to show the panel; the header then reads "0 karar" above the
    // candidates row.
    m_empty = categories.empty() && fresh <= 0;
    if (m_empty) {
        // The zero size keeps the empty panel from taking room even if its owner shows it again.
        setFixedSize(0, 0);
        hide();
        return;
    }

    const ColorScheme& s = AppTheme::current().scheme;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("homeCasesBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#homeCasesBox { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 10, 10);
    column->setSpacing(4);

    // The header sums up all folders: totals of 12 and 5 give "17 karar".
    int total = 0;
    int unrelated = 0;
    for (const CaseCategoryCount& c : categories) {
        total += c.total;
        unrelated += c.unrelated;
    }
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(MaterialIcons::label(QStringLiteral("gavel"), scaled(20), s.primary, box));
    auto* title = plainLabel(QStringLiteral("Eczacı Davaları"), 15, box, QFont::Bold);
    title->setObjectName(QStringLiteral("cases-title"));
    header->addWidget(title, 1);
    auto* sum = plainLabel(QStringLiteral("%1 karar").arg(total), 13.5, box, QFont::DemiBold);
    sum->setObjectName(QStringLiteral("cases-total"));
    setTextColor(sum, s.primary);
    header->addWidget(sum);
    header->addSpacing(4);
    column->addLayout(header);

    if (unrelated > 0) {
        auto* warning = textLabel(
            QStringLiteral("%1 kayıt otomatik taramadan geldi ve eczacılıkla ilgisiz görünüyor.").arg(unrelated), 12,
            box, QStringLiteral("muted"));
        warning->setObjectName(QStringLiteral("cases-unrelated"));
        QFont f = warning->font();
        f.setItalic(true);
        warning->setFont(f);
        column->addWidget(warning);
    }

    for (std::size_t i = 0; i < categories.size(); ++i) {
        const CaseCategoryCount& c = categories[i];
        auto* row = tapRow(QStringLiteral("cases-folder-%1").arg(i), box);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 0, 6);
        line->setSpacing(8);
        auto* name = new TwoLineLabel(c.node.title, row);
        name->setObjectName(QStringLiteral("cases-folder-title"));
        TextScale::setFont(name, 14);
        line->addWidget(name, 1);
        if (c.unrelated > 0) {
            auto* odd = textLabel(QStringLiteral("%1 ilgisiz").arg(c.unrelated), 12, row, QStringLiteral("muted"));
            odd->setObjectName(QStringLiteral("cases-folder-unrelated"));
            // Keeps the short note on one line, so the title beside it is the part that wraps.
            odd->setWordWrap(false);
            line->addWidget(odd);
        }
        auto* count = plainLabel(QString::number(c.total), 14, row, QFont::Bold);
        count->setObjectName(QStringLiteral("cases-folder-total"));
        setTextColor(count, c.total > 0 ? s.primary : s.onSurfaceVariant);
        line->addWidget(count);
        line->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), scaled(20), s.onSurfaceVariant, row));
        // The row is tapped long after the constructor has returned and its local list is gone, so
        // the handler captures a copy of the folder and not the reference c.
        const MenuNode folder = c.node;
        row->setOnTap([this, folder] {
            // The owner may pass no callback; the row is still shown, but a tap does nothing.
            if (m_openFolder)
                m_openFolder(folder);
        });
        column->addWidget(row);
    }

    if (fresh > 0) {
        auto* divider = new QFrame(box);
        divider->setProperty("divider", true);
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
        auto* row = tapRow(QStringLiteral("cases-new-row"), box);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 0, 6);
        line->setSpacing(8);
        line->addWidget(MaterialIcons::label(QStringLiteral("fiber_new"), scaled(20), s.error, row));
        auto* text = plainLabel(QStringLiteral("%1 yeni aday karar (Danıştay)").arg(fresh), 14, row, QFont::DemiBold);
        text->setObjectName(QStringLiteral("cases-new"));
        setTextColor(text, s.error);
        line->addWidget(text, 1);
        line->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), scaled(20), s.error, row));
        // As the panel may sit outside a shell, the screen is created only once a shell has been
        // found to take it.
        row->setOnTap([this] {
            if (AppShell* shell = AppShell::of(this))
                startDetached(shell->push(new CaseCandidatesScreen), QStringLiteral("HomeCasesPanel.candidates"));
        });
        column->addWidget(row);
    }
}

} // namespace rudo
