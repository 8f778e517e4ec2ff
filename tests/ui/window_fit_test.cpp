#include "downloads/downloads.h"
#include "downloads/file_bodies.h"
#include "settings/settings.h"
#include "shell_fixture.h"
#include "ui/report_list_view.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace torvane;
using torvane::test::ShellTest;

namespace {

// A 1366 x 768 screen less a 30 px task bar, and room for a window frame.
constexpr int ScreenWidth = 1366, WorkHeight = 738;
constexpr int FrameWidth = 10, FrameHeight = 36;
// The least the name column of the running downloads may have at that size.
constexpr int FilenameAtLeast = 300;

QString picturePath(const QString& name) {
    const QString dir = qEnvironmentVariable("TORVANE_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// `count` downloads with names of every length, told to the program as the core tells them.
void addDownloads(Program& program, int count) {
    const QList<QByteArray> titles = {"Big Buck Bunny 1080p.mkv", "ubuntu-24.04-desktop-amd64.iso",
                                      "Tears of Steel 4k.mov", "Sintel.2010.720p.mkv", "LibreOffice_24.2_Linux.tar.gz"};
    for (int i = 0; i < count; ++i) {
        test::FileInfoBody b;
        b.num = i + 1;
        b.name = titles[i % titles.size()] + " (" + QByteArray::number(i) + ")";
        b.names = {b.name};
        b.size = 9'728'000u * quint32(1 + i % 90);
        b.downloaded = b.size / 100 * quint32(i % 100);
        b.chunks = QByteArray(1 + i % 90, i % 3 ? '2' : '0');
        b.availability = QByteArray(1 + i % 90, '\x03');
        b.rate = QByteArray::number(i % 4 ? 1000 + i * 37 : 0);
        program.dispatcher().dispatch(test::withOpcode(opcode::FileInfo, b.payload()));
    }
}

// Every column of the view lies inside its rows' width: nothing needs the horizontal
// scroll bar.
void expectAllColumnsShown(const ReportListView& view, const char* where) {
    const QHeaderView* header = view.header();
    EXPECT_LE(header->length(), view.viewport()->width()) << view.objectName().toStdString() << " " << where;
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible()) << view.objectName().toStdString() << " " << where;
    if (view.fillColumn() >= 0)
        EXPECT_GE(header->sectionSize(view.fillColumn()), view.minimumFillWidth())
            << view.objectName().toStdString() << " " << where;
}

}  // namespace

// The complaint: with 2,001 downloads the Filename column was squeezed to a few letters
// while the narrow columns kept their widths.
TEST_F(ShellTest, DownloadsWith2001DownloadsShowEveryColumnOnA1366By768Screen) {
    ASSERT_LE(MainWindow::DefaultWidth + FrameWidth, ScreenWidth);
    ASSERT_LE(MainWindow::DefaultHeight + FrameHeight, WorkHeight);
    addDownloads(*program, 2001);
    ASSERT_EQ(program->downloads().running().count(), 2001);
    program->shell().setViewsEnabled(true);
    window->showView(View::Downloads);
    auto* dl = find<ReportListView>("dllist");
    ASSERT_TRUE(dl);

    const struct {
        QSize size;
        const char* name;
    } sizes[] = {{{ScreenWidth, WorkHeight - FrameHeight + 8}, "maximised"},
                 {{MainWindow::DefaultWidth, MainWindow::DefaultHeight}, "default"}};
    for (const auto& s : sizes) {
        window->resize(s.size);
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(dl->verticalScrollBar()->isVisible()) << s.name;  // 2,001 rows do not fit
        expectAllColumnsShown(*dl, s.name);
        EXPECT_GE(dl->header()->sectionSize(DlFilename), FilenameAtLeast) << s.name;
        for (int c : {DlChunks, DlPercent, DlRate})
            EXPECT_EQ(dl->header()->sectionSize(c), dl->list().columns().at(c).width) << s.name << " column " << c;
        // The ID of download 2001 and a time left in days show whole.
        const QFontMetrics metrics = dl->fontMetrics();
        EXPECT_GT(dl->header()->sectionSize(DlId), metrics.horizontalAdvance(QStringLiteral("2001")) + 4) << s.name;
        EXPECT_GT(dl->header()->sectionSize(DlTime), metrics.horizontalAdvance(QStringLiteral("01 days 23 h")) + 4)
            << s.name;
        ASSERT_TRUE(window->grab().save(picturePath(QStringLiteral("downloads_%1.png").arg(s.name))));
    }

    // The filter in use: Ctrl+F on the running list, a word typed, the rows it leaves.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
    dl->setFocus();
    QTest::keyClick(dl, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(dl->filterBar()->isVisible());
    QSignalSpy applied(&dl->filterDelay(), &QTimer::timeout);
    QTest::keyClicks(dl->filterBar(), QStringLiteral("BUNNY 1080p.mkv (1"));
    ASSERT_TRUE(applied.wait(5000));
    ReportList& running = dl->list();
    EXPECT_EQ(running.rowCount(), 222);  // 10, 15, 100 .. 195, 1000 .. 1995: every fifth is a bunny
    for (int r = 0; r < running.rowCount(); ++r)
        ASSERT_TRUE(running.data(running.index(r, DlFilename), Qt::DisplayRole).toString().startsWith("Big Buck Bunny 1080p.mkv (1"));
    running.selectRow(running.listRow(2));
    QApplication::processEvents();
    expectAllColumnsShown(*dl, "filtered");
    ASSERT_TRUE(window->grab().save(picturePath("downloads_filtered.png")));
    std::printf("pictures: downloads_maximised.png, downloads_default.png, downloads_filtered.png in %s\n",
                qPrintable(picturePath(QString())));
}

// At the default size every list of every view shows all its columns.
TEST_F(ShellTest, EveryListShowsEveryColumnAtTheDefaultSize) {
    program->shell().setViewsEnabled(true);
    window->resize(MainWindow::DefaultWidth, MainWindow::DefaultHeight);
    window->show();
    int checked = 0;
    for (View v : {View::Servers, View::Search, View::Downloads, View::Uploads, View::Friends}) {
        window->showView(v);
        QApplication::processEvents();
        for (ReportListView* view : window->viewPanel(v)->findChildren<ReportListView*>()) {
            if (!view->isVisible()) continue;
            expectAllColumnsShown(*view, "default size");
            ++checked;
        }
    }
    EXPECT_GE(checked, 7);
}

// The window comes back where it was left, at its size, but never bigger than the screen.
TEST_F(ShellTest, TheWindowComesBackWhereItWasLeftAndFitsTheScreen) {
    Settings& settings = program->settings();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top, width, height;
        QRect expected;
    } cases[] = {
        {10, 20, 500, 400, {10, 20, 500, 400}},
        {-1, -1, 500, 400, {screen.center().x() - 249, screen.center().y() - 199, 500, 400}},  // centred
        {0, 0, 50'000, 300, {0, 0, screen.width(), 300}},  // no wider than the screen
        {-5000, 10, 400, 300, {screen.center().x() - 199, screen.center().y() - 149, 400, 300}},  // off every screen
    };
    for (const auto& c : cases) {
        settings.set(S::mainleft, c.left);
        settings.set(S::maintop, c.top);
        settings.set(S::mainwidth, c.width);
        settings.set(S::mainheight, c.height);
        window->applySavedSize();
        EXPECT_EQ(window->geometry(), c.expected) << c.left << "," << c.top << " " << c.width << "x" << c.height;
    }
    // Where the user moves the shown window is kept.
    window->show();
    window->move(31, 42);
    QApplication::processEvents();
    EXPECT_EQ(settings.get(S::mainleft), 31);
    EXPECT_EQ(settings.get(S::maintop), 42);
}
