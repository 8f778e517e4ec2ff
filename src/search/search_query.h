#pragma once
// What the user typed into the query panel, turned into the core's query tree: a
// keywords leaf alone, or an and-node of the keywords and the optional media type and
// size limits.

#include <QByteArray>
#include <QString>
#include <optional>

namespace torvane {

// The entries of the two size multiplier lists, in list order.
enum class SizeUnit { Bytes, Kb, Mb };

// The query panel as plain values.
struct SearchInput {
    QString keywords;             // as typed, not trimmed
    bool optionsShown = false;    // the options panel is open; otherwise options are not read
    int mediaEntry = 0;           // selected list entry; 0 is "All", -1 when a text was typed
    QString mediaText;            // the text of the media box
    QString minSize;              // digits, or empty for no limit
    SizeUnit minUnit = SizeUnit::Mb;
    QString maxSize;
    SizeUnit maxUnit = SizeUnit::Mb;
};

// Node kinds of the core's query tree.
namespace query_node {
constexpr quint8 And = 0;
constexpr quint8 Keywords = 4;
constexpr quint8 MinSize = 5;
constexpr quint8 MaxSize = 6;
constexpr quint8 Media = 8;
}  // namespace query_node

// A size limit in bytes: the whole number of `text` times the unit. Computed in 64 bits;
// none when the text is not all digits or the byte count does not fit a signed 64-bit
// number.
std::optional<qint64> SizeLimitBytes(const QString& text, SizeUnit unit);

// The encoded query tree, or the reason it cannot be built.
struct BuiltQuery {
    QByteArray tree;
    QString error;  // names the field at fault; empty when the tree is good
    bool ok() const { return error.isEmpty(); }
};

// Keywords are not checked here: blank keywords are the caller's business.
BuiltQuery BuildSearchQuery(const SearchInput& input);

// The leaf every node but the and-node is made of: kind, empty label, value.
QByteArray QueryLeaf(quint8 kind, const QByteArray& value);

}  // namespace torvane
