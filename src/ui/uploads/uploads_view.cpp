#include "ui/uploads/uploads_view.h"

#include "program/program.h"
#include "ui/report_list_view.h"

#include <QSplitter>

namespace torvane {

QWidget* createUploadsView(Program& program, QWidget* parent) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->setObjectName(QStringLiteral("uploadsview"));
    split->addWidget(new ReportListView(program.lists.get(QStringLiteral("uploadlist")), split));
    split->addWidget(new ReportListView(program.lists.get(QStringLiteral("sharedfileslist")), split));
    return split;
}

}  // namespace torvane
