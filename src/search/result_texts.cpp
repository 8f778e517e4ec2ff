/*
 * Turns a result record into the texts of the list's cells, its header and the download line.
 * ResultCellText chooses by column and leaves the file name and availability to their own
 * functions, which supply a substitute when the record holds nothing usable. No state is kept
 * between calls.
 */
#include "search/result_texts.h"

#include "foundation/text/number_text.h"
#include "foundation/text/raw_text.h"
#include "servers/network_table.h"

#include <limits>

namespace torvane {

namespace {

// Optional minus sign and decimal digits only, within 64 bits: "3" is a number, "x",
// "" and " 3" are not.
std::optional<qint64> wholeNumber(const QByteArray& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith('-');
    if (negative) ++i;
    // Catches both an empty text and a lone minus sign.
    if (i == text.size()) return std::nullopt;
    quint64 value = 0;
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus
    // sign.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = unsigned(c - '0');
        // Tested before multiplying, so the next line cannot pass the limit: after
        // 922337203685477580 a positive number may still take the digit 7, but not 8.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Negated while unsigned, because the magnitude of the lowest qint64 has no positive qint64 to
    // start from.
    return negative ? qint64(0 - value) : qint64(value);
}

}  // namespace

qint64 ResultAvailability(const result_info& result) {
    // Walks from the back and passes over unreadable values: tags "12" and then "x" give 12.
    for (auto it = result.tags.crbegin(); it != result.tags.crend(); ++it) {
        if (it->name != "availability") continue;
        if (const std::optional<qint64> n = wholeNumber(it->value)) return *n;
    }
    return 0;
}

QString ResultFileName(const result_info& result) {
    if (result.names.isEmpty()) return QStringLiteral("unknown");
    const QString name = DisplayText(result.names.first());
    // Trimming serves the test alone; a name with spaces around it is returned with them.
    if (name.trimmed().isEmpty()) return QString::fromLatin1(result.md4);
    return name;
}

QString ResultCellText(const result_info& result, int column, const ResultTextOptions& options) {
    switch (column) {
    case result_column::Id: return QString::number(result.num);
    case result_column::Network: {
        if (!options.networks) return QString();
        const std::optional<QByteArray> name = options.networks->name(result.network);
        // A network number the table has no name for gives an empty cell.
        return name ? DisplayText(*name) : QString();
    }
    case result_column::Filename: return ResultFileName(result);
    case result_column::Filesize: return SizeText(result.size, options.sizeInBytes);
    case result_column::Availability: return QString::number(ResultAvailability(result));
    case result_column::Mediatype: return DisplayText(result.media);
    default: return QString();
    }
}

QString ResultsHeaderText(int rows) { return QStringLiteral("Results (%1 files found)").arg(rows); }

QString DownloadingText(const result_info& result) { return QStringLiteral("Downloading: ") + ResultFileName(result); }

}  // namespace torvane
