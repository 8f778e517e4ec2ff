#include "ui/settings/statistic_display_page.h"

#include "program/program.h"

#include <QWidget>

namespace torvane {

QWidget* createStatisticDisplayPage(Program& program, QWidget* parent) {
    Q_UNUSED(program);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("set_statistic"));
    return page;
}

}  // namespace torvane
