/*
 * Builds the widget tree of the main window's content: a shell, a static home page as its root and
 * a persistent notice about the personal data boxes. buildRootView() reads the last box report
 * once, while building, so the notice text is fixed from that moment.
 */
#include "main/root_view.h"

#include "data/personal_boxes.h"
#include "utils/mask_home_dir.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/material_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rudo {
namespace {
// The children take page as their parent and go with it; page itself has no parent until the
// caller hands it on.
QWidget* buildHomePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(QStringLiteral("RUDO"), page));
    layout->addStretch(1);
    auto* icon = MaterialIcons::label(QStringLiteral("local_pharmacy"), 72, QColor(0x2E, 0x7D, 0x32), page);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Ana sayfa"), page);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* version = new QLabel(QStringLiteral("Sürüm ") + QStringLiteral(RUDO_VERSION), page);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setEnabled(false);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    // With the stretch of 1 at the top, spare height splits one third above the content and two
    // thirds below.
    layout->addStretch(2);
    return page;
}
} // namespace

QString personalDataNotice(const PersonalBoxesReport& report)
{
    QStringList lines;
    if (!report.plain.isEmpty())
        lines << QStringLiteral("Sistem anahtarlığına erişilemediği için kişisel verileriniz bu cihazda "
                                "şifrelenmeden saklanıyor.");
    if (!report.locked.isEmpty())
        lines << QStringLiteral("%1 kişisel veri kutusu açılamadı. Bu bölümlere girilen kayıtlar kaydedilmiyor; "
                                "uygulama kapanınca kaybolur.")
                     .arg(report.locked.size());
    // An error alone gives no notice: the detail line is only added after one of the two
    // statements above.
    if (lines.isEmpty())
        return {};
    if (report.error)
        lines << QStringLiteral("Ayrıntı: ") + maskHomeDir(*report.error);
    return lines.join(QLatin1Char('\n'));
}

QWidget* buildRootView()
{
    auto* shell = new AppShell;
    shell->setRoot(buildHomePage());
    shell->setPersistentNotice(personalDataNotice(PersonalBoxes::last()));
    return shell;
}

} // namespace rudo
