#include "ui/settings/core_pages.h"

#include "program/program.h"
#include "ui/report_list_view.h"

#include <QVBoxLayout>

namespace torvane {

QWidget* createBasicCorePage(Program& program, QWidget* parent) {
    Q_UNUSED(program);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("set_basiccore"));
    return page;
}

QWidget* createCoreOptionsPage(Program& program, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ReportListView(program.lists.get(QStringLiteral("options")), page));
    return page;
}

}  // namespace torvane
