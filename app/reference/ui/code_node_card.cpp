/*
 * Builds the scrolling card for a code from a ready CodeNodeInfo. The constructor lays out the
 * head, then the drug and note sections that have entries, or a notice when there is nothing to
 * list; the contents are not rebuilt afterwards. The exception is Icd11UriBlock, which starts
 * hidden inside the head and fills itself when the address table has loaded. Taps on the list
 * cards lead to openDrug(), which pushes a page on the shell, and openNote(), which goes through
 * the common content opener.
 */
#include "reference/ui/code_node_card.h"

#include "core/url_launcher.h"
#include "drugs/icd11_uri_repository.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "reference/ui/content_opener.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/list_card.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kMaxWidth = 760;

QLabel* smallText(const QString& text, QWidget* parent, const QString& role = QStringLiteral("muted"))
{
    return textLabel(text, 12, parent, role);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = textLabel(text, 15, parent);
    TextScale::setFont(label, 15, QFont::Bold);
    return label;
}

// The WHO entity address of an ICD-11 code, once the address table is loaded;
// nothing without a table or without an entry for the code.
class Icd11UriBlock : public QWidget {
public:
    // Hiding has to come before load(): with the table already in memory, load() may reach build()
    // at once, and a later hide() would undo its show().
    Icd11UriBlock(QString code, QWidget* parent) : QWidget(parent), m_code(std::move(code))
    {
        setObjectName(QStringLiteral("code-node-uri-host"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 0);
        layout->setSpacing(4);
        hide();
        load();
    }

private:
    QCoro::Task<> load()
    {
        // The card can be closed while the table loads, so the block is reached through a guarded
        // pointer after the wait.
        QPointer<Icd11UriBlock> self(this);
        co_await Icd11UriRepository::instance().ensureLoaded();
        if (!self)
            co_return;
        self->build();
    }

    void build()
    {
        // Without an entry the block stays hidden as the constructor left it, and takes no room in
        // the head.
        const std::optional<QString> ek = Icd11UriRepository::instance().ek(m_code);
        if (!ek)
            return;
        const ColorScheme& s = AppTheme::current().scheme;
        auto* uri = new QLabel(this);
        uri->setObjectName(QStringLiteral("code-node-uri"));
        uri->setTextFormat(Qt::RichText);
        uri->setWordWrap(true);
        uri->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label is rich text for the bold prefix, so the address is escaped; an ampersand in
        // it would otherwise be read as the start of an entity.
        uri->setText(QStringLiteral("<b>URI&nbsp;&nbsp;</b>") + icd11Uri(*ek).toHtmlEscaped());
        TextScale::setFont(uri, 13);
        layout()->addWidget(uri);
        auto* open = new QToolButton(this);
        open->setObjectName(QStringLiteral("code-node-uri-open"));
        open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        open->setAutoRaise(true);
        open->setCursor(Qt::PointingHandCursor);
        open->setIcon(MaterialIcons::icon(QStringLiteral("open_in_new"), s.primary, 16));
        open->setText(QStringLiteral("DSÖ ICD-11 tarayıcısında aç"));
        TextScale::setFont(open, 12);
        // Worked out now and captured by value, because the looked-up entry is gone when build()
        // returns while the button lives on.
        const QString link = icd11TarayiciBaglantisi(*ek);
        connect(open, &QToolButton::clicked, this, [link] { UrlLauncher::open(QUrl(link)); });
        layout()->addWidget(open);
        layout()->addWidget(
            smallText(QStringLiteral("ICD-11, World Health Organization (WHO) 2019 · CC BY-ND 3.0 IGO"), this));
        // Undoes the explicit hide() of the constructor, which would otherwise keep the block
        // invisible even when its parent is shown.
        show();
    }

    QString m_code;
};

} // namespace

QString codeTreeName(CodeTree tree)
{
    // There is no default case, which lets the compiler warn about an enumerator left out; a value
    // without a case yields an empty name.
    switch (tree) {
    case CodeTree::atc:
        return QStringLiteral("ATC");
    case CodeTree::icd11:
        return QStringLiteral("ICD-11");
    case CodeTree::icd10:
        return QStringLiteral("ICD-10");
    }
    return {};
}

CodeNodeCard::CodeNodeCard(CodeNodeInfo info, QWidget* parent) : QScrollArea(parent), m_info(std::move(info))
{
    setObjectName(QStringLiteral("code-node-card"));
    // The content takes the viewport's width, so long titles and paths wrap. This matters because
    // the horizontal scroll bar is off and could not reveal text running past the edge.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const ColorScheme& s = AppTheme::current().scheme;

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("code-node-content"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* columnHost = new QWidget(content);
    // Keeps lines readable in a wide window; narrower ones give the column what is left inside the
    // outer margins.
    columnHost->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    outer->addWidget(columnHost, 1);

    // The framed head: code badge and tree, name, path, WHO address.
    auto* head = new QFrame(columnHost);
    head->setObjectName(QStringLiteral("code-node-head"));
    // The rule is bound to the object name, so the frame is drawn on the head and not repeated
    // around the labels inside it. Renaming the object without the selector would lose the frame.
    head->setStyleSheet(
        QStringLiteral("#code-node-head { border: 1.5px solid %1; border-radius: 12px; background: %2; }")
            .arg(s.primary.name(), s.surface.name()));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(16, 14, 16, 14);
    headLayout->setSpacing(6);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    auto* badge = new QLabel(m_info.code, head);
    badge->setObjectName(QStringLiteral("code-node-code"));
    TextScale::setFont(badge, 12, QFont::Bold);
    // The colours are read from the scheme once, while the card is built, and written into the
    // style sheet as fixed values.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; }")
                             .arg(s.primary.name(), s.onPrimary.name()));
    badgeRow->addWidget(badge);
    auto* tree = smallText(codeTreeName(m_info.tree), head);
    tree->setObjectName(QStringLiteral("code-node-tree"));
    // The tree's name is short and shares the row with the badge; unwrapped, it keeps its full
    // width and the stretch takes the rest.
    tree->setWordWrap(false);
    badgeRow->addWidget(tree);
    badgeRow->addStretch(1);
    headLayout->addLayout(badgeRow);
    auto* name = textLabel(m_info.title, 17, head);
    name->setObjectName(QStringLiteral("code-node-name"));
    TextScale::setFont(name, 17, QFont::Bold);
    headLayout->addWidget(name);
    if (!m_info.path.isEmpty()) {
        auto* path = smallText(m_info.path.join(QStringLiteral(" › ")), head);
        path->setObjectName(QStringLiteral("code-node-path"));
        headLayout->addWidget(path);
    }
    // The address table is for ICD-11 codes, so the other trees do not start a load of it.
    if (m_info.tree == CodeTree::icd11)
        headLayout->addWidget(new Icd11UriBlock(m_info.code, head));
    column->addWidget(head);

    if (!m_info.drugs.empty()) {
        column->addSpacing(8);
        column->addWidget(heading(
            QStringLiteral("Bu ATC grubundaki ilaçlar (%1)").arg(static_cast<int>(m_info.drugs.size())), columnHost));
        // The line under a drug's name joins the code and the active substance: "A10BA02" and
        // "Metformin" give "A10BA02 · Metformin". A missing or blank substance is left out, so no
        // separator trails after the code.
        for (const PaidDrug& drug : m_info.drugs) {
            QStringList below;
            below << drug.atc.value_or(QString());
            if (drug.activeSubstance && !drug.activeSubstance->trimmed().isEmpty())
                below << *drug.activeSubstance;
            auto* card = new ListCard(QStringLiteral("medication"), s.primary, drug.name,
                                      below.join(QStringLiteral(" · ")), std::nullopt, columnHost);
            card->setObjectName(QStringLiteral("code-node-drug-") + drug.barcode);
            // The lambda holds its own copy of the drug, independent of the loop's reference; the
            // same goes for the notes below.
            connect(card, &ListCard::tapped, this, [this, drug] { openDrug(drug); });
            column->addWidget(card);
        }
    }
    if (!m_info.notes.empty()) {
        column->addSpacing(8);
        column->addWidget(
            heading(QStringLiteral("Bu kodu anan notlar (%1)").arg(static_cast<int>(m_info.notes.size())), columnHost));
        for (const ContentItem& note : m_info.notes) {
            auto* card = new ListCard(QStringLiteral("article"), s.tertiary, note.title, {}, std::nullopt, columnHost);
            card->setObjectName(QStringLiteral("code-node-note-") + note.id);
            connect(card, &ListCard::tapped, this, [this, note] { openNote(note); });
            column->addWidget(card);
        }
    }
    if (!m_info.hasAnything()) {
        auto* empty = new QWidget(columnHost);
        empty->setObjectName(QStringLiteral("code-node-empty"));
        auto* row = new QHBoxLayout(empty);
        row->setContentsMargins(4, 12, 4, 4);
        row->setSpacing(10);
        row->addWidget(MaterialIcons::label(QStringLiteral("info_outline"), 20, s.onSurfaceVariant, empty), 0,
                       Qt::AlignTop);
        auto* text = textLabel(QStringLiteral("Bu kod için uygulamada başka bir kayıt bulunamadı. Kod listeleri "
                                              "referans amaçlıdır; bu kodun altında ayrıca bir not tutulmuyor."),
                               13, empty, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("code-node-empty-text"));
        row->addWidget(text, 1);
        column->addWidget(empty);
    }
    // Takes up the spare height, so that a short card stays at the top instead of spreading its
    // parts.
    column->addStretch(1);
    // Handed over once the layout is complete; the scroll area owns the content from here on.
    setWidget(content);
}

void CodeNodeCard::openDrug(const PaidDrug& drug)
{
    // The detail page is created inside the check, so without a shell there is no page left over
    // that nobody owns.
    if (AppShell* shell = AppShell::of(this))
        shell->push(new PaidDrugDetailScreen(drug));
}

void CodeNodeCard::openNote(const ContentItem& note)
{
    // The code and its name go along as the words to highlight, the code first: a plain note opens
    // with the first of them as its search. The note is opened for viewing, not for editing.
    openContentItem(this, note, false, {m_info.code, m_info.title});
}

} // namespace rudo
