/*
 * Assembles the settings dialog from six pages in a stack, picked by a list beside it, plus a
 * second tab with the core's options. The controls write to Settings as they are edited, so the
 * dialog has nothing to gather or apply when it closes. List row, stack index, caption and page
 * name are tied together by position alone. A click in the list and a call of showEntry end in the
 * same place, and each keeps the other in step.
 */
#include "ui/settings/settings_dialog.h"

#include "links/scheme_registration.h"
#include "program/program.h"
#include "ui/report_list_view.h"
#include "ui/settings/core_pages.h"
#include "ui/settings/setting_controls.h"
#include "ui/settings/statistic_display_page.h"

#include <QCheckBox>
#include <QCoreApplication>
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

// The name matters: the constructor compares it with pageNames() and page() finds the page by it.
QWidget* newPage(const QString& name, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

// Installs the layout on the page, which is what lets addCheckGroup find its parent widget through
// the layout.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 0, 0);
    return layout;
}

// A group of check boxes, each bound to its setting: (setting, caption) pairs.
QGroupBox* addCheckGroup(Settings& settings, QVBoxLayout* layout, const QString& caption,
                         const QList<std::pair<SettingKey<bool>, const char*>>& boxes) {
    // The parent is the widget the layout is installed on, so the layout must already belong to a
    // page; for one that does not, this would be null.
    auto* box = new QGroupBox(caption, layout->parentWidget());
    auto* l = new QVBoxLayout(box);
    for (const auto& [key, text] : boxes)
        l->addWidget(settingCheckBox(settings, key, QString::fromUtf8(text), box));
    layout->addWidget(box);
    // Returned so that a caller can add more below the check boxes, as the experimental page does
    // with its note.
    return box;
}

// Long captions wrap instead of widening the fixed-size dialog.
QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Position is the only link between a caption here, its name in pageNames() and its page in the
// constructor's list. A new entry has to go into all three at the same index.
const QStringList& SettingsDialog::entries() {
    static const QStringList e{"General", "Basic core", "Listsettings", "Statistic-Display", "Advanced", "Experimental"};
    return e;
}

const QStringList& SettingsDialog::pageNames() {
    // Index 3, for example, is "Statistic-Display" in entries() and "set_stats" here.
    static const QStringList n{"set_gen", "set_basiccore", "set_list", "set_stats", "set_adv", "set_exp"};
    return n;
}

// The stack comes before the pages, which take it as parent, and the list's signal is connected
// before the first row is selected. The size is fixed last, when the layout knows the needs of all
// pages.
SettingsDialog::SettingsDialog(Program& program, QWidget* parent) : QDialog(parent), m_program(program) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);
    addQuickFilterShortcut(this);  // the core's option lists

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
    // The list keeps its width and the stack, with stretch 1, gets the rest.
    m_list->setFixedWidth(112);
    firstLayout->addWidget(m_list);
    m_stack = new QStackedWidget(first);
    firstLayout->addWidget(m_stack, 1);

    // Must be in the order of entries(), since the loop below takes names by index and the stack
    // numbers the pages as they are added.
    QList<QWidget*> pages{makeGeneralPage(), createBasicCorePage(program, m_stack), makeListPage(),
                          createStatisticDisplayPage(program, m_stack), makeAdvancedPage(), makeExperimentalPage()};
    for (int i = 0; i < pages.size(); ++i) {
        // Each page sits under its own name, whatever its content calls itself.
        QWidget* page = pages[i];
        if (page->objectName().isEmpty()) {
            page->setObjectName(pageNames()[i]);
        } else if (page->objectName() != pageNames()[i]) {
            // Applies to a page that has named itself differently. The statistics page calls
            // itself "set_statistic" but its entry is "set_stats", so it is put into a wrapper
            // with the expected name; "set_basiccore" matches and goes in directly.
            page = newPage(pageNames()[i], m_stack);
            auto* l = new QVBoxLayout(page);
            // No margins, so a wrapped page is not indented further than its own layout asks for.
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
    // Closing with Escape instead keeps the changes too, because they were written while editing.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    strip->addWidget(close);
    outer->addLayout(strip);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item; the page shown then stays.
        if (row >= 0) showEntry(row);
    });
    // Goes through the connection above, so the first page is shown the same way as after a click.
    m_list->setCurrentRow(0);
    m_pages->setCurrentIndex(0);

    // Fixed size; wider or taller than the usual 473 x 489 only where the fonts need it,
    // so that no caption is cut.
    setFixedSize(outer->totalMinimumSize().expandedTo(QSize(ClientWidth, ClientHeight)));
}

// Searches the stack by name and returns null if there is no match. Only the stacked widgets are
// compared, not their contents: "set_stats" finds the wrapper, "set_statistic" finds nothing.
QWidget* SettingsDialog::page(const QString& objectName) const {
    for (int i = 0; i < m_stack->count(); ++i)
        if (m_stack->widget(i)->objectName() == objectName) return m_stack->widget(i);
    return nullptr;
}

QWidget* SettingsDialog::currentPage() const { return m_stack->currentWidget(); }

void SettingsDialog::showEntry(int index) {
    // An index outside the stack is ignored, so a wrong one leaves both page and list as they are.
    if (index < 0 || index >= m_stack->count()) return;
    m_stack->setCurrentIndex(index);
    // Setting the row emits currentRowChanged, which calls showEntry again with the same index.
    // The list is at that row by then, so the comparison ends the round after one extra call.
    if (m_list->currentRow() != index) m_list->setCurrentRow(index);
}

QWidget* SettingsDialog::makeGeneralPage() {
    Settings& s = m_program.settings();
    QWidget* page = newPage(QStringLiteral("set_gen"), m_stack);
    auto* layout = pageLayout(page);

    auto* connectBox = group(QStringLiteral("Settings to connect to core (required)"), page);
    auto* form = new QFormLayout(connectBox);
    form->addRow(QStringLiteral("MLDonkey Host:"), settingLineEdit(s, S::host, connectBox));
    form->addRow(QStringLiteral("MLDonkey Port:"), settingLineEdit(s, S::port, connectBox));
    QLineEdit* pass = settingLineEdit(s, S::pass, connectBox);
    // Masks only what is displayed; text() and textChanged still carry the typed characters, so
    // the binding works as for a plain field.
    pass->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("MLDonkey Password:"), pass);
    form->addRow(settingCheckBox(s, S::usepw, QStringLiteral("Use Password (recommend)"), connectBox));
    layout->addWidget(connectBox);

    addCheckGroup(s, layout, QStringLiteral("Basic other settings"),
                  {{S::recon, "Reconnect when disconnect from core"},
                   {S::autotray, "Go automaticly in tray on startup"},
                   {S::closetotray, "Goto tray on close"},
                   {S::privmsginfriends, "Display new chat messages in friends tab"},
                   {S::usemsgtimestamp, "Print timstamp when receiving chat message"},
                   {S::notifydone, "Notify the desktop when a download is complete"}});

    auto* assoc = group(QStringLiteral("File Associations"), page);
    auto* assocLayout = new QVBoxLayout(assoc);
    auto* buttons = new QHBoxLayout;
    auto* fha = new QPushButton(QStringLiteral("Take fha links"), assoc);
    fha->setObjectName(QStringLiteral("Button1"));
    auto* ed2k = new QPushButton(QStringLiteral("Take ed2k links"), assoc);
    ed2k->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(fha);
    buttons->addWidget(ed2k);
    // Browsers start the program file itself with the clicked link.
    auto take = [this](UrlScheme scheme) {
        // Created anew for each click and gone afterwards; the path is that of the running
        // program.
        SchemeRegistration(m_program.prompter(), QCoreApplication::applicationFilePath()).take(scheme);
    };
    // The helper is captured by copy because it is a local variable, gone by the time a button is
    // clicked.
    connect(fha, &QPushButton::clicked, this, [take] { take(UrlScheme::Fha); });
    connect(ed2k, &QPushButton::clicked, this, [take] { take(UrlScheme::Ed2k); });
    assocLayout->addLayout(buttons);
    assocLayout->addWidget(settingCheckBox(s, S::sended2k, QStringLiteral("Automatically  send ed2k link to core"), assoc));
    assocLayout->addWidget(note(QStringLiteral("or use link manager (CTRL + L)"), assoc));
    layout->addWidget(assoc);
    // Takes up the spare height, so the groups stay together at the top.
    layout->addStretch(1);
    return page;
}

// Only binds the boxes; applying a change is up to the views, which listen to Settings::changed.
// The server list does so for the flag and network columns, the core option list for the grid
// lines.
QWidget* SettingsDialog::makeListPage() {
    Settings& s = m_program.settings();
    QWidget* page = newPage(QStringLiteral("set_list"), m_stack);
    auto* layout = pageLayout(page);
    addCheckGroup(s, layout, QStringLiteral("Global"),
                  {{S::sizeinbyte, "Show file size in all lists in byte"},
                   {S::displaygrids, "Show gridlines in lists"},
                   {S::shownetico, "Display icons instead of Networknames in lists"}});
    addCheckGroup(s, layout, QStringLiteral("Userlist"),
                  {{S::onlygoodusersinlist, "Don't display users with \"Not Connected\" state"},
                   {S::userelav, "Use relative availability of files"}});
    addCheckGroup(s, layout, QStringLiteral("Serverlist"), {{S::displayflags, "Display Country flags of the servers"}});
    addCheckGroup(s, layout, QStringLiteral("Downloadlist"),
                  {{S::colorlists, "Draw colors for different states in the download list"},
                   {S::usechunkbars, "Display relative availability in bars (Chunk graph)"},
                   {S::usefadeeffect, "Draw Chunk graph with fade effect"}});
    layout->addStretch(1);
    return page;
}

QWidget* SettingsDialog::makeAdvancedPage() {
    Settings& s = m_program.settings();
    QWidget* page = newPage(QStringLiteral("set_adv"), m_stack);
    auto* layout = pageLayout(page);
    // A switch and its interval, in a group of their own.
    auto timed = [&](const QString& caption, SettingKey<bool> flag, const QString& flagText, SettingKey<int> interval,
                     const QString& label, const QString& unit) {
        auto* box = group(caption, page);
        auto* form = new QFormLayout(box);
        // A row given a single widget spans both form columns, so the check box sits above the
        // label and its spin box.
        form->addRow(settingCheckBox(s, flag, flagText, box));
        // A stored value beyond the range is only displayed cut: 1500000 shows as 999999, and as
        // the binding blocks the spin box's signal meanwhile, the setting keeps its value until
        // the user edits the box.
        QSpinBox* spin = settingSpinBox(s, interval, 0, 999999, box);
        // The suffix is for display; the setting stores the bare number. A stored 60 therefore
        // reads as 60 s in the first group and 60 min in the second.
        spin->setSuffix(unit);
        form->addRow(label, spin);
        layout->addWidget(box);
    };
    // The helper captures local variables by reference, which is fine only because it is called
    // here, before the function returns, and is not connected to a signal.
    timed(QStringLiteral("Autoupdate"), S::doautoupdate, QStringLiteral("Enable autoupdate"), S::updateinterval,
          QStringLiteral("Autoupdate interval:"), QStringLiteral(" s"));
    timed(QStringLiteral("Autoreconnect"), S::doautoreconnectall, QStringLiteral("Enable autoreconnect all"),
          S::reconnectallinterval, QStringLiteral("Auto reconnect all interval:"), QStringLiteral(" min"));
    addCheckGroup(s, layout, QStringLiteral("Verify"), {{S::autoverifyallchunks, "Enable auto verify all chunks"}});
    layout->addStretch(1);
    return page;
}

QWidget* SettingsDialog::makeExperimentalPage() {
    Settings& s = m_program.settings();
    QWidget* page = newPage(QStringLiteral("set_exp"), m_stack);
    auto* layout = pageLayout(page);
    addCheckGroup(s, layout, QStringLiteral("Servers"), {{S::autoclearservers, "Enable autoremove server"}});
    QGroupBox* receive = addCheckGroup(s, layout, QStringLiteral("Receiving"),
                                       {{S::lowercpuondlqueue, "Using lower CPU when using big Downloadqueues"}});
    // Goes into the layout made by addCheckGroup, so the note appears inside the frame, under the
    // box it explains.
    receive->layout()->addWidget(note(QStringLiteral("That means a slower receiving of data from core"), receive));
    layout->addStretch(1);
    return page;
}

}  // namespace torvane
