#pragma once
// Every report list of the program, made once with its columns and sort rules. The
// subsystems fill them; the views only show them.

#include "foundation/report_list/report_list.h"
#include "foundation/report_list/sort_rules.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace torvane {

// A column as the window shows it: caption, width (-1 fills the rest) and sort rule.
struct ListColumn {
    QString caption;
    int width;
    SortRule sort = SortRule::None;
};

struct ListDefinition {
    QString name;  // the control's name, e.g. "dllist"
    QList<ListColumn> columns;
    ReportList::SortStyle style = ReportList::SortStyle::FlagPerColumn;
};

class ReportLists : public QObject {
    Q_OBJECT
public:
    explicit ReportLists(QObject* parent = nullptr);

    static const QList<ListDefinition>& definitions();
    ReportList& get(const QString& name) const;  // a name not in the catalogue is a programming error
    QStringList names() const;

private:
    QHash<QString, ReportList*> m_lists;
};

}  // namespace torvane
