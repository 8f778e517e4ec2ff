#pragma once
// Where the record rows of a report list get their content: the owner of the records
// formats a cell when the list asks for it (a view painting the row, a sort reading the
// sort column), so nothing stores texts that nobody looks at.

#include <QString>
#include <QVariant>

namespace torvane {

class ReportRowSource {
public:
    virtual ~ReportRowSource() = default;
    // The text of one cell of the record with that id (column 0 is the caption).
    virtual QString cellText(qint64 id, int column) const = 0;
    // Data of another role for one cell, or for the whole row where column is -1 (row
    // colour, row key, owner data); invalid where the record has none.
    virtual QVariant cellData(qint64 id, int column, int role) const {
        Q_UNUSED(id);
        Q_UNUSED(column);
        Q_UNUSED(role);
        return {};
    }
};

}  // namespace torvane
