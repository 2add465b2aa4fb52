/*
 * Builds a read-only digest of one court case, and a window-modal sheet that shows the digest with
 * a button leading to the full record. The constructor prepares the texts first, decides from them
 * whether there is anything to show, and only then creates child widgets, so an empty case leaves
 * a bare hidden widget. The rows are made once from the case passed in, so a changed case needs a
 * new widget. The sheet builds its own digest and asks isEmpty() before giving it a place in the
 * layout.
 */
#include "central/ui/legal_case_brief.h"

#include "core/turkish_text.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {
namespace {

const QColor kGreen(0xFF388E3C);
const QColor kOrange(0xFFEF6C00);

// The comparison is exact and case-sensitive, so the caller passes the trimmed result. "Beraat"
// gives green and "Ret" the theme's error colour, while a wording not listed here, such as "Kısmen
// kabul", falls through to the primary colour.
QColor resultColor(const QString& result)
{
    const ColorScheme& s = AppTheme::current().scheme;
    if (result == QStringLiteral("Kabul") || result == QStringLiteral("İptal") || result == QStringLiteral("Beraat"))
        return kGreen;
    if (result == QStringLiteral("Ret") || result == QStringLiteral("Mahkûmiyet"))
        return s.error;
    return s.primary;
}

// A pill: the icon and bold text in the colour, on the colour at 12 %, with a
// border of it at 50 %.
QWidget* badge(const QString& icon, const QString& text, const QColor& color, const QString& key, QWidget* parent)
{
    auto* pill = new QFrame(parent);
    pill->setObjectName(key);
    // The #key selector keeps the background and border on the pill itself. QLabel derives from
    // QFrame, so a plain QFrame rule would also draw a border round the icon and the text inside
    // it.
    pill->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(key, rgba(color, 0.12), rgba(color, 0.5)));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(MaterialIcons::label(icon, scaled(14), color, pill));
    auto* label = plainLabel(text, 12, pill, QFont::Bold);
    label->setObjectName(key + QStringLiteral("-text"));
    // The text comes from the case record, so it is shown literally: characters that look like
    // markup are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    setTextColor(label, color);
    row->addWidget(label);
    return pill;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    // The Turkish capital of i is İ, which QString::toUpper would not produce: it would turn
    // "için" into "IÇIN".
    auto* label = textLabel(turkishUpper(text), 11, parent, QStringLiteral("muted"));
    QFont f = TextScale::font(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(f);
    return label;
}

QLabel* body(const QString& text, const QString& key, double size, QFont::Weight weight, QWidget* parent)
{
    auto* label = textLabel(text, size, parent);
    label->setObjectName(key);
    TextScale::setFont(label, size, weight);
    // Makes the text selectable with the mouse, so that passages can be copied out of the digest.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

LegalCaseBrief::LegalCaseBrief(const LegalCase& c, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("legalCaseBrief"));
    // The summary stands in when the case has no subject. The choice is made on the raw text,
    // before briefText works on it.
    const QString subject = briefText(c.subject.isEmpty() ? c.summary : c.subject);
    const QString judgement = briefText(c.judgement, 260);
    const QString takeaways = c.takeaways.trimmed();
    const QString result = c.result.trimmed();
    const std::optional<CaseRelevance> relevance = relevanceFromLabel(c.relevance);
    // The relevance is left out of this test on purpose of layout: a case with a relevance label
    // but none of the four texts counts as empty, so a warning badge is never shown on its own.
    m_empty = subject.isEmpty() && judgement.isEmpty() && takeaways.isEmpty() && result.isEmpty();
    if (m_empty) {
        // The fixed zero size holds even if a parent later shows the widget. Nothing below runs in
        // this case, so there is no layout and no child to rely on.
        setFixedSize(0, 0);
        hide();
        return;
    }

    const ColorScheme& s = AppTheme::current().scheme;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The inner frame carries the background and border, because a plain QWidget subclass does not
    // paint its style sheet background by itself.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("legalCaseBriefBox"));
    box->setStyleSheet(QStringLiteral("QFrame#legalCaseBriefBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                           .arg(rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    // An unrecognised label leaves the optional empty, which equals neither value, so no warning
    // appears. At most one of the two flags is true, which is why both badges can share one object
    // name.
    const bool uncertain = relevance == CaseRelevance::uncertain;
    const bool unrelated = relevance == CaseRelevance::unrelated;
    // The row is created only when it will hold at least one badge; an empty one would still take
    // up spacing in the column.
    if (!result.isEmpty() || uncertain || unrelated) {
        auto* badges = new QWidget(box);
        auto* flow = new FlowLayout(badges, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        if (!result.isEmpty())
            flow->addWidget(
                badge(QStringLiteral("gavel"), result, resultColor(result), QStringLiteral("brief-result"), badges));
        if (uncertain)
            flow->addWidget(badge(QStringLiteral("help_outline"), QStringLiteral("İlgisi şüpheli"), kOrange,
                                  QStringLiteral("brief-relevance"), badges));
        if (unrelated)
            flow->addWidget(badge(QStringLiteral("help_outline"), QStringLiteral("İlgisiz görünüyor"), s.error,
                                  QStringLiteral("brief-relevance"), badges));
        column->addWidget(badges);
    }
    // The outcome for the pharmacist comes first and in the heaviest type. Each section below
    // brings its own gap and caption, so a missing text leaves no orphaned heading.
    if (!takeaways.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(caption(QStringLiteral("Eczacı için sonuç"), box));
        column->addWidget(body(takeaways, QStringLiteral("brief-takeaways"), 15, QFont::DemiBold, box));
    }
    if (!subject.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(caption(QStringLiteral("Konu"), box));
        column->addWidget(body(subject, QStringLiteral("brief-subject"), 14, QFont::Normal, box));
    }
    if (!judgement.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(caption(QStringLiteral("Karar"), box));
        column->addWidget(body(judgement, QStringLiteral("brief-judgement"), 14, QFont::Normal, box));
    }
    // Only the unrelated case gets this explanation under the texts; an uncertain one has just its
    // badge.
    if (unrelated) {
        column->addSpacing(4);
        auto* note = textLabel(QStringLiteral("Bu karar otomatik taramayla bulundu; \"eczacı/eczane\" sözcüğü metinde "
                                              "geçiyor ama dava eczacılıkla ilgili görünmüyor."),
                               12, box, QStringLiteral("muted"));
        note->setObjectName(QStringLiteral("brief-unrelated-note"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        column->addWidget(note);
    }
}

QDialog* showLegalCaseBriefSheet(QWidget* context, const LegalCase& legalCase, std::function<void()> open)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* sheet = new QDialog(dialogParent(context));
    sheet->setObjectName(QStringLiteral("legalCaseBriefSheet"));
    // The returned pointer is valid only until the sheet closes; a caller that keeps it longer
    // needs a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(legalCase.displayTitle());
    sheet->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 8, 0, 16);
    layout->setSpacing(0);
    // The drag handle of a bottom sheet.
    auto* handle = new QFrame(sheet);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgb(s.outline)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    auto* scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(14);
    auto* title = textLabel(legalCase.displayTitle(), 17, content);
    title->setObjectName(QStringLiteral("legalCaseBriefTitle"));
    TextScale::setFont(title, 17, QFont::Bold);
    column->addWidget(title);
    // The digest is a child of content from the start, so an empty one that is not added to the
    // layout is still freed with the sheet.
    auto* brief = new LegalCaseBrief(legalCase, content);
    if (!brief->isEmpty())
        column->addWidget(brief);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* button = new QPushButton(QStringLiteral("Kaydın tamamını aç"), sheet);
    button->setObjectName(QStringLiteral("dava-kaydi-ac"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("open_in_new"), s.onPrimary, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                         " padding: 10px 20px; font-weight: 600; }")
                              .arg(rgb(s.primary), rgb(s.onPrimary)));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 12, 24, 0);
    row->addWidget(button);
    layout->addLayout(row);
    // The callback is copied to the stack first, so running it does not depend on the connection's
    // captures once the sheet has closed. Closing comes first so that the modal sheet does not
    // block whatever the callback opens. An empty function is skipped, as calling it would throw.
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, open = std::move(open)] {
        const auto run = open;
        sheet->close();
        if (run)
            run();
    });
    // As tall as the content needs, within the window.
    content->adjustSize();
    const QWidget* window = dialogParent(context);
    // The 40 pixels keep the sheet smaller than its window, and the 120 added to the content
    // height make room for the handle and button. In a 1000 x 800 window, content 300 high gives a
    // sheet of 620 x 420, and taller content scrolls once the height reaches 760. In a window 480
    // wide, 440 would fit but the minimum of 460 wins.
    const int available = window ? window->height() - 40 : 700;
    sheet->resize(std::max(sheet->minimumWidth(), window ? std::min(620, window->width() - 40) : 560),
                  std::min(available, content->sizeHint().height() + 120));
    sheet->open();
    return sheet;
}

} // namespace rudo
