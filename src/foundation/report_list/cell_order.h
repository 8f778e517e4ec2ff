#pragma once
// How one list column orders its cells. A sort reads every cell text once into a key and
// then compares keys, so sorting many rows does not parse the same text again and again.

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <functional>
#include <memory>

namespace torvane {

// What the comparisons of a column look at, worked out once per cell text.
struct CellKey {
    QString text;                               // the text the collating step compares
    // Its sort key in the user's locale, where the text may be compared as text. Shared
    // so that moving a row moves a pointer.
    std::shared_ptr<const QCollatorSortKey> collation;
    double number = 0;                          // the value when isNumber
    double when = 0;                            // days since 1899-12-30 when isDate
    bool isNumber = false;
    bool isDate = false;
};

// The key of a text and the ascending comparison of two keys (negative, zero, positive).
struct CellOrder {
    std::function<CellKey(const QString& text, const QCollator& collator)> key;
    std::function<int(const CellKey& a, const CellKey& b)> compare;
    explicit operator bool() const { return bool(key) && bool(compare); }
};

}  // namespace torvane
