#include "ui/settings/core_pages.h"

#include "core_link/core_options.h"
#include "foundation/report_list/report_list.h"
#include "program/program.h"
#include "ui/report_list_view.h"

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

namespace {

// Each control shows its setting and writes it back; a change from elsewhere (the core's
// options, the disconnect) shows at once. Enabled state follows the setting's too.
void followEnabled(Settings& settings, QWidget* w, const QString& name) {
    w->setEnabled(settings.isEnabled(name));
    QObject::connect(&settings, &Settings::enabledChanged, w, [&settings, w, name](const QString& n) {
        if (n == name) w->setEnabled(settings.isEnabled(name));
    });
}

QCheckBox* boundCheckBox(Settings& settings, const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(settings.flag(name));
    QObject::connect(box, &QCheckBox::toggled, box, [&settings, name](bool on) { settings.set(name, on); });
    QObject::connect(&settings, &Settings::changed, box, [&settings, box, name](const QString& n) {
        if (n == name) box->setChecked(settings.flag(name));
    });
    followEnabled(settings, box, name);
    return box;
}

QLineEdit* boundLineEdit(Settings& settings, const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(settings.text(name), parent);
    edit->setObjectName(name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&settings, name](const QString& t) { settings.set(name, t); });
    QObject::connect(&settings, &Settings::changed, edit, [&settings, edit, name](const QString& n) {
        if (n == name && edit->text() != settings.text(name)) edit->setText(settings.text(name));
    });
    return edit;
}

QSpinBox* boundNumberBox(Settings& settings, const QString& name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The core decides what makes sense; the box takes any integer.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spin->setValue(settings.integer(name));
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [&settings, name](int v) { settings.set(name, v); });
    QObject::connect(&settings, &Settings::changed, spin, [&settings, spin, name](const QString& n) {
        if (n == name) spin->setValue(settings.integer(name));
    });
    return spin;
}

}  // namespace

QWidget* createBasicCorePage(Program& program, QWidget* parent) {
    Settings& settings = program.settings;
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("set_basiccore"));
    auto* layout = new QVBoxLayout(page);

    auto* core = new QGroupBox(QStringLiteral("Core Settings - only avialable when connected with core"), page);
    auto* coreForm = new QFormLayout(core);
    coreForm->addRow(QStringLiteral("Clientname:"), boundLineEdit(settings, QStringLiteral("curclientname"), core));
    QLineEdit* ip = boundLineEdit(settings, QStringLiteral("curip"), core);
    ip->setReadOnly(true);
    QPalette face = ip->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ip->setPalette(face);
    coreForm->addRow(QStringLiteral("Current IP:"), ip);
    layout->addWidget(core);

    auto* connection = new QGroupBox(QStringLiteral("Connection settings"), page);
    auto* connectionForm = new QFormLayout(connection);
    connectionForm->addRow(QStringLiteral("Max Connections:"), boundNumberBox(settings, QStringLiteral("maxcon"), connection));
    auto* uploadRow = new QHBoxLayout;
    uploadRow->addWidget(boundNumberBox(settings, QStringLiteral("maxupload"), connection));
    uploadRow->addWidget(new QLabel(QStringLiteral("0 = Line limit"), connection));
    connectionForm->addRow(QStringLiteral("Max Uploadrate (kbs):"), uploadRow);
    layout->addWidget(connection);

    layout->addWidget(boundCheckBox(settings, QStringLiteral("autocommit"),
                                    QStringLiteral("Automatically move downloads to incoming folder."), page));

    auto* networks = new QGroupBox(QStringLiteral("Supported Networks:"), page);
    auto* grid = new QGridLayout(networks);
    const std::pair<const char*, const char*> boxes[] = {
        {"edonkey", "EDonkey"},   {"eovernet", "Overnet"},        {"overnet_keywords", "Overnet (when searching)"},
        {"eopennap", "OpenNap"},  {"esoulseek", "SoulSeek"},      {"egnutella", "Gnutella (Limewire)"},
        {"edc", "Direct Connect"}, {"ebittorrent", "BitTorrent"}, {"efasttrack", "Fasttrack"},
    };
    int i = 0;
    for (const auto& [name, caption] : boxes) {
        grid->addWidget(boundCheckBox(settings, QLatin1String(name), QLatin1String(caption), networks), i % 5, i / 5);
        ++i;
    }
    layout->addWidget(networks);

    auto* send = new QPushButton(QStringLiteral("Send settings to core."), page);
    send->setObjectName(QStringLiteral("savesettingstocore"));
    send->setEnabled(program.shell.sendSettingsEnabled());
    QObject::connect(&program.shell, &ShellState::sendSettingsEnabledChanged, send, &QPushButton::setEnabled);
    CoreOptions& options = program.coreOptions();
    QObject::connect(send, &QPushButton::clicked, send, [&options] { options.sendSettingsToCore(); });
    layout->addWidget(send, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

QWidget* createCoreOptionsPage(Program& program, QWidget* parent) {
    CoreOptions& options = program.coreOptions();
    Settings& settings = program.settings;
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("coresettings"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ReportListView(options.list(), page);
    view->setGridLines(settings.flag(QStringLiteral("displaygrids")));
    QObject::connect(&settings, &Settings::changed, view, [&settings, view](const QString& name) {
        if (name == QLatin1String("displaygrids")) view->setGridLines(settings.flag(name));
    });

    auto* menu = new QMenu(view);
    QAction* edit = menu->addAction(options.editItemText());
    edit->setObjectName(QStringLiteral("editoption"));
    QObject::connect(edit, &QAction::triggered, view, [&options] { options.editSelectedOption(); });
    QObject::connect(menu, &QMenu::aboutToShow, view, [&options, edit] {
        edit->setText(options.editItemText());
        edit->setEnabled(options.editItemEnabled());
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
    layout->addWidget(view);
    return page;
}

}  // namespace torvane
