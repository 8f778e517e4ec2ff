/*
 * Builds the program's main window and keeps what it shows in step with the shell, the settings
 * and the lifecycle. The constructor makes the parts first and then connects and applies state,
 * because the handlers use those parts without null checks. A click on a view button or menu item
 * goes through showView into ShellState, which holds the current view, and syncView reads it back
 * to set title, panel and check marks; a view change made elsewhere reaches the same syncView by
 * signal. Closing goes through closeEvent, which either puts the window away or finishes with
 * closedForGood. Update requests pass through the frame pacer before the window draws.
 */
#include "ui/main_window.h"
#include "settings/settings.h"

#include "downloads/download_commands.h"
#include "foundation/prompter.h"
#include "links/link_handler.h"
#include "notify/desktop_notifier.h"
#include "program/lifecycle.h"
#include "plugins/plugins.h"
#include "program/program.h"
#include "settings/column_layout.h"
#include "ui/column_settings.h"
#include "ui/console/console_strip.h"
#include "ui/downloads/downloads_view.h"
#include "ui/friends/friends_view.h"
#include "ui/links/link_manager_window.h"
#include "ui/report_list_view.h"
#include "ui/search/search_view.h"
#include "ui/servers/servers_view.h"
#include "ui/settings/settings_dialog.h"
#include "ui/shell/artwork.h"
#include "ui/stats/stats_view.h"
#include "ui/uploads/uploads_view.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvane {

// TORVANE_VERSION has to expand to a string literal, since QStringLiteral works on literals and
// not on variables. buildAbout passes the result to the About picture.
const QString MainWindow::Version = QStringLiteral(TORVANE_VERSION);

namespace {

// One row per view that has a panel of its own. The toolbar, the View menu and infoFor read the
// same rows, so a view without a row gets no button, no menu item and no panel switch. The texts
// are read as Latin-1.
struct ViewInfo {
    View view;
    const char* caption;  // window caption and View menu item
    const char* button;   // toolbar button name
    const char* buttonCaption;
    const char* panel;
    ToolbarPicture picture;
};

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid. Its order is the order of the toolbar buttons and of the View menu items.
const QList<ViewInfo>& viewTable() {
    static const QList<ViewInfo> t{
        {View::Servers, "Servers", "ToolButton1", "  Servers ", "server", ToolbarPicture::Servers},
        {View::Search, "Search", "ToolButton2", "Search", "search", ToolbarPicture::Search},
        {View::Downloads, "Downloads", "ToolButton3", "Downloads ", "transfer", ToolbarPicture::Downloads},
        {View::Uploads, "Uploads", "ToolButton7", "Uploads ", "uploads", ToolbarPicture::Uploads},
        {View::Friends, "Friends", "ToolButton8", " Friends", "friends", ToolbarPicture::Friends},
        {View::Stats, "Stats", "ToolButton9", "  Stats", "stats", ToolbarPicture::Stats},
    };
    return t;
}

// Gives a pointer into the static table, which the caller must not delete, or null for a view
// without a row. View::Settings has none, so showView and syncView handle it before they call
// this.
const ViewInfo* infoFor(View view) {
    for (const ViewInfo& i : viewTable())
        if (i.view == view) return &i;
    return nullptr;
}

// Help menu addresses. Items without a known address are left out.
struct HelpLink {
    // Becomes the object name of the menu item, by which MainWindow::action finds it.
    const char* name;
    const char* caption;
    const char* url;
};
// Each row becomes one Help item above the separator; a new address needs only a new row here.
const HelpLink HelpSites[] = {
    {"MLDonkeyWebsite1", "MLDonkey Website", "https://mldonkey.sourceforge.net/"},
};

// Makes one field of a status bar. A width above 0 is fixed in pixels. With 0 the horizontal
// policy is Ignored, so a long text cannot push the window wider and the field takes whatever its
// layout gives it; fullbar1 is made this way.
QLabel* statusPanel(QWidget* parent, const QString& text, int width, Qt::Alignment align, bool bevel) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFrameShape(bevel ? QFrame::Panel : QFrame::NoFrame);
    label->setFrameShadow(QFrame::Sunken);
    if (width > 0) label->setFixedWidth(width);
    label->setSizePolicy(width > 0 ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

}  // namespace

// The link manager comes before buildMenus, which connects a menu item to it, and the tray is
// checked before buildTray, which shows the icon only if there is one. The pacer's callback asks
// for another frame by posting an UpdateRequest, which comes back through event(); at low priority
// it waits behind posted events of normal priority. Qt owns and deletes the posted event.
MainWindow::MainWindow(Program& program, QWidget* parent)
    : QMainWindow(parent),
      m_program(program),
      m_pacer(program.clock(), [this] {
          QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
      }) {
    setObjectName(QStringLiteral("TForm1"));
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    m_linkManager = new LinkManagerWindow(program.linkManager(), program.commands(), this);
    buildToolbar();
    buildMenus();
    buildCentralArea();
    buildTray();
    buildAbout();
    m_settings = new SettingsDialog(program, this);

    connect(&program.settings(), &Settings::changed, this, [this](SettingId name) {
        if (name == S::displaygrids) applyGridLines();
    });
    // Start-up and Exit ask the window for what only it can do.
    Lifecycle& lifecycle = program.lifecycle();
    // Lifecycle is told about the tray before its requests are connected, so it already knows when
    // the first one can arrive.
    lifecycle.setTrayAvailable(m_trayAvailable);
    connect(&lifecycle, &Lifecycle::showWindowRequested, this, &MainWindow::openFromTray);
    connect(&lifecycle, &Lifecycle::minimiseRequested, this, &QWidget::showMinimized);
    connect(&lifecycle, &Lifecycle::settingsRequested, this, &MainWindow::openSettings);
    connect(&lifecycle, &Lifecycle::closeRequested, this, &QWidget::close);
    connect(&program.shell(), &ShellState::currentViewChanged, this, &MainWindow::syncView);
    connect(&program.shell(), &ShellState::viewsEnabledChanged, this, &MainWindow::applyViewsEnabled);
    connect(&program.shell(), &ShellState::raiseRequested, this, &MainWindow::openFromTray);

    // The signals report later changes only, so the present state is applied once by hand. This
    // needs the view buttons, both menus and the tray's kill item, and the grid lines need the
    // lists that buildCentralArea made.
    applyViewsEnabled(program.shell().viewsEnabled());
    applyGridLines();
    addQuickFilterShortcut(this);
    // The running list keeps its own columns (Downloads view); the server list's are kept here.
    if (auto* servers = findChild<ReportListView*>(QStringLiteral("serverlist")))
        keepColumnSettings(servers, program.settings(), ServerListColumns);

    // The window starts on the Servers view.
    program.shell().setCurrentView(View::Servers);
    // Called directly as well, so that title, panel and check marks are set even if the shell was
    // already on Servers and announced no change. A second run with the same view changes nothing.
    syncView();

    resize(DefaultWidth, DefaultHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The widgets, menus, dialogs and tray icon hang below the window in Qt's object tree and are
// deleted with it; the raw pointer members own nothing.
MainWindow::~MainWindow() = default;

// The view buttons go into m_buttons under their View number, while the Settings button is kept
// apart. That is why syncView and applyViewsEnabled can walk over m_buttons and touch only real
// views.
void MainWindow::buildToolbar() {
    auto* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(32, 32));
    auto addButton = [this, bar](const char* name, const QString& caption, ToolbarPicture picture) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(toolbarIcon(picture));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFixedHeight(38);
        bar->addWidget(b);
        return b;
    };
    for (const ViewInfo& info : viewTable()) {
        QToolButton* b = addButton(info.button, QString::fromLatin1(info.buttonCaption), info.picture);
        // Qt flips a checkable button before it sends clicked. Clicking the button of the current
        // view therefore unchecks it for a moment, and the syncView called by showView checks it
        // again.
        b->setCheckable(true);
        const View v = info.view;
        connect(b, &QToolButton::clicked, this, [this, v] { showView(v); });
        m_buttons.insert(int(v), b);
    }
    m_settingsButton = addButton("ToolButton4", QStringLiteral("Settings"), ToolbarPicture::Settings);
    m_settingsButton->setCheckable(true);
    connect(m_settingsButton, &QToolButton::clicked, this, [this] {
        // Settings is a dialog and not a view, so the check that the click just set is taken back
        // and the current view's button stays the only one checked.
        m_settingsButton->setChecked(false);
        openSettings();
    });
    bar->addSeparator();
    QToolButton* about = addButton("ToolButton6", QStringLiteral("About"), ToolbarPicture::About);
    connect(about, &QToolButton::clicked, this, &MainWindow::openAbout);
}

void MainWindow::buildMenus() {
    // Names an action and hands it back, so that it can be created, named and connected in one
    // expression. The names are what MainWindow::action searches for.
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    connect(named(file->addAction(QStringLiteral("Connect to core")), "Connecttocore1"), &QAction::triggered, this,
            [this] { m_program.connection().connectToCore(); });
    connect(named(file->addAction(QStringLiteral("Disconnect from core")), "Disconnectfromcore1"), &QAction::triggered,
            this, [this] { m_program.connection().disconnectFromCore(); });
    file->addSeparator();
    QAction* linkManager = named(file->addAction(QStringLiteral("Link manager")), "Linkmanager1");
    linkManager->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(linkManager, &QAction::triggered, m_linkManager, &LinkManagerWindow::open);
    connect(named(file->addAction(QStringLiteral("Systray")), "Systray1"), &QAction::triggered, this,
            &MainWindow::goToTray);
    connect(named(file->addAction(QStringLiteral("Exit")), "Exit1"), &QAction::triggered, this, &MainWindow::exitProgram);

    m_viewMenu = menuBar()->addMenu(QStringLiteral("View"));
    m_viewMenu->setObjectName(QStringLiteral("View1"));
    for (const ViewInfo& info : viewTable()) {
        QAction* a = m_viewMenu->addAction(QString::fromLatin1(info.caption));
        // The names follow the caption, such as "Servers2" or "Stats2", and the Settings item
        // below keeps to the same pattern. Changing a caption in the table thus also changes the
        // name by which the item is found.
        a->setObjectName(QString::fromLatin1(info.caption) + QStringLiteral("2"));
        a->setCheckable(true);
        const View v = info.view;
        connect(a, &QAction::triggered, this, [this, v] { showView(v); });
        m_viewItems.insert(int(v), a);
    }
    QAction* settingsItem = named(m_viewMenu->addAction(QStringLiteral("Settings")), "Settings2");
    settingsItem->setCheckable(true);
    connect(settingsItem, &QAction::triggered, this, [this, settingsItem] {
        settingsItem->setChecked(false);
        openSettings();
    });
    // Kept among the view items so that viewMenuItem(View::Settings) finds it. The loop in
    // syncView then unchecks it too, as no table view has its number.
    m_viewItems.insert(int(View::Settings), settingsItem);

    m_commandsMenu = menuBar()->addMenu(QStringLiteral("Commands"));
    m_commandsMenu->setObjectName(QStringLiteral("Commands1"));
    connect(named(m_commandsMenu->addAction(QStringLiteral("Kill core")), "Killcore1"), &QAction::triggered, this,
            &MainWindow::killCore);
    connect(named(m_commandsMenu->addAction(QStringLiteral("Close all open files")), "Closeallopenfiles1"),
            &QAction::triggered, this, [this] {
                m_program.downloads().menus().Closeallopenfiles1Click();
            });
    connect(named(m_commandsMenu->addAction(QStringLiteral("Manual add ed2k url")), "ManualaddED2kUrl1"),
            &QAction::triggered, this, [this] { m_program.linkHandler().ManualAddEd2kUrl(m_program.prompter()); });
    connect(named(m_commandsMenu->addAction(QStringLiteral("Add server.met from url")), "Addservermetfromurl1"),
            &QAction::triggered, this, [this] { m_program.linkHandler().AddServerMetFromUrl(m_program.prompter()); });

    m_pluginsMenu = menuBar()->addMenu(QStringLiteral("Plugins"));
    m_pluginsMenu->setObjectName(QStringLiteral("Plugins1"));
    connect(&m_program.plugins(), &Plugins::menuChanged, this, &MainWindow::rebuildPluginsMenu);
    // Filled once here for the plug-ins already present; menuChanged repeats it after each change.
    rebuildPluginsMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    // Takes the array by reference, which keeps its length for the loop. The address is copied
    // into each handler as a QString, because the handler runs long after the loop variable is
    // gone.
    auto addLinks = [this, help, named](const auto& links) {
        for (const HelpLink& link : links) {
            const QString url = QString::fromLatin1(link.url);
            connect(named(help->addAction(QString::fromLatin1(link.caption)), link.name), &QAction::triggered, this,
                    [this, url] { m_program.desktop().openUrl(url); });
        }
    };
    addLinks(HelpSites);
    help->addSeparator();
    connect(named(help->addAction(QStringLiteral("About")), "About1"), &QAction::triggered, this,
            &MainWindow::openAbout);
}

// Stacks the views above the console strip in one vertical splitter, then puts two bars into the
// strip: sbar with the short fields and fullbar with one long text. Both are filled from the
// shell's current texts first and then follow its signals.
void MainWindow::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_consoleSplit = new QSplitter(Qt::Vertical, central);
    m_consoleSplit->setObjectName(QStringLiteral("Splitter2"));
    m_consoleSplit->setHandleWidth(3);
    // Neither the views nor the console strip can be dragged down to nothing.
    m_consoleSplit->setChildrenCollapsible(false);

    m_views = new QStackedWidget(m_consoleSplit);
    m_views->setObjectName(QStringLiteral("views"));
    auto addPanel = [this](View v, QWidget* content, const char* name) {
        // Every view sits in a panel under its own name, whatever its content calls itself.
        QWidget* panel = content;
        // For "server", a content widget without a name takes that name and is the panel itself.
        // One already called "server" is used as it is, and one with another name keeps it and is
        // placed inside a new widget called "server".
        if (content->objectName().isEmpty()) {
            content->setObjectName(QString::fromLatin1(name));
        } else if (content->objectName() != QLatin1String(name)) {
            panel = new QWidget(m_views);
            panel->setObjectName(QString::fromLatin1(name));
            auto* l = new QVBoxLayout(panel);
            l->setContentsMargins(0, 0, 0, 0);
            content->setParent(panel);
            l->addWidget(content);
        }
        m_views->addWidget(panel);
        // Later lookups go by View number through m_panels and not by position in the stack, so
        // the order of the calls below does not matter to syncView.
        m_panels.insert(int(v), panel);
    };
    addPanel(View::Servers, createServersView(m_program, m_views), "server");
    addPanel(View::Search, createSearchView(m_program, m_views), "search");
    addPanel(View::Downloads, createDownloadsView(m_program, m_views), "transfer");
    addPanel(View::Uploads, createUploadsView(m_program, m_views), "uploads");
    addPanel(View::Friends, createFriendsView(m_program, m_views), "friends");
    addPanel(View::Stats, createStatsView(m_program, m_views), "stats");
    // The seventh panel of the same size; the settings pages live in the dialog.
    auto* settingsPanel = new QWidget(m_views);
    // Not entered in m_panels, so viewPanel(View::Settings) gives null and syncView does not
    // switch to it.
    settingsPanel->setObjectName(QStringLiteral("settings"));
    m_views->addWidget(settingsPanel);
    m_consoleSplit->addWidget(m_views);

    m_consoleStrip = createConsoleStrip(m_program, m_consoleSplit);
    m_consoleSplit->addWidget(m_consoleStrip);
    // Extra height goes to the views when the window grows, while the console strip keeps its own.
    m_consoleSplit->setStretchFactor(0, 1);
    m_consoleSplit->setStretchFactor(1, 0);
    layout->addWidget(m_consoleSplit, 1);

    auto* sbar = new QFrame(m_consoleStrip);
    sbar->setObjectName(QStringLiteral("sbar"));
    auto* sbarLayout = new QHBoxLayout(sbar);
    sbarLayout->setContentsMargins(0, 1, 0, 1);
    sbarLayout->setSpacing(2);
    // One width for each shell panel. The loop indexes this array up to ShellState::SbarPanels, so
    // raising that count needs another width here.
    const int widths[] = {240, 120, 250, 280};
    for (int i = 0; i < ShellState::SbarPanels; ++i) {
        // The first field is drawn flat and the later ones with a sunken frame. The text comes
        // from the shell now, since sbarTextChanged tells only of later changes.
        QLabel* panel = statusPanel(sbar, m_program.shell().sbarText(i), widths[i], Qt::AlignHCenter, i != 0);
        panel->setObjectName(QStringLiteral("sbar%1").arg(i));
        sbarLayout->addWidget(panel);
        m_sbar << panel;
    }
    // A narrow extra field behind the shell's panels. It joins m_sbar too, so sbarPanel can return
    // it and its index is ShellState::SbarPanels.
    QLabel* last = statusPanel(sbar, QString(), 1, Qt::AlignLeft, false);
    last->setObjectName(QStringLiteral("sbar4"));
    sbarLayout->addWidget(last);
    sbarLayout->addStretch(1);
    m_sbar << last;
    connect(&m_program.shell(), &ShellState::sbarTextChanged, this, [this](int panel, const QString& text) {
        // A panel number outside the list is ignored, so the shell cannot make the window write
        // past its labels.
        if (panel >= 0 && panel < m_sbar.size()) m_sbar[panel]->setText(text);
    });
    addConsoleStatusBar(m_consoleStrip, sbar);

    auto* fullbar = new QFrame(m_consoleStrip);
    fullbar->setObjectName(QStringLiteral("fullbar"));
    auto* fullLayout = new QHBoxLayout(fullbar);
    fullLayout->setContentsMargins(0, 1, 0, 2);
    fullLayout->setSpacing(0);
    QLabel* margin = statusPanel(fullbar, QString(), 5, Qt::AlignLeft, false);
    margin->setObjectName(QStringLiteral("fullbar0"));
    // Width 0 together with stretch 1 below lets this field fill the bar to the right of the 5
    // pixel margin.
    QLabel* field = statusPanel(fullbar, m_program.shell().statusText(), 0, Qt::AlignLeft, true);
    field->setObjectName(QStringLiteral("fullbar1"));
    fullLayout->addWidget(margin);
    fullLayout->addWidget(field, 1);
    m_fullbar << margin << field;
    connect(&m_program.shell(), &ShellState::statusTextChanged, field, &QLabel::setText);
    addConsoleStatusBar(m_consoleStrip, fullbar);

    setCentralWidget(central);
    // After the bars are in: the strip's height depends on them.
    attachConsoleSplitter(m_program, m_consoleSplit, m_consoleStrip);
}

// The icon and its menu are made even when there is no tray, because closeEvent, applyViewsEnabled
// and setSystemTrayAvailable use them without checking. Only showing the icon depends on
// m_trayAvailable.
void MainWindow::buildTray() {
    m_tray = new QSystemTrayIcon(trayIconPicture(m_program.shell().trayIcon()), this);
    m_tray->setObjectName(QStringLiteral("trayico"));
    m_tray->setToolTip(m_program.shell().trayTip());
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("traypopup"));
    QAction* open = m_trayMenu->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("Open1"));
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    m_trayMenu->setDefaultAction(open);
    connect(open, &QAction::triggered, this, &MainWindow::openFromTray);
    m_trayKill = m_trayMenu->addAction(QStringLiteral("Kill core"));
    m_trayKill->setObjectName(QStringLiteral("Killcore2"));
    connect(m_trayKill, &QAction::triggered, this, &MainWindow::killCore);
    m_trayMenu->addSeparator();
    QAction* exit = m_trayMenu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("Exit2"));
    connect(exit, &QAction::triggered, this, &MainWindow::exitProgram);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other kinds of activation, such as a single click, do nothing here; the context menu is
        // opened by Qt itself.
        if (reason != QSystemTrayIcon::DoubleClick) return;
        openFromTray();
        // Once more hidden and shown, so that the window comes to the front.
        hide();
        show();
        activateWindow();
    });
    // The shell knows the icon only as an index, and trayIconPicture turns it into the picture,
    // just as for the first icon above.
    connect(&m_program.shell(), &ShellState::trayIconChanged, this,
            [this](int index) { m_tray->setIcon(trayIconPicture(index)); });
    connect(&m_program.shell(), &ShellState::trayTipChanged, m_tray, &QSystemTrayIcon::setToolTip);
    // Without a notification service on the desktop, messages show as the tray's balloon.
    connect(&m_program.notifier(), &DesktopNotifier::balloonWanted, m_tray,
            [this](const QString& summary, const QString& body) {
                m_tray->showMessage(summary, body, m_tray->icon());
                emit balloonShown(summary, body);
            });
    if (m_trayAvailable) m_tray->show();
}

// Made once and kept hidden; openAbout shows the same dialog each time.
void MainWindow::buildAbout() {
    m_about = new QDialog(this);
    m_about->setObjectName(QStringLiteral("TForm2"));
    m_about->setWindowTitle(QStringLiteral("About"));
    m_about->setModal(true);
    m_about->setFixedSize(299, 136);
    QPalette pal = m_about->palette();
    // The picture's label ends 127 pixels down in a dialog 136 high, so the black background shows
    // in the 9 pixels below it.
    pal.setColor(QPalette::Window, Qt::black);
    m_about->setPalette(pal);
    m_about->setAutoFillBackground(true);
    auto* picture = new QLabel(m_about);
    picture->setObjectName(QStringLiteral("aboutpicture"));
    picture->setPixmap(aboutPicture(Version, QStringLiteral("A front end for the MLDonkey core, made with Qt")));
    picture->setGeometry(0, 0, 300, 127);
}

// Changes the window's own flag, the icon and Lifecycle's knowledge together. If one were left
// behind, the window could hide itself with no icon to bring it back.
void MainWindow::setSystemTrayAvailable(bool available) {
    m_trayAvailable = available;
    m_tray->setVisible(available);
    m_program.lifecycle().setTrayAvailable(available);
}

// Settings opens the dialog and leaves the current view alone. A value without a table row is
// dropped before it reaches the shell. For the rest the shell is set first, because syncView reads
// the view from there and takes no argument.
void MainWindow::showView(View view) {
    if (view == View::Settings) {
        openSettings();
        return;
    }
    const ViewInfo* info = infoFor(view);
    if (!info) return;
    m_program.shell().setCurrentView(view);
    syncView();
}

// Makes the window match the shell's current view. It may run twice for one change, once by signal
// and once from showView, which does no harm because it only sets state.
void MainWindow::syncView() {
    const View view = m_program.shell().currentView();
    // Putting the shell back to m_lastView can call this method again by signal. That inner call
    // shows the earlier view, and the dialog then opens over it.
    if (view == View::Settings) {
        // Asked for by start-up (first run): the Settings dialog over the view shown before.
        m_program.shell().setCurrentView(m_lastView);
        openSettings();
        return;
    }
    const ViewInfo* info = infoFor(view);
    if (!info) return;  // values outside the table change nothing
    // Set only after the table check, so it cannot hold View::Settings; this is what ends the
    // nested call above.
    m_lastView = view;
    setWindowTitle(QStringLiteral("Torvane - [%1]").arg(QString::fromLatin1(info->caption)));
    m_views->setCurrentWidget(m_panels.value(int(view)));
    // Exactly one button ends up checked. setChecked sends neither clicked nor triggered, so
    // neither this loop nor the one for the menu items leads back into showView.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) it.value()->setChecked(it.key() == int(view));
    m_settingsButton->setChecked(false);
    for (auto it = m_viewItems.cbegin(); it != m_viewItems.cend(); ++it) it.value()->setChecked(it.key() == int(view));
}

QWidget* MainWindow::viewPanel(View view) const { return m_panels.value(int(view), nullptr); }
QWidget* MainWindow::currentPanel() const { return m_views->currentWidget(); }
QToolButton* MainWindow::viewButton(View view) const { return m_buttons.value(int(view), nullptr); }
QAction* MainWindow::viewMenuItem(View view) const { return m_viewItems.value(int(view), nullptr); }
// Searches the whole tree below the window, tray menu included, and gives null if no action has
// that name.
QAction* MainWindow::action(const QString& objectName) const { return findChild<QAction*>(objectName); }
// A negative or too large index gives null here and in fullbarPanel.
QLabel* MainWindow::sbarPanel(int index) const { return m_sbar.value(index, nullptr); }
QLabel* MainWindow::fullbarPanel(int index) const { return m_fullbar.value(index, nullptr); }

// Locks or frees the view buttons, the View and Commands menus and the tray's kill item. The
// Settings button is not in m_buttons and stays usable, so the settings can be opened while the
// views are locked.
void MainWindow::applyViewsEnabled(bool on) {
    for (QToolButton* b : std::as_const(m_buttons)) b->setEnabled(on);
    m_viewMenu->setEnabled(on);
    // The menu's title in the bar belongs to its action, so that is switched along with the menu.
    m_viewMenu->menuAction()->setEnabled(on);
    m_commandsMenu->setEnabled(on);
    m_commandsMenu->menuAction()->setEnabled(on);
    m_trayKill->setEnabled(on);
}

// Reaches the lists that exist below the window at the time of the call, and runs again whenever
// displaygrids changes.
void MainWindow::applyGridLines() {
    const bool on = m_program.settings().get(S::displaygrids);
    for (ReportListView* view : findChildren<ReportListView*>()) view->setGridLines(on);
}

// An open dialog is left where the user moved it. Otherwise it is centred over the window; both
// positions are screen coordinates, as the dialog is a window of its own.
void MainWindow::openSettings() {
    if (m_settings->isVisible()) return;
    m_settings->move(geometry().center() - m_settings->rect().center());
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void MainWindow::openAbout() {
    if (m_about->isVisible()) return;
    // Centred on the primary screen, unlike the Settings dialog, which follows the window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_about->move(screen->availableGeometry().center() - m_about->rect().center());
    m_about->show();
}

// Shared by the Commands menu and the tray menu; without a yes nothing is sent to the core.
void MainWindow::killCore() {
    if (m_program.prompter().askYesNo(QStringLiteral("You really want to kill the MLDonkey Core?")))
        m_program.commands().KillCore();
}

void MainWindow::hideToTrayOrMinimise() {
    if (m_trayAvailable) {
        hide();
        return;
    }
    // Without a tray, hiding would leave no way back to the window.
    m_program.lifecycle().reportNoTrayOnce();
    showMinimized();
}

void MainWindow::goToTray() { hideToTrayOrMinimise(); }

void MainWindow::openFromTray() {
    // Brings back a hidden or minimised window, and also ends a maximised state.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::exitProgram() { m_program.lifecycle().exit(); }

// Works out the screen first, then the size, then the place. The kept corner counts only if
// neither coordinate is negative and a screen is found at the probe point below.
void MainWindow::applySavedSize() {
    const Settings& settings = m_program.settings();
    const QPoint kept(settings.get(S::mainleft), settings.get(S::maintop));
    // Looks 40 pixels inside the corner, so that a window barely on the edge does not count as
    // placed. With one screen 1920 wide, a kept corner at 1900, 100 is tested at 1940, 140, finds
    // no screen, and the window is centred on the primary one. A kept corner of -1000, 100 on a
    // screen to the left is centred on that screen.
    QScreen* screen = QGuiApplication::screenAt(kept + QPoint(40, 40));
    const bool placed = screen && kept.x() >= 0 && kept.y() >= 0;
    if (!screen) screen = QGuiApplication::primaryScreen();
    QSize size(settings.get(S::mainwidth), settings.get(S::mainheight));
    if (screen) {
        // Room for the window's frame, which the kept size does not count.
        const QSize frame = frameGeometry().size() - geometry().size();
        // Cuts width and height separately. With 1920 x 1040 available and a frame of 2 x 30, a
        // kept size of 3000 x 700 becomes 1918 x 700.
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    // The size has to be set before the move, because centring uses rect() with the new size.
    resize(size);
    if (placed) move(kept);
    else if (screen) move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Only where the user put it: not the placing before the window shows, not maximised.
    if (!isVisible() || windowState() != Qt::WindowNoState) return;
    // x() and y() count the window's frame, as does the move() in applySavedSize, so the window
    // does not creep by the width of its frame from one start to the next.
    m_program.settings().set(S::mainleft, x());
    m_program.settings().set(S::maintop, y());
}

// Update requests are handed to the pacer together with the drawing itself as a callback; other
// events go straight to Qt.
bool MainWindow::event(QEvent* event) {
    // An update request draws every part of the window that changed since the last one.
    if (event->type() == QEvent::UpdateRequest) return m_pacer.frame([&] { return QMainWindow::event(event); });
    return QMainWindow::event(event);
}

// Once shutdown has begun, the close is accepted at once. Otherwise closetotray decides: with it,
// a window still in view is put away and the event ignored; without it, the core is disconnected
// and the shutdown marked before the close is accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    CoreConnection& link = m_program.connection();
    if (!link.shuttingDown()) {
        if (m_program.settings().get(S::closetotray)) {
            // Without a tray a minimised window counts as put away: closing it again ends.
            const bool shown = isVisible() && !(!m_trayAvailable && isMinimized());
            // With a tray a minimised window still counts as shown and is hidden to the tray.
            // Without one it does not, so the close goes on to accept.
            if (shown) {
                event->ignore();
                hideToTrayOrMinimise();
                return;
            }
        } else {
            if (link.isConnected() || link.isConnecting()) link.disconnectFromCore();
            link.setShuttingDown();
        }
    }
    // The tray icon would not vanish with the window, so it and the dialogs are hidden here. The
    // signal comes last, when nothing of the window is left on the desktop.
    event->accept();
    m_settings->hide();
    m_about->hide();
    m_tray->hide();
    emit closedForGood();
}

void MainWindow::rebuildPluginsMenu() {
    // Deleted later: the menu may change while one of its items is being triggered.
    for (QAction* old : m_pluginsMenu->actions()) {
        // actions() gives a copy of the list, so removing items while walking over it is allowed.
        // The item leaves the menu at once and its object goes later, from the event loop.
        m_pluginsMenu->removeAction(old);
        old->deleteLater();
    }
    const QList<PluginMenuItem>& items = m_program.plugins().menuItems();
    // The separator is an action like the others, so the loop above removes it at the next rebuild
    // and separators do not pile up. Each item's handler below keeps its own copy of the trigger
    // and does not refer back to the list.
    m_pluginsMenu->addSeparator();
    for (const PluginMenuItem& item : items)
        connect(m_pluginsMenu->addAction(item.caption), &QAction::triggered, this,
                [trigger = item.trigger] { trigger(); });
    // The title in the menu bar is hidden through the menu's action; without plug-ins the menu
    // would hold nothing but the separator.
    m_pluginsMenu->menuAction()->setVisible(!items.isEmpty());
}

}  // namespace torvane
