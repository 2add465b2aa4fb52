#include "shell/root_view.h"

#include "core/mask_home_dir.h"
#include "shell/rudo_app.h"
#include "system/personal_boxes.h"

namespace rudo {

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
    if (lines.isEmpty())
        return {};
    if (report.error)
        lines << QStringLiteral("Ayrıntı: ") + maskHomeDir(*report.error);
    return lines.join(QLatin1Char('\n'));
}

QString personalDataNoticeDetail(const PersonalBoxesReport& report)
{
    if (personalDataNotice(report).isEmpty() || !report.errorDetail)
        return {};
    return maskHomeDir(*report.errorDetail);
}

QWidget* buildRootView()
{
    auto* app = new RudoApp;
    const PersonalBoxesReport& report = PersonalBoxes::last();
    app->setPersistentNotice(personalDataNotice(report), personalDataNoticeDetail(report));
    return app;
}

} // namespace rudo
