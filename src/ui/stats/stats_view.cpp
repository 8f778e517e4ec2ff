#include "ui/stats/stats_view.h"

#include "program/program.h"

#include <QLabel>
#include <QVBoxLayout>

namespace torvane {

QWidget* createStatsView(Program& program, QWidget* parent) {
    Q_UNUSED(program);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("statsview"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("  Statistics"), page));
    layout->addStretch();
    return page;
}

}  // namespace torvane
