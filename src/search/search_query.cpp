/*
 * Encodes a search input as a query. The keywords always make a leaf; the media type and size
 * limits add theirs only while the options are shown, and several leaves are joined under one And
 * node. SizeLimitBytes checks and scales each size, and the first bad one ends the build with an
 * empty query and an error text.
 */
#include "search/search_query.h"

#include "foundation/wire/wire_codec.h"

#include <QList>
#include <limits>

namespace torvane {

namespace {

qint64 unitFactor(SizeUnit unit) {
    switch (unit) {
    case SizeUnit::Bytes: return 1;
    case SizeUnit::Kb: return 1024;
    case SizeUnit::Mb: return 1048576;
    }
    return 1;
}

// Some size field holds a text the core cannot take as a byte count.
QString notANumber(const char* field, const QString& text) {
    return QStringLiteral("%1: \"%2\" is not a whole number within range.")
        .arg(QLatin1String(field), text);
}

}  // namespace

// Returns nothing for an empty text as well as for a bad one, so a caller that must tell them
// apart tests for emptiness first.
std::optional<qint64> SizeLimitBytes(const QString& text, SizeUnit unit) {
    if (text.isEmpty()) return std::nullopt;
    qint64 number = 0;
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    for (const QChar c : text) {
        // Only ASCII digits: other scripts' digits or a sign are pasted text, not a size.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - '0';
        // Checked ahead of the multiplication, so the number never overflows on its way up.
        if (number > (top - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    const qint64 factor = unitFactor(unit);
    // Dividing the top avoids an overflowing product: in Mb the largest number accepted is
    // 8796093022207.
    if (number > top / factor) return std::nullopt;
    return number * factor;
}

QByteArray QueryLeaf(quint8 kind, const QByteArray& value) {
    return WireWriter().int8(kind).string(QByteArray()).string(value).take();
}

BuiltQuery BuildSearchQuery(const SearchInput& input) {
    // Made even from empty keywords, so the list always has a first leaf.
    QList<QByteArray> leaves{QueryLeaf(query_node::Keywords, input.keywords.toUtf8())};
    if (input.optionsShown) {
        if (input.mediaEntry != 0) leaves.append(QueryLeaf(query_node::Media, input.mediaText.toUtf8()));
        const struct {
            const QString& text;
            SizeUnit unit;
            quint8 kind;
            const char* field;
        } limits[] = {
            {input.minSize, input.minUnit, query_node::MinSize, "Minimum filesize"},
            {input.maxSize, input.maxUnit, query_node::MaxSize, "Maximum filesize"},
        };
        for (const auto& limit : limits) {
            // An empty field means no limit and must be skipped here, or it would be reported as
            // an error below.
            if (limit.text.isEmpty()) continue;
            const std::optional<qint64> bytes = SizeLimitBytes(limit.text, limit.unit);
            if (!bytes) return {QByteArray(), notANumber(limit.field, limit.text)};
            // The size is written as decimal text in bytes: 700 with unit Kb becomes "716800".
            leaves.append(QueryLeaf(limit.kind, QByteArray::number(*bytes)));
        }
    }
    if (leaves.size() == 1) return {leaves.first(), QString()};
    WireWriter tree;
    // The count must match the leaves that follow: keywords, media, minimum and maximum size, as
    // far as present.
    tree.int8(query_node::And).int16(quint16(leaves.size()));
    for (const QByteArray& leaf : leaves) tree.raw(leaf);
    return {tree.take(), QString()};
}

}  // namespace torvane
