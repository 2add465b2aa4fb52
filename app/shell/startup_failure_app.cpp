/*
 * Builds the whole failure page once, in the constructor, from two fixed texts; afterwards only
 * the detail section opens and closes. Whether the error text reads as a full disk is settled
 * first, and that one answer picks the heading, the advice, the place where the error text appears
 * and the content of the detail section. Copying works from the stored strings and not from the
 * labels, so the clipboard gets the same text in both cases.
 */
#include "shell/startup_failure_app.h"

#include "core/disk_full.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {
namespace {
// A point size of 0 or less keeps the size of the system's fixed-width font; the error text uses
// that, the stack text asks for 12.
QLabel* selectableMono(const QString& text, qreal pointSize, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        mono.setPointSizeF(pointSize);
    l->setFont(mono);
    // Error and stack texts may hold characters such as < and &; without this the label could take
    // them for rich text and drop parts of them.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

// What to free names the disk the failed write was on (the temporary
// folder's, when that is what could not be made).
QString diskFullAdvice(const QString& errorText)
{
    // Only the middle part depends on the error text; the opening and closing sentences are the
    // same for every full disk.
    return QStringLiteral("Verileriniz silinmedi. RUDO açılırken diske yazması gerekti, ama diskte boş yer "
                          "kalmamıştı.\n\n")
           + diskFullFreeSpaceAdvice(errorText)
           + QStringLiteral("\n\nSonra bu pencereyi kapatıp RUDO'yu yeniden açın.");
}
} // namespace

// The member widgets belong to the page through Qt's parent chain, so the pointers are never
// deleted here.
StartupFailureApp::StartupFailureApp(const QString& errorText, const QString& stackText, QWidget* parent)
    : QWidget(parent), m_error(errorText), m_stack(stackText)
{
    // The texts below must agree on this answer: the disk-full advice is shown only together with
    // the disk-full heading, and the error text left out of the page is then added to the detail.
    const bool diskFull = isDiskFullText(errorText);
    setObjectName(QStringLiteral("startupFailure"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new AppBar(QStringLiteral("RUDO açılamadı"), this);
    // There is no earlier screen to return to, since this page stands in for the application.
    bar->setBackEnabled(false);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    // The content takes the viewport's width, which is what lets the wrapped labels break their
    // lines; with the horizontal bar switched off, the page scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // A start that stopped for want of disk space says so and what to do;
    // the system's text of it is only a detail.
    auto* heading = new QLabel(diskFull ? QStringLiteral("Diskte boş yer kalmadığı için RUDO açılamadı.")
                                        : QStringLiteral("Uygulama açılırken bir hata oluştu ve başlatılamadı."),
                               content);
    heading->setObjectName(QStringLiteral("failureHeading"));
    QFont hf = heading->font();
    hf.setPointSizeF(18);
    hf.setWeight(QFont::DemiBold);
    heading->setFont(hf);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* advice = new QLabel(diskFull ? diskFullAdvice(m_error)
                                       : QStringLiteral("Verileriniz silinmedi. Önce uygulamayı kapatıp yeniden açmayı "
                                                        "deneyin. Sorun sürerse aşağıdaki metni kopyalayıp iletin; "
                                                        "gerekirse Ayarlar > Yedekten geri yükleme ile son yedeğinize "
                                                        "dönebilirsiniz."),
                              content);
    advice->setObjectName(QStringLiteral("failureAdvice"));
    advice->setWordWrap(true);
    layout->addWidget(advice);

    // In the disk-full case the page body leaves the error text out, and the detail label below
    // carries it instead.
    if (!diskFull) {
        auto* error = selectableMono(m_error, 0, content);
        error->setObjectName(QStringLiteral("failureError"));
        layout->addWidget(error);
    }

    m_copy = makeFilledButton(QStringLiteral("Hata metnini kopyala"), content);
    m_copy->setIcon(
        MaterialIcons::icon(QStringLiteral("content_copy"), palette().color(QPalette::HighlightedText), 18));
    connect(m_copy, &QPushButton::clicked, this, &StartupFailureApp::copyErrorText);
    layout->addWidget(m_copy, 0, Qt::AlignLeft);

    m_detailsToggle = new QToolButton(content);
    m_detailsToggle->setText(QStringLiteral("Teknik ayrıntı"));
    m_detailsToggle->setCheckable(true);
    m_detailsToggle->setChecked(false);
    m_detailsToggle->setAutoRaise(true);
    m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsToggle->setArrowType(Qt::RightArrow);
    layout->addWidget(m_detailsToggle, 0, Qt::AlignLeft);

    // With the error "E" and the stack "S", a full disk gives "E", an empty line and "S"; any
    // other failure gives just "S", because "E" is already on the page.
    m_details = selectableMono(diskFull ? m_error + QStringLiteral("\n\n") + m_stack : m_stack, 12, content);
    m_details->setObjectName(QStringLiteral("failureStack"));
    // Must match the unchecked toggle and its right arrow above: the handler runs only when the
    // state changes, so it would not correct a different start.
    m_details->setVisible(false);
    layout->addWidget(m_details);
    connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool open) {
        m_detailsToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_details->setVisible(open);
    });

    layout->addStretch(1);
    // The content gets its layout before it is handed over; the scroll area then owns it and sizes
    // it by that layout.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

void StartupFailureApp::copyErrorText() const
{
    QApplication::clipboard()->setText(m_error + QStringLiteral("\n\n") + m_stack);
}

} // namespace rudo
