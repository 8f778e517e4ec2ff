/*
 * Turns numbers into short display texts. SizeText picks plain bytes or FormatSize, which scales
 * the count by 1024, has FormatNumber write it in the user's locale and then cuts the decimals
 * from that text.
 */
#include "foundation/text/number_text.h"

#include <QLocale>
#include <cmath>

namespace torvane {

double RoundHalfUp(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::trunc(value * scale + 0.5) / scale;
}

double RoundToEven(double value) { return std::nearbyint(value); }

QString FormatNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString FormatSize(quint64 bytes) {
    static const char* const units[] = {" bytes", " KB", " MB", " GB", " TB"};
    int unit = 0;
    double v = double(bytes);
    // Exactly 1024 stays "1024 bytes" while 1025 becomes KB; the unit < 4 test stops at TB, so
    // larger sizes only grow the number.
    if (v > 1024) {
        v /= 1024;
        unit = 1;
        while (v > 1024 && unit < 4) {
            v /= 1024;
            ++unit;
        }
    }
    QString text = FormatNumber(v);
    // Two decimals at most, cut rather than rounded: 1.0009765625 KB shows as "1.00 KB".
    const QString point = QLocale().decimalPoint();
    qsizetype dot = -1;
    for (qsizetype i = 0; i < text.size() && dot < 0; ++i)
        if (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(',') || QStringView(text).sliced(i).startsWith(point))
            dot = i;
    if (dot >= 0) {
        const qsizetype width = (text[dot] == QLatin1Char('.') || text[dot] == QLatin1Char(',')) ? 1 : point.size();
        // Text with fewer decimals is shorter than this length and stays whole: 1536 gives "1.5
        // KB".
        text.truncate(dot + width + 2);
    }
    return text + QLatin1String(units[unit]);
}

QString SizeText(quint64 bytes, bool inBytes) {
    return inBytes ? QString::number(bytes) + QLatin1String(" bytes") : FormatSize(bytes);
}

char LeadingDigit(quint32 value) {
    while (value >= 10) value /= 10;
    return char('0' + value);
}

}  // namespace torvane
