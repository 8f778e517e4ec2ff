#pragma once
// How one list column orders its cells. A sort reads every cell text once into a key and
// then compares keys, so sorting many rows does not parse the same text again and again.

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <functional>
#include <optional>

namespace torvane {

// What the comparisons of a column look at, worked out once per cell text. A list keeps
// one per row while it is sorted, so it holds no more than the comparisons need: a text
// compared by collation keeps its sort key only, not the text.
struct CellKey {
    QString text;  // the text the collating step compares, where no sort key was made
    // Its sort key in the user's locale. Made on first use for keys that hold a text
    // (a number compared against a text), hence mutable.
    mutable std::optional<QCollatorSortKey> collation;
    double number = 0;  // the value when isNumber
    double when = 0;    // days since 1899-12-30 when isDate
    bool isNumber = false;
    bool isDate = false;
    bool plainNumber = false;  // the text is `number` written plainly, so it is not kept

    // The sort key, made from the text when there is none yet.
    const QCollatorSortKey& sortKey(const QCollator& collator) const {
        if (!collation) collation.emplace(collator.sortKey(plainNumber ? QString::number(qint64(number)) : text));
        return *collation;
    }
};

// The key of a text and the ascending comparison of two keys (negative, zero, positive).
struct CellOrder {
    std::function<CellKey(const QString& text, const QCollator& collator)> key;
    std::function<int(const CellKey& a, const CellKey& b)> compare;
    explicit operator bool() const { return bool(key) && bool(compare); }
};

}  // namespace torvane
