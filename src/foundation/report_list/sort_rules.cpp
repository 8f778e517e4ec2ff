#include "foundation/report_list/sort_rules.h"

#include "foundation/report_list/report_list.h"
#include "foundation/text/number_text.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace torvane {

namespace {

int sign(double a, double b) { return a > b ? 1 : (a < b ? -1 : 0); }

int collate(const CellKey& a, const CellKey& b) {
    const QCollator& collator = LocaleCollator();
    const int c = a.sortKey(collator).compare(b.sortKey(collator));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Infinities and NaN never count as numbers: a NaN would make the order inconsistent.
bool finite(double v, bool ok) { return ok && std::isfinite(v); }

// What the comparisons read from the user's locale, looked up once per locale.
struct LocaleForms {
    QLocale locale;
    QLocale strict;   // the locale without group separators
    QLocale cStrict;  // "." as the decimal point, no group separators
    QString dateSep, timeSep, dateFormat, group, point;
    bool ready = false;
};

QString separatorOf(const QString& format, const QString& fallback);

const LocaleForms& forms() {
    thread_local LocaleForms f;
    const QLocale current;
    if (!f.ready || f.locale != current) {
        f.ready = true;
        f.locale = current;
        f.strict = current;
        f.strict.setNumberOptions(QLocale::RejectGroupSeparator);
        f.cStrict = QLocale::c();
        f.cStrict.setNumberOptions(QLocale::RejectGroupSeparator);
        f.dateFormat = current.dateFormat(QLocale::ShortFormat);
        f.dateSep = separatorOf(f.dateFormat, QStringLiteral("/"));
        f.timeSep = separatorOf(current.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
        f.group = current.groupSeparator();
        f.point = current.decimalPoint();
    }
    return f;
}

bool readLocaleDecimal(const QString& text, double* out) {
    bool ok = false;
    const double v = forms().strict.toDouble(text, &ok);
    if (!finite(v, ok)) return false;
    *out = v;
    return true;
}

bool readDotDecimal(const QString& text, double* out) {
    bool ok = false;
    const double v = forms().cStrict.toDouble(text, &ok);
    if (!finite(v, ok)) return false;
    *out = v;
    return true;
}

double unitFactor(const QString& unit) {
    if (unit == QLatin1String("KB")) return 1024.0;
    if (unit == QLatin1String("MB")) return 1024.0 * 1024;
    if (unit == QLatin1String("GB")) return 1024.0 * 1024 * 1024;
    if (unit == QLatin1String("TB")) return 1024.0 * 1024 * 1024 * 1024;
    return 1.0;
}

// The first character of a locale format that is neither a field letter nor a quote.
QString separatorOf(const QString& format, const QString& fallback) {
    for (const QChar ch : format)
        if (!ch.isLetter() && ch != QLatin1Char('\'') && !ch.isSpace()) return QString(ch);
    return fallback;
}

bool readUInt(const QString& part, int* out) {
    const QString t = part.trimmed();
    if (t.isEmpty() || t.size() > 9) return false;
    for (const QChar ch : t)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    *out = t.toInt();
    return true;
}

// A date in the order of the locale's short date format: three numbers between the
// locale's date separators; a two-digit year is taken in this century.
bool readDate(const QString& text, const QString& sep, const QString& format, double* days) {
    const QStringList parts = text.split(sep);
    if (parts.size() != 3) return false;
    const qsizetype posD = format.indexOf(QLatin1Char('d'));
    const qsizetype posM = format.indexOf(QLatin1Char('M'));
    const qsizetype posY = format.indexOf(QLatin1Char('y'));
    if (posD < 0 || posM < 0 || posY < 0) return false;
    // Rank of each field among the three positions.
    auto rank = [&](qsizetype p) { return int(p > posD) + int(p > posM) + int(p > posY); };
    int v[3];
    for (int i = 0; i < 3; ++i)
        if (!readUInt(parts[i], &v[i])) return false;
    int year = v[rank(posY)];
    if (parts[rank(posY)].trimmed().size() <= 2) year += 2000;
    const QDate date(year, v[rank(posM)], v[rank(posD)]);
    if (!date.isValid()) return false;
    *days = double(QDate(1899, 12, 30).daysTo(date));
    return true;
}

// "h:m" or "h:m:s" with the locale's time separator, as a fraction of a day.
bool readTime(const QString& text, const QString& sep, double* fraction) {
    const QStringList parts = text.split(sep);
    if (parts.size() < 2 || parts.size() > 3) return false;
    int h = 0, m = 0, s = 0;
    if (!readUInt(parts[0], &h) || !readUInt(parts[1], &m)) return false;
    if (parts.size() == 3 && !readUInt(parts[2], &s)) return false;
    if (h > 23 || m > 59 || s > 59) return false;
    *fraction = (h * 3600 + m * 60 + s) / 86400.0;
    return true;
}

bool readDateTime(const QString& text, double* when) {
    const LocaleForms& f = forms();
    const QString& dateSep = f.dateSep;
    const QString& timeSep = f.timeSep;
    const bool hasDate = text.count(dateSep) >= 2;
    // Where both separators are the same character, two of them make a date, one a time.
    const bool hasTime = text.contains(timeSep) && (dateSep != timeSep || !hasDate);
    if (hasDate && hasTime) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank < 0) return false;
        double days = 0, fraction = 0;
        if (!readDate(text.left(blank), dateSep, f.dateFormat, &days)) return false;
        if (!readTime(text.mid(blank + 1), timeSep, &fraction)) return false;
        *when = days + fraction;
        return true;
    }
    if (hasDate) return readDate(text, dateSep, f.dateFormat, when);
    if (hasTime) return readTime(text, timeSep, when);
    return false;
}

// Its first word with "." as the decimal point, or else in the locale's form.
bool readNumber(const QString& text, double* out) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? text : text.left(blank);
    if (readDotDecimal(word, out)) return true;
    const LocaleForms& f = forms();
    QString plain = word;
    if (!f.group.isEmpty()) plain.remove(f.group);
    plain.replace(f.point, QStringLiteral("."));
    return readDotDecimal(plain, out);
}

// Whether `text` is how QString::number writes the whole number `value`.
bool plainWholeNumber(const QString& text, double value) {
    if (value != std::trunc(value) || std::fabs(value) >= 1e15) return false;
    return text == QString::number(qint64(value));
}

CellKey textKey(const QString& text, const QCollator& collator) {
    CellKey k;
    k.collation.emplace(collator.sortKey(text));
    return k;
}

int compareTextKeys(const CellKey& a, const CellKey& b) { return collate(a, b); }

CellKey sizeKey(const QString& text, const QCollator&) {
    CellKey k;
    k.number = CellSizeValue(text);
    k.isNumber = true;
    return k;
}

int compareSizeKeys(const CellKey& a, const CellKey& b) { return sign(a.number, b.number); }

CellKey ownerKey(const QString& raw, const QCollator& collator) {
    CellKey k;
    QString text = raw;
    // Size step: a text with a blank takes part by its first word; a size becomes bytes.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString unit = text.mid(blank + 1).toUpper();
        text.truncate(blank);
        double v = 0;
        if (readLocaleDecimal(text, &v)) text = FormatNumber(v * unitFactor(unit));
    }
    k.isDate = readDateTime(text, &k.when);
    k.isNumber = readNumber(text, &k.number);
    // Two numbers (or two dates) never get as far as the text step; a number against a
    // text does, and then collates the plain texts. Numbers and dates keep their short text
    // for that and make its sort key only when it comes to it.
    // Counts and numbers in a list are mostly plain whole numbers: those are written again
    // from the value when it comes to collating them, and keep no text.
    if (k.isNumber && !k.isDate && plainWholeNumber(text, k.number)) k.plainNumber = true;
    else if (k.isNumber || k.isDate) k.text = text;
    else k.collation.emplace(collator.sortKey(text));
    return k;
}

int compareOwnerKeys(const CellKey& a, const CellKey& b) {
    if (a.isDate && b.isDate) return sign(a.when, b.when);
    if (a.isNumber && b.isNumber) return sign(a.number, b.number);
    return collate(a, b);
}

}  // namespace

const QCollator& LocaleCollator() {
    thread_local std::optional<QCollator> collator;
    const QLocale current;
    if (!collator || collator->locale() != current) {
        collator.emplace(current);
        collator->setCaseSensitivity(Qt::CaseSensitive);
    }
    return *collator;
}

double CellSizeValue(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString number = blank < 0 ? text : text.left(blank);
    const QString unit = blank < 0 ? QString() : text.mid(blank + 1);
    bool ok = false;
    const double v = forms().locale.toDouble(number, &ok);
    if (!finite(v, ok)) return 0;
    return v * unitFactor(unit);
}

int CompareCellText(const QString& a, const QString& b, bool descending) {
    const int c = LocaleCollator().compare(a, b);
    const int s = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return descending ? -s : s;
}

int CompareCellSize(const QString& a, const QString& b, bool descending) {
    return descending ? sign(CellSizeValue(b), CellSizeValue(a)) : sign(CellSizeValue(a), CellSizeValue(b));
}

int CompareOwnerDrawn(const QString& a, const QString& b, bool descending) {
    const QCollator& collator = LocaleCollator();
    const int c = compareOwnerKeys(ownerKey(a, collator), ownerKey(b, collator));
    return descending ? -c : c;
}

int CompareCellText(const ReportList& list, int row1, int row2, int column, bool descending) {
    return CompareCellText(list.text(row1, column), list.text(row2, column), descending);
}

int CompareCellSize(const ReportList& list, int row1, int row2, int column, bool descending) {
    return CompareCellSize(list.text(row1, column), list.text(row2, column), descending);
}

CellOrder cellOrderFor(SortRule rule) {
    switch (rule) {
    case SortRule::Text: return {textKey, compareTextKeys};
    case SortRule::Size: return {sizeKey, compareSizeKeys};
    case SortRule::BuiltIn: return {ownerKey, compareOwnerKeys};
    case SortRule::None: break;
    }
    return {};
}

}  // namespace torvane
