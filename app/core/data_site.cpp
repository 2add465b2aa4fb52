#include "core/data_site.h"

namespace rudo {

const QString DataSite::kDefaultBase = QStringLiteral("https://rudo.example");

namespace {
QString& overrideBase()
{
    static QString value;
    return value;
}
} // namespace

QString DataSite::base()
{
    QString b = overrideBase().isEmpty() ? kDefaultBase : overrideBase();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

void DataSite::setBase(const QString& base) { overrideBase() = base.trimmed(); }

QString DataSite::appPage() { return base() + QStringLiteral("/app/"); }

} // namespace rudo
