#pragma once
// Every report list of the program by its control's name, for what works on lists by
// name (column settings, views). Each list belongs to the subsystem that fills it; this
// only finds them.

#include "foundation/report_list/report_list.h"

#include <QHash>
#include <QStringList>

namespace torvane {

class ReportLists {
public:
    void add(ReportList& list);  // listed under its name, in the order added
    ReportList& get(const QString& name) const;  // a name not listed is a programming error
    QStringList names() const { return m_names; }

private:
    QHash<QString, ReportList*> m_lists;
    QStringList m_names;
};

}  // namespace torvane
