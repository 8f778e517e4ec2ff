/*
 * Pairs a hash, for finding a list by its object name, with a separate name list, because a hash
 * keeps no order.
 */
#include "program/report_lists.h"

namespace torvane {

void ReportLists::add(ReportList& list) {
    // A name may be added once: a second insert would replace the pointer but list the name twice.
    Q_ASSERT_X(!m_lists.contains(list.objectName()), "ReportLists::add", qPrintable(list.objectName()));
    m_lists.insert(list.objectName(), &list);
    m_names.append(list.objectName());
}

ReportList& ReportLists::get(const QString& name) const {
    ReportList* list = m_lists.value(name, nullptr);
    Q_ASSERT_X(list, "ReportLists::get", qPrintable(name));
    return *list;
}

}  // namespace torvane
