#include "ui/downloads/downloads_view.h"

#include "program/program.h"
#include "ui/report_list_view.h"

#include <QSplitter>

namespace torvane {

QWidget* createDownloadsView(Program& program, QWidget* parent) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->setObjectName(QStringLiteral("downloadsview"));
    split->addWidget(new ReportListView(program.lists.get(QStringLiteral("dllist")), split));
    split->addWidget(new ReportListView(program.lists.get(QStringLiteral("downloaded")), split));
    return split;
}

}  // namespace torvane
