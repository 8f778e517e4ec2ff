#include "foundation/report_list/sort_rules.h"

#include <QLocale>

namespace torvane {

int CompareCellText(const QString& a, const QString& b) {
    const int c = QString::localeAwareCompare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

double sizeValue(const QString& text) {
    const QLocale locale;
    const qsizetype blank = text.indexOf(' ');
    const QString number = blank < 0 ? text : text.left(blank);
    const QString unit = blank < 0 ? QString() : text.mid(blank + 1);
    double v = locale.toDouble(number);
    if (unit == QLatin1String("KB")) v *= 1024.0;
    else if (unit == QLatin1String("MB")) v *= 1024.0 * 1024;
    else if (unit == QLatin1String("GB")) v *= 1024.0 * 1024 * 1024;
    else if (unit == QLatin1String("TB")) v *= 1024.0 * 1024 * 1024 * 1024;
    return v;
}

}  // namespace

int CompareCellSize(const QString& a, const QString& b) {
    const double x = sizeValue(a);
    const double y = sizeValue(b);
    return x > y ? 1 : (x < y ? -1 : 0);
}

int CompareOwnerDrawn(const QString& a, const QString& b) { return CompareCellText(a, b); }

ReportList::Comparator comparatorFor(SortRule rule) {
    switch (rule) {
    case SortRule::Text: return CompareCellText;
    case SortRule::Size: return CompareCellSize;
    case SortRule::BuiltIn: return CompareOwnerDrawn;
    case SortRule::None: break;
    }
    return {};
}

}  // namespace torvane
