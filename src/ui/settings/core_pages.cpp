/*
 * Builds two settings pages that reach the core in different ways. The first binds controls to
 * Settings, where an edit lands at once, and has a button that asks CoreOptions to send the
 * settings on. The second shows the CoreOptions list itself and edits the selected option through
 * a popup menu. Both read the current state once while building and then follow signals, so an
 * open page stays up to date.
 */
#include "ui/settings/core_pages.h"

#include "core_link/core_options.h"
#include "foundation/report_list/report_list.h"
#include "program/program.h"
#include "settings/network_boxes.h"
#include "ui/report_list_view.h"
#include "ui/settings/setting_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace torvane {

// The core decides what makes sense for its limits; the boxes take any integer.
constexpr std::pair<int, int> AnyNumber{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};

QWidget* createBasicCorePage(Program& program, QWidget* parent) {
    Settings& settings = program.settings();
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("set_basiccore"));
    auto* layout = new QVBoxLayout(page);

    auto* core = new QGroupBox(QStringLiteral("Core Settings - only avialable when connected with core"), page);
    auto* coreForm = new QFormLayout(core);
    coreForm->addRow(QStringLiteral("Clientname:"), settingLineEdit(settings, S::curclientname, core));
    QLineEdit* ip = settingLineEdit(settings, S::curip, core);
    // Read-only stops typing but not setText, so the binding still shows a new address. The button
    // colour as background marks the field as not editable.
    ip->setReadOnly(true);
    QPalette face = ip->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ip->setPalette(face);
    coreForm->addRow(QStringLiteral("Current IP:"), ip);
    layout->addWidget(core);

    auto* connection = new QGroupBox(QStringLiteral("Connection settings"), page);
    auto* connectionForm = new QFormLayout(connection);
    // The range has to be given: a spin box left at its default of 0 to 99 would show a limit of
    // 200 as 99.
    connectionForm->addRow(QStringLiteral("Max Connections:"), settingSpinBox(settings, S::maxcon, AnyNumber.first, AnyNumber.second, connection));
    auto* uploadRow = new QHBoxLayout;
    uploadRow->addWidget(settingSpinBox(settings, S::maxupload, AnyNumber.first, AnyNumber.second, connection));
    uploadRow->addWidget(new QLabel(QStringLiteral("0 = Line limit"), connection));
    connectionForm->addRow(QStringLiteral("Max Uploadrate (kbs):"), uploadRow);
    layout->addWidget(connection);

    layout->addWidget(settingCheckBox(settings, S::autocommit,
                                    QStringLiteral("Automatically move downloads to incoming folder."), page));

    auto* networks = new QGroupBox(QStringLiteral("Supported Networks:"), page);
    auto* grid = new QGridLayout(networks);
    int i = 0;
    for (const NetworkBox& box : NetworkBoxes) {
        // Fills the grid column by column, five boxes to a column: box 7 lands in row 2, column 1.
        grid->addWidget(settingCheckBox(settings, box.setting, QLatin1String(box.caption), networks), i % 5, i / 5);
        ++i;
    }
    layout->addWidget(networks);

    auto* send = new QPushButton(QStringLiteral("Send settings to core."), page);
    send->setObjectName(QStringLiteral("savesettingstocore"));
    // The signal reports only later changes, so the present state is read here first.
    send->setEnabled(program.shell().sendSettingsEnabled());
    QObject::connect(&program.shell(), &ShellState::sendSettingsEnabledChanged, send, &QPushButton::setEnabled);
    CoreOptions& options = program.coreOptions();
    // The options object is captured by reference; it belongs to the program and not to this
    // function, so it is still there when the click comes.
    QObject::connect(send, &QPushButton::clicked, send, [&options] { options.sendSettingsToCore(); });
    layout->addWidget(send, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

QWidget* createCoreOptionsPage(Program& program, QWidget* parent) {
    CoreOptions& options = program.coreOptions();
    Settings& settings = program.settings();
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("coresettings"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ReportListView(options.list(), page);
    // Set once for the start; the connection below handles later switches of the setting.
    view->setGridLines(settings.get(S::displaygrids));
    QObject::connect(&settings, &Settings::changed, view, [&settings, view](SettingId name) {
        if (name == S::displaygrids) view->setGridLines(settings.get(S::displaygrids));
    });

    auto* menu = new QMenu(view);
    QAction* edit = menu->addAction(options.editItemText());
    edit->setObjectName(QStringLiteral("editoption"));
    QObject::connect(edit, &QAction::triggered, view, [&options] { options.editSelectedOption(); });
    QObject::connect(menu, &QMenu::aboutToShow, view, [&options, edit] {
        // Text and enabled state are asked for again at each opening, because they can differ from
        // what they were when the page was built.
        edit->setText(options.editItemText());
        edit->setEnabled(options.editItemEnabled());
    });
    // With this policy the view emits customContextMenuRequested instead of handling the event
    // itself.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
    layout->addWidget(view);
    return page;
}

}  // namespace torvane
