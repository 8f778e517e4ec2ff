/*
 * Formats the fields of a file record as names, percentages, rates, times and colours. Rates stay
 * text in the user's locale: StoreRateText brings an arriving rate into that form, and the
 * functions that need its value parse it again at each call. The only state kept between calls is
 * a per-thread note of how the locale writes numbers.
 */
#include "downloads/file_texts.h"

#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace torvane {

QString PadNumber(qint64 n, int width) {
    QString text = QString::number(n);
    while (text.size() < width) text.prepend(QLatin1Char('0'));
    return text;
}

QByteArray DecodeBlanks(QByteArray text) { return text.replace("%20", " "); }

int ChooseNameIndex(const file_info& file, int start, bool preferCoreName) {
    int index = start;
    // With the hash first and "a.avi" second, a start of 0 becomes 1; any other start is left
    // alone.
    if (index == 0 && file.names.size() >= 2 && file.names.first() == file.md4) index = 1;
    // This runs after the hash is skipped and can undo it: if the core's own name is the hash,
    // index 0 comes back.
    if (preferCoreName)
        for (int i = 0; i < file.names.size(); ++i)
            if (file.names[i] == file.name) index = i;
    return index;
}

QByteArray ShownName(const file_info& file, int index) {
    // ChooseNameIndex does not check its result against the list, and gives 0 for an empty one, so
    // the range is checked here.
    if (file.names.isEmpty() || index < 0 || index >= file.names.size()) return QByteArrayLiteral("unknown");
    return file.names[index];
}

namespace {

// Digits, and a point with digits after it: how cores write rates.
bool isPlainDecimal(QByteArrayView text) {
    qsizetype i = 0;
    // Moves the shared position past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    // "5" and "12.5" pass; "", ".5", "5.", "-1" and "1e3" do not, and are left to the locale.
    if (!digits()) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

// Whether a rate reads as a number in the user's locale. A locale that writes numbers with
// ASCII digits and a "." point reads every plain decimal, which is what cores send; asking
// the locale costs a look at the system's number symbols for each of them, and a login
// brings thousands. Anything else is asked.
bool readsInLocale(const QByteArray& rate) {
    struct Symbols {
        QLocale locale;
        bool readsPlainDecimals;
    };
    thread_local std::optional<Symbols> known;
    const QLocale locale;
    // Looked up again only when the default locale has changed. A "." that groups digits rules the
    // shortcut out, as it would not be a decimal point.
    if (!known || known->locale != locale)
        known = Symbols{locale, locale.decimalPoint() == QLatin1String(".") &&
                                    locale.zeroDigit() == QLatin1String("0") &&
                                    locale.groupSeparator() != QLatin1String(".")};
    if (known->readsPlainDecimals && isPlainDecimal(rate)) return true;
    bool ok = false;
    locale.toDouble(QString::fromLatin1(rate), &ok);
    return ok;
}

}  // namespace

QByteArray StoreRateText(const QByteArray& rate, bool* readsAsSent) {
    const bool ok = readsInLocale(rate);
    if (readsAsSent) *readsAsSent = ok;
    if (ok) return rate;
    // Where the locale refuses "12.5", "12,5" is kept.
    QByteArray swapped = rate;
    swapped.replace('.', ',');
    return swapped;
}

double ReadRate(const QByteArray& rate) {
    bool ok = false;
    const double v = QLocale().toDouble(QString::fromLatin1(rate), &ok);
    if (!ok) throw DecodeError("rate is not a number");
    return v;
}

QString PercentText(quint32 downloaded, quint32 size) {
    // An empty size would divide by zero. Otherwise 453 of 1000 gives 453 / 10, shown as 45.3;
    // nothing caps the result at 100.
    if (size == 0) return QStringLiteral("0 %");
    return FormatNumber(RoundHalfUp(double(downloaded) / (double(size) / 100.0), 1)) + QStringLiteral(" %");
}

QString RateText(const QByteArray& rate) {
    // A rate of 12640 is 12.34375 after the division and shows as 12.34.
    return FormatNumber(RoundHalfUp(ReadRate(rate) / 1024.0, 2)) + QStringLiteral(" kb/s");
}

QString SourcesText(qint32 sources, qint32 connected) {
    return QStringLiteral("%1 (%2)").arg(sources).arg(connected);
}

QString FormatRemainingTime(quint32 size, quint32 downloaded, const QByteArray& rate) {
    // Rounded to a whole number first, so a rate of 0.4 counts as nothing arriving.
    const double perSecond = RoundToEven(ReadRate(rate));
    // A negative (or not a number) rate means nothing arrives either.
    if (!(perSecond > 0) || std::isinf(perSecond)) return QStringLiteral("-");
    // More downloaded than the size (the core's counters can overshoot): nothing is left.
    const double left = downloaded > size ? 0.0 : double(size - downloaded);
    // The divisor is at least 1 here, so the result stays within 32 bits' worth of seconds and the
    // cast cannot overflow.
    const qint64 seconds = qint64(RoundToEven(left / perSecond));
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600 % 24;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 secs = seconds % 60;
    // Only the two largest units show: 100000 seconds give "01 days 03 h", 3333 give "55 mins 33
    // secs".
    if (days >= 1) return PadNumber(days, 2) + " days " + PadNumber(hours, 2) + " h";
    if (hours >= 1) return PadNumber(hours, 2) + " h " + PadNumber(minutes, 2) + " mins";
    if (minutes >= 1) return PadNumber(minutes, 2) + " mins " + PadNumber(secs, 2) + " secs";
    return PadNumber(secs, 2) + " secs";
}

ChunkCounts CountChunks(const QByteArray& chunks, const QByteArray& availability, bool relative) {
    ChunkCounts c;
    c.chunks = int(chunks.size());
    c.total = c.chunks;
    for (int i = 0; i < chunks.size(); ++i) {
        // Chunks past the end of the availability bytes count as 0. The cast keeps bytes above 127
        // from turning negative where char is signed.
        const int a = i < availability.size() ? quint8(availability[i]) : 0;
        const char ch = chunks[i];
        if (a > c.highest) c.highest = a;
        if (ch == '1') ++c.done;
        // Relative counting looks only at chunks marked '0'. For chunks "0100" with availability
        // 3, 5, 2, 0 it finds 2 of 3, the other way 3 of 4; the highest is 5 in both.
        if (relative) {
            if (ch != '0') --c.total;
            else if (a != 0) ++c.available;
        } else if (a != 0) {
            ++c.available;
        }
    }
    return c;
}

QString AvailabilityText(const ChunkCounts& counts) {
    // The total drops to 0 in relative counting when no chunk is '0', and must not become the
    // divisor.
    if (counts.available == 0 || counts.total < 1) return QStringLiteral("0 %");
    return FormatNumber(RoundHalfUp(double(counts.available) / (double(counts.total) / 100.0), 1))
           + QStringLiteral(" %");
}

QColor RowTextColour(const file_info& file) {
    if (file.state == '1') return QColor(241, 165, 41);
    // Whole percents pick the shade, so 10.4 still falls in the step up to 10.
    const double p = file.size == 0 ? 0.0 : RoundToEven(double(file.downloaded) / (double(file.size) / 100.0));
    QColor colour;
    if (p <= 0) colour = QColor(57, 104, 57);
    else if (p <= 10) colour = QColor(57, 106, 57);
    else if (p <= 20) colour = QColor(57, 108, 57);
    else if (p <= 30) colour = QColor(57, 110, 57);
    else if (p <= 40) colour = QColor(57, 114, 57);
    else if (p <= 50) colour = QColor(47, 124, 47);
    else if (p <= 60) colour = QColor(48, 133, 48);
    else if (p <= 70) colour = QColor(47, 139, 47);
    else if (p <= 80) colour = QColor(46, 149, 46);
    else if (p <= 90) colour = QColor(42, 158, 42);
    else colour = QColor(30, 175, 30);
    bool ok = false;
    const double rate = QLocale().toDouble(QString::fromLatin1(file.rate), &ok);
    // Comes last so that red replaces the shade of green. The rate is parsed here without
    // ReadRate, so text that does not read gives red instead of a throw.
    if (!ok || RoundToEven(rate) == 0) colour = QColor(255, 0, 0);
    return colour;
}

}  // namespace torvane
