#pragma once
// The program's one main window: toolbar, menus, the six views, the console strip,
// the two status bars, the tray icon, the Settings dialog and the About box.

#include "core_link/shell_state.h"
#include "ui/frame_pacer.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QToolButton;

namespace torvane {

class LinkManagerWindow;
class Program;
class SettingsDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Every column of every view shows at this size, and it fits a 1366 x 768 screen
    // with a task bar and the window's frame.
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 700;
    static const QString Version;  // shown in the About box and by --version

    explicit MainWindow(Program& program, QWidget* parent = nullptr);
    ~MainWindow() override;

    // View switch: the toolbar buttons and the View menu items.
    void showView(View view);
    QWidget* viewPanel(View view) const;
    QWidget* currentPanel() const;
    QToolButton* viewButton(View view) const;
    QAction* viewMenuItem(View view) const;  // View::Settings gives the "Settings" item
    QAction* action(const QString& objectName) const;
    QMenu* pluginsMenu() const { return m_pluginsMenu; }  // follows the program's plug-ins

    SettingsDialog* settingsDialog() const { return m_settings; }
    void openSettings();  // nothing while the dialog is already open
    QDialog* aboutBox() const { return m_about; }
    LinkManagerWindow* linkManagerWindow() const { return m_linkManager; }
    void openAbout();

    void killCore();
    void goToTray();      // File menu "Systray"
    void openFromTray();  // tray "Open"
    void exitProgram();   // File and tray menu "Exit"
    // The size and place kept in config.ini (mainwidth, mainheight, mainleft, maintop);
    // after start-up read it. The window is made to fit the screen it opens on, and
    // centred there unless its kept place is on a screen.
    void applySavedSize();

    // Whether a system tray exists; taken from the platform, tests may set it.
    bool systemTrayAvailable() const { return m_trayAvailable; }
    void setSystemTrayAvailable(bool available);
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_trayMenu; }

    QLabel* sbarPanel(int index) const;
    QLabel* fullbarPanel(int index) const;

signals:
    // The close was allowed: the program ends after the close handling.
    void closedForGood();
    // A message the desktop's notification service could not take went to the tray.
    void balloonShown(const QString& summary, const QString& body);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildCentralArea();
    void buildTray();
    void buildAbout();
    void syncView();
    void applyViewsEnabled(bool on);
    void applyGridLines();
    void hideToTrayOrMinimise();
    // The "Plugins" menu: a separator, then one item per loaded plug-in; hidden without any.
    void rebuildPluginsMenu();

    Program& m_program;
    FramePacer m_pacer;
    QStackedWidget* m_views = nullptr;
    QHash<int, QWidget*> m_panels;
    QHash<int, QToolButton*> m_buttons;
    QHash<int, QAction*> m_viewItems;
    QToolButton* m_settingsButton = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;
    QMenu* m_pluginsMenu = nullptr;
    QSplitter* m_consoleSplit = nullptr;
    QWidget* m_consoleStrip = nullptr;
    QList<QLabel*> m_sbar;
    QList<QLabel*> m_fullbar;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_trayKill = nullptr;
    SettingsDialog* m_settings = nullptr;
    QDialog* m_about = nullptr;
    LinkManagerWindow* m_linkManager = nullptr;
    bool m_trayAvailable = false;
    View m_lastView = View::Servers;
};

}  // namespace torvane
