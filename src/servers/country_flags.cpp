#include "servers/country_flags.h"

#include <QPainter>

// The resource lives in this static library; registering it here keeps it from being
// dropped by the linker in programs that draw flags.
static void registerCountryIcons() {
    Q_INIT_RESOURCE(countryicons);
}

namespace torvane {

const QImage& CountryIcons() {
    static const QImage picture = [] {
        registerCountryIcons();
        return QImage(QStringLiteral(":/servers/countryicons.png")).convertToFormat(QImage::Format_RGB888);
    }();
    return picture;
}

bool DrawCountryFlag(QPainter& painter, const QRect& target, const QString& country) {
    const auto cell = FlagCell(country);
    if (!cell) return false;
    painter.drawImage(target, CountryIcons(), *cell);
    return true;
}

QStringList FlagNotFoundLines(const QString& country, const QString& addressCell) {
    return {QStringLiteral("Flag for ") + country + QStringLiteral(" not found ;("), addressCell};
}

}  // namespace torvane
