// Writes PNG pictures of every view of the main window, every Settings page and the
// About box into the folder given as the first argument (default: ./screenshots).
// Runs offscreen, so it works on a machine without a display.

#include "foundation/clock.h"
#include "settings/settings.h"
#include "program/program.h"
#include "foundation/report_list/report_list.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/settings/settings_dialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

using namespace torvane;

namespace {

bool save(const QPixmap& picture, const QString& path) {
    const QImage image = picture.toImage();
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A few rows in the lists whose views the pictures show, so that rows, columns and grid
// lines can be judged. Subsystems that fill these lists from a core replace them.
void addSampleRows(Program& program) {
    ReportList& servers = program.lists().get(QStringLiteral("serverlist"));
    servers.addRow(QStringLiteral("12"), {QStringLiteral("DE"), QStringLiteral("Donkey"), QStringLiteral("81.169.1.2:4661"),
                                          QStringLiteral("Connected"), QStringLiteral("120345"), QStringLiteral("9876543"),
                                          QStringLiteral("Sample server [a sample description]")});
    servers.addRow(QStringLiteral("15"), {QStringLiteral("NL"), QStringLiteral("Donkey"), QStringLiteral("62.241.53.4:4242"),
                                          QStringLiteral("Not connected"), QStringLiteral("0"), QStringLiteral("0"),
                                          QStringLiteral("Another server []")});
    ReportList& friends = program.lists().get(QStringLiteral("friendsuserlist"));
    friends.addRow(QStringLiteral("301"), {QStringLiteral("sample_friend")});
    ReportList& files = program.lists().get(QStringLiteral("browsefileslist"));
    files.addRow(QStringLiteral("4001"), {QStringLiteral("sample file.iso"), QStringLiteral("650.00 MB")});
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    // Keep the user's own column settings out of the pictures and untouched.
    QStandardPaths::setTestModeEnabled(true);

    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    QTemporaryDir programDir;
    QtPrompter prompter;
    QtDesktop desktop;
    Clock clock;
    Program program(prompter, desktop, clock, programDir.path());
    MainWindow window(program);
    addSampleRows(program);
    program.settings().set(S::enableconsole, true);
    program.shell().setViewsEnabled(true);
    window.show();
    settle();

    bool ok = true;
    const struct {
        View view;
        const char* file;
    } views[] = {{View::Servers, "view-1-servers"},   {View::Search, "view-2-search"},
                 {View::Downloads, "view-3-downloads"}, {View::Uploads, "view-4-uploads"},
                 {View::Friends, "view-5-friends"},   {View::Stats, "view-6-stats"}};
    for (const auto& v : views) {
        window.showView(v.view);
        settle();
        ok &= save(window.grab(), QDir(outDir).filePath(QString::fromLatin1(v.file) + ".png"));
    }
    // The search options opened, as a user sees them after "Options >>".
    window.showView(View::Search);
    if (auto* options = window.findChild<QLabel*>(QStringLiteral("optionslbl"))) emit options->linkActivated(QString());
    settle();
    ok &= save(window.grab(), QDir(outDir).filePath(QStringLiteral("view-2-search-options.png")));

    program.settings().set(S::enableconsole, false);
    window.showView(View::Downloads);
    settle();
    ok &= save(window.grab(), QDir(outDir).filePath(QStringLiteral("view-3-downloads-console-closed.png")));

    window.openSettings();
    SettingsDialog* dialog = window.settingsDialog();
    for (int i = 0; i < SettingsDialog::entries().size(); ++i) {
        dialog->showEntry(i);
        settle();
        ok &= save(dialog->grab(),
                   QDir(outDir).filePath(QStringLiteral("settings-%1-%2.png").arg(i + 1).arg(SettingsDialog::pageNames()[i])));
    }
    dialog->pageControl()->setCurrentIndex(1);
    settle();
    ok &= save(dialog->grab(), QDir(outDir).filePath(QStringLiteral("settings-7-core-options.png")));
    dialog->hide();

    window.openAbout();
    settle();
    ok &= save(window.aboutBox()->grab(), QDir(outDir).filePath(QStringLiteral("about.png")));
    return ok ? 0 : 1;
}
