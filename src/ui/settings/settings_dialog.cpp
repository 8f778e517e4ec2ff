#include "ui/settings/settings_dialog.h"

#include "program/program.h"
#include "ui/settings/core_pages.h"
#include "ui/settings/setting_controls.h"
#include "ui/settings/statistic_display_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace torvane {

namespace {

QGroupBox* group(const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    return box;
}

QWidget* newPage(const QString& name, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

// Long captions wrap instead of widening the fixed-size dialog.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

const QStringList& SettingsDialog::entries() {
    static const QStringList e{"General", "Basic core", "Listsettings", "Statistic-Display", "Advanced", "Experimental"};
    return e;
}

const QStringList& SettingsDialog::pageNames() {
    static const QStringList n{"set_gen", "set_basiccore", "set_list", "set_stats", "set_adv", "set_exp"};
    return n;
}

SettingsDialog::SettingsDialog(Program& program, QWidget* parent) : QDialog(parent), m_program(program) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setDocumentMode(true);  // flat tab buttons
    outer->addWidget(m_pages, 1);

    auto* first = new QWidget(m_pages);
    auto* firstLayout = new QHBoxLayout(first);
    firstLayout->setContentsMargins(2, 4, 2, 2);
    m_list = new QListWidget(first);
    m_list->setObjectName(QStringLiteral("settingslist"));
    m_list->addItems(entries());
    m_list->setFixedWidth(112);
    firstLayout->addWidget(m_list);
    m_stack = new QStackedWidget(first);
    firstLayout->addWidget(m_stack, 1);

    QList<QWidget*> pages{makeGeneralPage(), createBasicCorePage(program, m_stack), makeListPage(),
                          createStatisticDisplayPage(program, m_stack), makeAdvancedPage(), makeExperimentalPage()};
    for (int i = 0; i < pages.size(); ++i) {
        // Each page sits under its own name, whatever its content calls itself.
        QWidget* page = pages[i];
        if (page->objectName().isEmpty()) {
            page->setObjectName(pageNames()[i]);
        } else if (page->objectName() != pageNames()[i]) {
            page = newPage(pageNames()[i], m_stack);
            auto* l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            pages[i]->setParent(page);
            l->addWidget(pages[i]);
        }
        m_stack->addWidget(page);
    }
    m_pages->addTab(first, QStringLiteral("  Torvane / Core Settings"));

    QWidget* options = createCoreOptionsPage(program, m_pages);
    m_pages->addTab(options, QStringLiteral("All MLDonkey Core Settings"));

    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closebtn"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    strip->addWidget(close);
    outer->addLayout(strip);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) showEntry(row);
    });
    m_list->setCurrentRow(0);
    m_pages->setCurrentIndex(0);

    // Fixed size; wider or taller than the usual 473 x 489 only where the fonts need it,
    // so that no caption is cut.
    setFixedSize(outer->totalMinimumSize().expandedTo(QSize(ClientWidth, ClientHeight)));
}

QWidget* SettingsDialog::page(const QString& objectName) const {
    for (int i = 0; i < m_stack->count(); ++i)
        if (m_stack->widget(i)->objectName() == objectName) return m_stack->widget(i);
    return nullptr;
}

QWidget* SettingsDialog::currentPage() const { return m_stack->currentWidget(); }

void SettingsDialog::showEntry(int index) {
    if (index < 0 || index >= m_stack->count()) return;
    m_stack->setCurrentIndex(index);
    if (m_list->currentRow() != index) m_list->setCurrentRow(index);
}

QWidget* SettingsDialog::makeGeneralPage() {
    Settings& s = m_program.settings;
    QWidget* page = newPage(QStringLiteral("set_gen"), m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);

    auto* connectBox = group(QStringLiteral("Settings to connect to core (required)"), page);
    auto* form = new QFormLayout(connectBox);
    form->addRow(QStringLiteral("MLDonkey Host:"), settingLineEdit(s, QStringLiteral("host"), connectBox));
    form->addRow(QStringLiteral("MLDonkey Port:"), settingLineEdit(s, QStringLiteral("port"), connectBox));
    QLineEdit* pass = settingLineEdit(s, QStringLiteral("pass"), connectBox);
    pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("MLDonkey Password:"), pass);
    form->addRow(settingCheckBox(s, QStringLiteral("usepw"), QStringLiteral("Use Password (recommend)"), connectBox));
    layout->addWidget(connectBox);

    auto* other = group(QStringLiteral("Basic other settings"), page);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(settingCheckBox(s, QStringLiteral("recon"), QStringLiteral("Reconnect when disconnect from core"), other));
    otherLayout->addWidget(settingCheckBox(s, QStringLiteral("autotray"), QStringLiteral("Go automaticly in tray on startup"), other));
    otherLayout->addWidget(settingCheckBox(s, QStringLiteral("closetotray"), QStringLiteral("Goto tray on close"), other));
    otherLayout->addWidget(settingCheckBox(s, QStringLiteral("privmsginfriends"), QStringLiteral("Display new chat messages in friends tab"), other));
    otherLayout->addWidget(settingCheckBox(s, QStringLiteral("usemsgtimestamp"), QStringLiteral("Print timstamp when receiving chat message"), other));
    layout->addWidget(other);

    auto* assoc = group(QStringLiteral("File Associations"), page);
    auto* assocLayout = new QVBoxLayout(assoc);
    auto* buttons = new QHBoxLayout;
    auto* fha = new QPushButton(QStringLiteral("Take fha links"), assoc);
    fha->setObjectName(QStringLiteral("Button1"));
    auto* ed2k = new QPushButton(QStringLiteral("Take ed2k links"), assoc);
    ed2k->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(fha);
    buttons->addWidget(ed2k);
    assocLayout->addLayout(buttons);
    assocLayout->addWidget(settingCheckBox(s, QStringLiteral("sended2k"), QStringLiteral("Automatically  send ed2k link to core"), assoc));
    assocLayout->addWidget(note(QStringLiteral("or use link manager (CTRL + L)"), assoc));
    layout->addWidget(assoc);
    layout->addStretch(1);
    return page;
}

QWidget* SettingsDialog::makeListPage() {
    Settings& s = m_program.settings;
    QWidget* page = newPage(QStringLiteral("set_list"), m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    auto addGroup = [&](const QString& caption, const QList<std::pair<const char*, const char*>>& boxes) {
        auto* box = group(caption, page);
        auto* l = new QVBoxLayout(box);
        for (const auto& [name, text] : boxes) {
            QCheckBox* check = settingCheckBox(s, QString::fromLatin1(name), QString::fromUtf8(text), box);
            l->addWidget(check);
        }
        layout->addWidget(box);
    };
    addGroup(QStringLiteral("Global"), {{"sizeinbyte", "Show file size in all lists in byte"},
                                        {"displaygrids", "Show gridlines in lists"},
                                        {"shownetico", "Display icons instead of Networknames in lists"}});
    addGroup(QStringLiteral("Userlist"), {{"onlygoodusersinlist", "Don't display users with \"Not Connected\" state"},
                                          {"userelav", "Use relative availability of files"}});
    addGroup(QStringLiteral("Serverlist"), {{"displayflags", "Display Country flags of the servers"}});
    addGroup(QStringLiteral("Downloadlist"), {{"colorlists", "Draw colors for different states in the download list"},
                                              {"usechunkbars", "Display relative availability in bars (Chunk graph)"},
                                              {"usefadeeffect", "Draw Chunk graph with fade effect"}});
    layout->addStretch(1);
    return page;
}

QWidget* SettingsDialog::makeAdvancedPage() {
    Settings& s = m_program.settings;
    QWidget* page = newPage(QStringLiteral("set_adv"), m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);

    auto* refresh = group(QStringLiteral("Autoupdate"), page);
    auto* rl = new QFormLayout(refresh);
    rl->addRow(settingCheckBox(s, QStringLiteral("doautoupdate"), QStringLiteral("Enable autoupdate"), refresh));
    QSpinBox* interval = settingSpinBox(s, QStringLiteral("updateinterval"), 0, 999999, refresh);
    interval->setSuffix(QStringLiteral(" s"));
    rl->addRow(QStringLiteral("Autoupdate interval:"), interval);
    layout->addWidget(refresh);

    auto* reconnect = group(QStringLiteral("Autoreconnect"), page);
    auto* cl = new QFormLayout(reconnect);
    cl->addRow(settingCheckBox(s, QStringLiteral("doautoreconnectall"), QStringLiteral("Enable autoreconnect all"), reconnect));
    QSpinBox* minutes = settingSpinBox(s, QStringLiteral("reconnectallinterval"), 0, 999999, reconnect);
    minutes->setSuffix(QStringLiteral(" min"));
    cl->addRow(QStringLiteral("Auto reconnect all interval:"), minutes);
    layout->addWidget(reconnect);

    auto* verify = group(QStringLiteral("Verify"), page);
    auto* vl = new QVBoxLayout(verify);
    vl->addWidget(settingCheckBox(s, QStringLiteral("autoverifyallchunks"), QStringLiteral("Enable auto verify all chunks"), verify));
    layout->addWidget(verify);
    layout->addStretch(1);
    return page;
}

QWidget* SettingsDialog::makeExperimentalPage() {
    Settings& s = m_program.settings;
    QWidget* page = newPage(QStringLiteral("set_exp"), m_stack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);

    auto* servers = group(QStringLiteral("Servers"), page);
    auto* sl = new QVBoxLayout(servers);
    sl->addWidget(settingCheckBox(s, QStringLiteral("autoclearservers"), QStringLiteral("Enable autoremove server"), servers));
    layout->addWidget(servers);

    auto* receive = group(QStringLiteral("Receiving"), page);
    auto* rl = new QVBoxLayout(receive);
    rl->addWidget(settingCheckBox(s, QStringLiteral("lowercpuondlqueue"),
                                  QStringLiteral("Using lower CPU when using big Downloadqueues"), receive));
    rl->addWidget(note(QStringLiteral("That means a slower receiving of data from core"), receive));
    layout->addWidget(receive);
    layout->addStretch(1);
    return page;
}

}  // namespace torvane
