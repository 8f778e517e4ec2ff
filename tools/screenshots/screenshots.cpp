// Writes PNG pictures of every view of the main window, every Settings page and the
// About box into the folder given as the last argument (default: ./screenshots).
// Runs offscreen, so it works on a machine without a display.
//
//   --dark   draws with a dark theme's palette (the Fusion style and DarkPalette())
//   --demo   the window connected to the simulator's demo core (fakecore --demo), after
//            half a minute of it, instead of a few sample rows; the same window make demo shows

#include "fakecore/country_whois.h"
#include "fakecore/demo_core.h"
#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "settings/settings.h"
#include "program/program.h"
#include "foundation/report_list/report_list.h"
#include "ui/main_window.h"
#include "ui/qt_prompter.h"
#include "ui/settings/settings_dialog.h"
#include "ui/shell/dark_palette.h"
#include "search/searches.h"
#include "search/search_query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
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

// Runs the event loop until `done` holds, at most `ms` milliseconds.
bool runUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The program logs in to the demo core, which then runs for `seconds` (without waiting
// for the clock); a search is answered and a download selected, as a user would have it.
// `whois` tells the servers' countries, for their flags.
bool runDemo(Program& program, fakecore::FakeCore& core, fakecore::CountryWhois& whois, fakecore::DemoCore& demo,
             int seconds) {
    if (!core.listen() || !whois.listen()) return false;
    program.settings().set(S::whoisripe, QStringLiteral("127.0.0.1:%1").arg(whois.port()));
    program.settings().set(S::host, QStringLiteral("127.0.0.1"));
    program.settings().set(S::port, QString::number(core.port()));
    program.settings().set(S::colorlists, true);
    program.connection().connectToCore();
    if (!runUntil([&] { return !core.receivedWith(5).isEmpty(); })) return false;
    core.sendRaw(demo.login());
    ReportList& running = program.lists().get(QStringLiteral("dllist"));
    if (!runUntil([&] { return running.count() >= demo.shape().downloads; })) return false;
    for (int s = 0; s < seconds; ++s) {
        core.sendRaw(demo.second());
        settle();
    }
    ReportList& finished = program.lists().get(QStringLiteral("downloaded"));
    if (!runUntil([&] { return finished.count() == demo.completedDownloads(); })) return false;
    SearchInput input;
    input.keywords = QStringLiteral("Night of the Living Dead");
    program.searches().start(input);
    if (!runUntil([&] { return !core.receivedWith(42).isEmpty(); })) return false;
    core.sendRaw(demo.answerSearch(core.receivedWith(42).first().payload));
    ReportList& results = program.lists().get(QStringLiteral("searchresult"));
    if (!runUntil([&] { return results.count() > 0; })) return false;
    running.selectRow(1);
    // The flags of the servers in the list, once their countries are known.
    ReportList& servers = program.lists().get(QStringLiteral("serverlist"));
    runUntil([&] {
        for (int r = 0; r < servers.count(); ++r)
            if (servers.text(r, 1) == QLatin1String("REQUEST")) return false;
        return true;
    }, 10000);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Torvane"));
    // Keep the user's own column settings out of the pictures and untouched.
    QStandardPaths::setTestModeEnabled(true);

    bool dark = false, demoCore = false;
    QString outDir = QStringLiteral("screenshots");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--dark")) dark = true;
        else if (arg == QLatin1String("--demo")) demoCore = true;
        else outDir = arg;
    }
    if (dark) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(DarkPalette());
    }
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
    fakecore::FakeCore core;
    fakecore::CountryWhois whois;
    fakecore::DemoCore demo;
    if (demoCore) {
        if (!runDemo(program, core, whois, demo, 31)) {
            std::fprintf(stderr, "the demo core did not get through to the program\n");
            return 1;
        }
    } else {
        addSampleRows(program);
    }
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
