/*
 * Checks the main window against the program state behind it, in both directions: clicks, menu
 * items and close requests must reach the shell and the connection, while changes to shell and
 * settings must show in widgets, tray and title. Tests on ConnectedShell start with a link to a
 * fake core and can compare the bytes it receives; the start-up tests bring their own core. Tables
 * list the views, the close requests and the start-up ticks, and one shared check compares
 * everything that shows the current view. Views must be enabled before a test switches them by
 * button or menu.
 */
#include "fakecore/fake_core.h"
#include "settings/settings.h"
#include "shell_fixture.h"
#include "support/test_support.h"
#include "ui/report_list_view.h"
#include "program/lifecycle.h"
#include "settings/config_file.h"
#include "notify/desktop_notifier.h"
#include "supervisor/tray_icons.h"
#include "ui/settings/settings_dialog.h"
#include "ui/shell/artwork.h"

#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QToolButton>

using namespace torvane;
using torvane::test::ConnectedShell;
using torvane::test::ShellTest;

namespace {

// Ties a view to the texts it shows by. The button name only labels failures; the widget itself
// comes from viewButton(view).
struct ViewCase {
    View view;
    const char* button;
    const char* caption;
    const char* panel;
};

// The order counts: tests refer to entry 0 as the start view and to entry 2 as Downloads. Settings
// has no entry because it opens a dialog and does not become the current view.
const ViewCase ViewCases[] = {
    {View::Servers, "ToolButton1", "Torvane - [Servers]", "server"},
    {View::Search, "ToolButton2", "Torvane - [Search]", "search"},
    {View::Downloads, "ToolButton3", "Torvane - [Downloads]", "transfer"},
    {View::Uploads, "ToolButton7", "Torvane - [Uploads]", "uploads"},
    {View::Friends, "ToolButton8", "Torvane - [Friends]", "friends"},
    {View::Stats, "ToolButton9", "Torvane - [Stats]", "stats"},
};

enum class Path { ToolbarButton, ViewMenu, ShellState };

// A test case's words as a gtest name.
std::string caseName(const char* what) {
    // gtest accepts only letters, digits and underscores in such names: "no tray: minimise"
    // becomes "no_tray__minimise". The cast is needed because isalnum is undefined for negative
    // char values.
    std::string n = what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

// Compares every place that shows the current view, so a path that updates only some of them
// fails. Call it after any switch, with the entry that should now be current.
void expectShowing(MainWindow& window, Program& program, const ViewCase& c) {
    EXPECT_EQ(program.shell().currentView(), c.view);
    EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.caption));
    EXPECT_EQ(window.currentPanel(), window.viewPanel(c.view));
    EXPECT_EQ(window.currentPanel()->objectName(), QString::fromLatin1(c.panel));
    // Goes over all entries, not just c, to make sure that the mark of the previous view has been
    // taken away.
    for (const ViewCase& other : ViewCases) {
        EXPECT_EQ(window.viewButton(other.view)->isChecked(), other.view == c.view) << other.button;
        EXPECT_EQ(window.viewMenuItem(other.view)->isChecked(), other.view == c.view) << other.caption;
    }
    EXPECT_FALSE(window.viewMenuItem(View::Settings)->isChecked());
    EXPECT_FALSE(window.findChild<QToolButton*>("ToolButton4")->isChecked());
}

}  // namespace

// What needs a core is disabled at first. Here the shell's flag is set by hand instead of going
// through a handshake, and the menus, buttons and tray item must follow at once.
TEST_F(ShellTest, StartsOnServersWithViewsDisabledUntilHandshake) {
    expectShowing(*window, *program, ViewCases[0]);
    EXPECT_FALSE(window->viewButton(View::Downloads)->isEnabled());
    EXPECT_FALSE(find<QMenu>("View1")->menuAction()->isEnabled());
    EXPECT_FALSE(find<QMenu>("Commands1")->menuAction()->isEnabled());
    EXPECT_FALSE(window->trayMenu()->findChild<QAction*>("Killcore2")->isEnabled());
    // Settings, about and the File menu stay usable without a core; the settings hold the host and
    // port needed to reach one.
    EXPECT_TRUE(find<QToolButton>("ToolButton4")->isEnabled());
    EXPECT_TRUE(find<QToolButton>("ToolButton6")->isEnabled());
    EXPECT_TRUE(find<QMenu>("File1")->menuAction()->isEnabled());

    program->shell().setViewsEnabled(true);
    EXPECT_TRUE(window->viewButton(View::Stats)->isEnabled());
    EXPECT_TRUE(find<QMenu>("View1")->menuAction()->isEnabled());
    EXPECT_TRUE(find<QMenu>("Commands1")->menuAction()->isEnabled());
    EXPECT_TRUE(window->trayMenu()->findChild<QAction*>("Killcore2")->isEnabled());
}

TEST_F(ShellTest, EveryPathToEveryViewShowsItAndSyncsButtonsAndMenu) {
    program->shell().setViewsEnabled(true);
    // The walk goes from Stats to Servers, so the next path again begins with a real change. Views
    // were enabled first because a click on a disabled button does nothing.
    for (Path path : {Path::ToolbarButton, Path::ViewMenu, Path::ShellState}) {
        // Walk the views backwards so that every step is a real change.
        for (int i = int(std::size(ViewCases)) - 1; i >= 0; --i) {
            const ViewCase& c = ViewCases[i];
            SCOPED_TRACE(testing::Message() << "path " << int(path) << " view " << c.caption);
            switch (path) {
            case Path::ToolbarButton: window->viewButton(c.view)->click(); break;
            case Path::ViewMenu: window->viewMenuItem(c.view)->trigger(); break;
            case Path::ShellState: program->shell().setCurrentView(c.view); break;
            }
            expectShowing(*window, *program, c);
        }
    }
}

TEST_F(ShellTest, AMessageTheDesktopCouldNotTakeGoesToTheTray) {
    QSignalSpy shown(window.get(), &MainWindow::balloonShown);
    emit program->notifier().balloonWanted(QStringLiteral("Download complete"), QStringLiteral("Sintel 720p.avi"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().at(0).toString(), "Download complete");
    EXPECT_EQ(shown.first().at(1).toString(), "Sintel 720p.avi");
}

TEST_F(ShellTest, SettingsOpensOnceAndLeavesTheViewAlone) {
    program->shell().setViewsEnabled(true);
    window->show();
    window->viewMenuItem(View::Downloads)->trigger();
    find<QToolButton>("ToolButton4")->click();
    SettingsDialog* dialog = window->settingsDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_GE(dialog->width(), 473);
    EXPECT_GE(dialog->height(), 489);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());  // fixed size
    const QPoint where = dialog->pos();
    window->viewMenuItem(View::Settings)->trigger();  // already open: nothing happens
    EXPECT_EQ(dialog->pos(), where);
    EXPECT_FALSE(window->viewMenuItem(View::Settings)->isChecked());
    dialog->findChild<QPushButton*>("closebtn")->click();
    EXPECT_FALSE(dialog->isVisible());
    expectShowing(*window, *program, ViewCases[2]);
}

TEST_F(ShellTest, SettingsViewAskedByStartupOpensTheDialogOverTheCurrentView) {
    // Settings is asked for as if it were a view, but the shell keeps Servers as the current one
    // and only the dialog opens.
    program->shell().setCurrentView(View::Settings);
    EXPECT_TRUE(window->settingsDialog()->isVisible());
    EXPECT_EQ(program->shell().currentView(), View::Servers);
    expectShowing(*window, *program, ViewCases[0]);
}

TEST_F(ShellTest, StatusBarsShowTheirTextsAndFollowTheShell) {
    const QStringList initial{"Not Connected", "Servers: (0/0)", "Uploaded: (0 bytes transfered)",
                              "Downloaded: (0/0) (0 bytes transfered)", ""};
    const QList<int> widths{240, 120, 250, 280, 1};
    for (int i = 0; i < initial.size(); ++i) {
        EXPECT_EQ(window->sbarPanel(i)->text(), initial[i]);
        EXPECT_EQ(window->sbarPanel(i)->width(), widths[i]) << i;
    }
    program->shell().setSbarText(1, "Servers: (2/9)");
    EXPECT_EQ(window->sbarPanel(1)->text(), "Servers: (2/9)");
    // The status text goes to the second panel of the other bar, whose first one is a strip of
    // width 5.
    program->shell().setStatusText("Searching for: linux");
    EXPECT_EQ(window->fullbarPanel(1)->text(), "Searching for: linux");
    EXPECT_EQ(window->fullbarPanel(0)->width(), 5);
}

TEST_F(ShellTest, TrayIconShowsThePictureAndTipTheShellHolds) {
    QSystemTrayIcon* tray = window->trayIcon();
    for (int index : {4, 14, 0}) {
        program->shell().setTrayIcon(index);
        // QImage compares the format as well as the pixels, so the pixmap's image is converted to
        // the format of the drawn picture first.
        for (int size : {16, 32, 64})
            EXPECT_EQ(tray->icon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      DrawTrayIcon(index, size))
                << index << " at " << size;
    }
    program->shell().setTrayTip("Torvane\nNot Connected");
    EXPECT_EQ(tray->toolTip(), "Torvane\nNot Connected");
}

// Windows show the program's icon: the theme's "torvane" where installed, else the same
// picture drawn; either way the connected tray picture at every size.
TEST(ProgramIcon, IsTheConnectedTrayPictureAtEverySize) {
    const QIcon icon = programIcon();
    for (int size : {16, 22, 24, 32, 48, 64})
        EXPECT_EQ(icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  DrawTrayIcon(ProgramIconIndex, size))
            << "size " << size;
}

TEST_F(ShellTest, HelpItemsOpenTheirAddressThroughTheDesktop) {
    QMenu* help = find<QMenu>("Help1");
    ASSERT_TRUE(help);
    int opened = 0;
    for (QAction* a : help->actions()) {
        if (a->isSeparator() || a->objectName() == "About1") continue;
        a->trigger();
        ++opened;
        // Counting along makes sure that each item opens one address, no more and no fewer.
        ASSERT_EQ(desktop.opened.size(), opened) << a->text().toStdString();
        EXPECT_TRUE(desktop.opened.last().startsWith("https://")) << desktop.opened.last().toStdString();
    }
    // Keeps the test from passing on a menu without any such item, where the loop checks nothing.
    EXPECT_GE(opened, 1);
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_F(ShellTest, GridLinesFollowTheSettingOnAllTenLists) {
    const QStringList ten{"options", "serverlist", "searchresult", "uploadlist", "sharedfileslist",
                          "friendsuserlist", "browsefileslist", "downloaded", "dllist", "users"};
    // The order of findChildren depends on the widget tree, so both name lists are sorted before
    // they are compared. A new list in the window has to be added to the names here.
    const QList<ReportListView*> views = window->findChildren<ReportListView*>();
    QStringList shown;
    for (ReportListView* view : views) shown << view->objectName();
    shown.sort();
    QStringList expected = ten;
    expected.sort();
    EXPECT_EQ(shown, expected);
    for (bool on : {false, true, false}) {
        program->settings().set(S::displaygrids, on);
        for (ReportListView* view : views) EXPECT_EQ(view->gridLines(), on) << view->objectName().toStdString();
    }
}

TEST_F(ShellTest, ColumnWidthsAndSortOfTheOwnerDrawnListsComeBack) {
    auto* dl = window->findChild<ReportListView*>("dllist");
    auto* sv = window->findChild<ReportListView*>("serverlist");
    ASSERT_TRUE(dl && sv);
    dl->header()->resizeSection(1, 133);
    // moveSection takes visual positions; as the columns are still in their first order, 4 is also
    // the logical index that is looked up later.
    dl->header()->moveSection(4, 1);
    // Header clicks as the user makes them.
    emit dl->header()->sectionClicked(4);
    emit dl->header()->sectionClicked(4);  // second click on the same column: descending
    sv->header()->resizeSection(3, 177);
    emit sv->header()->sectionClicked(5);
    ASSERT_TRUE(dl->list().sortDescending());

    // A restart: config.ini written at the end, read again after the new window is built.
    const QString config = dir.filePath("config.ini");
    ASSERT_TRUE(saveConfig(program->settings(), config, 0));
    // The window works on the program by reference, so it has to go before the program is rebuilt.
    window.reset();
    buildProgram();
    window = std::make_unique<MainWindow>(*program);
    // Loading after the window exists shows that lists already built take over the stored layout.
    loadConfig(program->settings(), config, 0);
    dl = window->findChild<ReportListView*>("dllist");
    sv = window->findChild<ReportListView*>("serverlist");
    EXPECT_EQ(dl->header()->sectionSize(1), 133);
    EXPECT_EQ(dl->header()->visualIndex(4), 1);
    EXPECT_EQ(dl->list().sortColumn(), 4);
    EXPECT_TRUE(dl->list().sortDescending());
    EXPECT_EQ(sv->header()->sectionSize(3), 177);
    EXPECT_EQ(sv->list().sortColumn(), 5);
    EXPECT_FALSE(sv->list().sortDescending());
}

TEST_F(ShellTest, UnreadableColumnLayoutsLeaveTheListsAsTheyAre) {
    auto* dl = window->findChild<ReportListView*>("dllist");
    ASSERT_TRUE(dl);
    // The layout before any loading is the measure for all three texts: none of them may change
    // it.
    const int columns = dl->list().columnCount();
    QList<int> widths;
    for (int i = 0; i < columns; ++i) widths << dl->header()->sectionSize(i);
    const int sortColumn = dl->list().sortColumn();
    // A part that is no number, a run of digits without commas that is one longer than the number
    // of columns, and a list that is too short and names column 1 twice. Each is tried as widths,
    // order and sort together.
    const QString garbled[] = {"30,x", QString(columns + 1, u'7'), "1,1"};
    for (const QString& text : garbled) {
        const QString config = "[columns]\ndllist.widths=" + text + "\ndllist.order=" + text +
                               "\ndllist.sort=" + text + "\n";
        QFile file(dir.filePath("config.ini"));
        // Truncating drops the previous text, and the file is closed before it is read so that
        // everything is written out.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(config.toUtf8());
        file.close();
        loadConfig(program->settings(), file.fileName(), 0);
        for (int i = 0; i < columns; ++i) {
            EXPECT_EQ(dl->header()->sectionSize(i), widths[i]) << text.toStdString();
            EXPECT_EQ(dl->header()->visualIndex(i), i) << text.toStdString();
        }
        EXPECT_EQ(dl->list().sortColumn(), sortColumn) << text.toStdString();
        // Dropped, so the next save does not keep them either.
        EXPECT_EQ(program->settings().get(S::dllist_widths), QString()) << text.toStdString();
        EXPECT_EQ(program->settings().get(S::dllist_order), QString()) << text.toStdString();
        EXPECT_EQ(program->settings().get(S::dllist_sort), QString()) << text.toStdString();
    }
}

// The close request: where the window ends up for each setting and tray.
struct CloseCase {
    // The name of the case. The rows below are filled by position, so a field moved here would
    // silently change their meaning.
    const char* what;
    bool closeToTray;
    bool trayAvailable;
    bool endsProgram;
    bool visibleAfter;
    bool minimisedAfter;
    // True when the note about the missing tray is expected.
    bool noTrayNote;
};

class CloseRequest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, EndsOrPutsTheWindowAway) {
    const CloseCase& c = GetParam();
    program->settings().set(S::closetotray, c.closeToTray);
    window->setSystemTrayAvailable(c.trayAvailable);
    window->show();
    int ended = 0;
    QObject::connect(window.get(), &MainWindow::closedForGood, [&] { ++ended; });
    window->close();
    EXPECT_EQ(ended, c.endsProgram ? 1 : 0);
    EXPECT_EQ(program->connection().shuttingDown(), c.endsProgram);
    // Qt counts a minimised window as visible, so the case without a tray expects both to be true.
    EXPECT_EQ(window->isVisible(), c.visibleAfter);
    EXPECT_EQ(window->isMinimized(), c.minimisedAfter);
    const QString note = Lifecycle::NoTrayText;
    EXPECT_EQ(program->console().lines().count(note), c.noTrayNote ? 1 : 0);
    // "Exit" always ends the program.
    if (!c.endsProgram) {
        // A window that was only put away must still end once: the count goes from 0 to 1.
        window->exitProgram();
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(program->connection().shuttingDown());
    }
}

// With closetotray off the tray makes no difference. The names must stay distinct after caseName
// has replaced their characters, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    Shell, CloseRequest,
    ::testing::Values(CloseCase{"to tray", true, true, false, false, false, false},
                      CloseCase{"no tray: minimise", true, false, false, true, true, true},
                      CloseCase{"close ends", false, true, true, false, false, false},
                      CloseCase{"close ends without tray", false, false, true, false, false, false}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(ShellTest, WithoutATrayTheMinimiseNoteComesOnceAndASecondCloseEnds) {
    program->settings().set(S::closetotray, true);
    window->setSystemTrayAvailable(false);
    window->show();
    window->goToTray();
    // Brings the window back so that the second goToTray really minimises again and could repeat
    // the note.
    window->showNormal();
    window->goToTray();
    const QString note = Lifecycle::NoTrayText;
    EXPECT_EQ(program->console().lines().count(note), 1);
    int ended = 0;
    QObject::connect(window.get(), &MainWindow::closedForGood, [&] { ++ended; });
    window->close();  // already minimised: this close is not refused again
    EXPECT_EQ(ended, 1);
}

TEST_F(ShellTest, TrayOpenBringsTheHiddenWindowBack) {
    window->setSystemTrayAvailable(true);
    window->show();
    window->action("Systray1")->trigger();
    EXPECT_FALSE(window->isVisible());
    window->trayMenu()->findChild<QAction*>("Open1")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->trayMenu()->defaultAction()->text(), "Open");
}

TEST_F(ConnectedShell, KillCoreAnsweredNoSendsNothing) {
    prompter.yesNoAnswers = {false};
    window->action("Killcore1")->trigger();
    EXPECT_EQ(prompter.questions, QStringList{"You really want to kill the MLDonkey Core?"});
    // A later command shows the link is live and nothing was sent before it.
    program->commands().ExtendSearch();
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }));
    // Had the kill command gone out, its six bytes, with 03 in place of 04, would stand before
    // these.
    EXPECT_EQ(core.receivedBytes(), test::hex("02 00 00 00 04 00"));
}

TEST_F(ConnectedShell, KillCoreAnsweredYesSendsKillCore) {
    prompter.yesNoAnswers = {true};
    window->trayMenu()->findChild<QAction*>("Killcore2")->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }));
    EXPECT_EQ(core.receivedBytes(), test::hex("02 00 00 00 03 00"));
}

TEST_F(ConnectedShell, CloseWithoutTrayClosesTheConnectionFirst) {
    program->settings().set(S::closetotray, false);
    window->show();
    window->close();
    EXPECT_TRUE(program->connection().shuttingDown());
    EXPECT_FALSE(program->connection().isConnected());
    // The own side is down at once, but the fake core notices the closed socket only later, so
    // that is awaited.
    ASSERT_TRUE(test::waitUntil([&] { return !core.hasClient(); }));
}

TEST_F(ConnectedShell, DisconnectFromCoreMenuDropsTheLink) {
    window->action("Disconnectfromcore1")->trigger();
    EXPECT_FALSE(program->connection().isConnected());
    ASSERT_TRUE(test::waitUntil([&] { return !core.hasClient(); }));
}

TEST_F(ShellTest, AboutOpensFromToolbarAndHelpMenu) {
    for (const char* path : {"toolbar", "menu"}) {
        SCOPED_TRACE(path);
        QDialog* about = window->aboutBox();
        // The same dialog serves both paths; hiding it first proves that the second path opens it
        // too.
        about->hide();
        if (std::string(path) == "toolbar") find<QToolButton>("ToolButton6")->click();
        else window->action("About1")->trigger();
        EXPECT_TRUE(about->isVisible());
        EXPECT_EQ(about->windowTitle(), "About");
        EXPECT_EQ(about->size(), QSize(299, 136));
        EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::black));
    }
}

TEST_F(ShellTest, TrayDoubleClickBringsTheWindowBack) {
    window->setSystemTrayAvailable(true);
    window->show();
    window->goToTray();
    // If the window were still visible here, the double click would prove nothing.
    ASSERT_FALSE(window->isVisible());
    emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window->isVisible());
    emit window->trayIcon()->activated(QSystemTrayIcon::Context);  // other clicks change nothing
    EXPECT_TRUE(window->isVisible());
}

// The start-up tick with "Go automaticly in tray on startup": where the window ends up.
struct StartCase {
    const char* what;
    bool autotray;
    bool trayAvailable;
    // Decides which port and password are set, and whether a message or a connection is expected.
    bool firstRun;
    bool visible;
    bool minimised;
    bool settingsOpen;
};

class StartupTick : public ShellTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupTick, ShowsHidesOrMinimisesTheWindow) {
    const StartCase& c = GetParam();
    fakecore::FakeCore core;
    // Listening comes first, because the port put into the settings is known only then.
    ASSERT_TRUE(core.listen());
    program->settings().set(S::host, "127.0.0.1");
    program->settings().set(S::port, c.firstRun ? QString("4001") : QString::number(core.port()));
    program->settings().set(S::pass, c.firstRun ? QString("murkel") : QString("secret"));
    program->settings().set(S::autotray, c.autotray);
    window->setSystemTrayAvailable(c.trayAvailable);
    // Acts on the settings and the tray as they are now, so both are set before this call.
    program->lifecycle().startupTick();
    EXPECT_EQ(window->isVisible(), c.visible);
    EXPECT_EQ(window->isMinimized(), c.minimised);
    EXPECT_EQ(window->settingsDialog()->isVisible(), c.settingsOpen);
    // The note is due when the tray is wanted but missing; in the first-run row the tray is there,
    // so none comes.
    EXPECT_EQ(program->console().lines().count(Lifecycle::NoTrayText), c.autotray && !c.trayAvailable ? 1 : 0);
    if (c.firstRun) {
        EXPECT_EQ(prompter.messages, QStringList{Lifecycle::WelcomeText});
    } else {
        EXPECT_TRUE(test::waitUntil([&] { return core.connectionCount() == 1; }));
    }
}

// The first run takes precedence over autotray: its row has autotray and a tray, yet window and
// settings dialog are shown.
INSTANTIATE_TEST_SUITE_P(
    Shell, StartupTick,
    ::testing::Values(StartCase{"shown", false, true, false, true, false, false},
                      StartCase{"in the tray", true, true, false, false, false, false},
                      StartCase{"no tray: minimised", true, false, false, true, true, false},
                      StartCase{"first run shows window and settings", true, true, true, true, false, true}),
    [](const auto& info) { return caseName(info.param.what); });
