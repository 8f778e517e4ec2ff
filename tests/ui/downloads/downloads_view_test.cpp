/*
 * Drives the downloads view with 36 made-up files sent through the link fixture and judges it by
 * widget state and by the pixels of grabbed images. The fixture starts the link, fills it, waits
 * for it to settle and then builds and shows the view, so a test begins with its rows in place.
 * Selections go through the report lists and settings through the program, while the checks read
 * the widgets back by object name. Colours are measured on images of the list's viewport, which
 * share the coordinates of the cells' rectangles.
 */
#include "downloads/downloads.h"
#include "settings/settings.h"
#include "downloads/file_texts.h"
#include "downloads/link_fixture.h"
#include "foundation/text/contrast.h"
#include "ui/downloads/downloads_view.h"
#include "ui/shell/dark_palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTreeView>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace torvane;
using namespace torvane::test;

namespace {

QString shotDir() {
    const QString dir = qEnvironmentVariable("TORVANE_SHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// A few dozen downloads in every state, with sources, as a core would report them.
void fill(LinkedProgram& link) {
    const QList<QByteArray> titles = {"ubuntu-24.04-desktop-amd64.iso", "Big Buck Bunny 1080p.mkv",
                                      "Sintel.2010.720p.mkv", "debian-12.5.0-amd64-netinst.iso",
                                      "Tears of Steel 4k.mov", "Elephants Dream.avi", "OpenShot Tutorial.mp4",
                                      "freedesktop sounds.tar.gz", "Caf\xc3\xa9 del Mar - Mix.mp3",
                                      "LibreOffice_24.2_Linux_x86-64_deb.tar.gz"};
    const QList<QByteArray> networks = {"Donkey", "BitTorrent", "Direct Connect", "Soulseek"};
    for (int n = 0; n < networks.size(); ++n)
        link.send(opcode::NetworkInfo, WireWriter().int32(n + 1).string(networks[n]).take());
    for (int c = 0; c < 12; ++c)
        link.send(opcode::ClientInfo, clientInfoPayload(100 + c, quint8(c % 6), "peer" + QByteArray::number(c)));
    for (int i = 0; i < 36; ++i) {
        FileInfoBody b;
        b.num = i + 1;
        b.network = 1 + i % 5;  // 5 was never told: the cell keeps "unknown"
        // Ten titles serve 36 files, so from i = 10 on the number is appended and no two names are
        // alike: i = 12 gives "Sintel.2010.720p.mkv (12)".
        b.names = {titles[i % titles.size()].left(40) + (i >= 10 ? " (" + QByteArray::number(i) + ")" : "")};
        b.name = b.names.first();
        // Between 8 and 67 chunks: i = 17 gives 8 + 119 % 60 = 67, and 67 * 9,728,000 =
        // 651,776,000 still fits 32 bits.
        const int chunks = 8 + (i * 7) % 60;
        b.size = quint32(chunks) * 9'728'000u;
        QByteArray chunkText, avail;
        for (int k = 0; k < chunks; ++k) {
            // The share of chunks held follows the percentage used for the downloaded bytes below.
            // For i = 10 the limit is 30: chunk 0 gives 110 % 100 = 10 and is held, chunk 1 gives
            // 47 and is missing.
            const int held = (k * 37 + i * 11) % 100 < (i * 3) % 100;
            chunkText += held ? '2' : '0';
            // Raw byte values, not digits as in the chunk text. The first condition spreads extra
            // zeros, chunks nobody has, over the row.
            avail += char((k * 13 + i) % 9 == 0 ? 0 : (k * 5 + i) % 12);
        }
        b.chunks = chunkText;
        b.availability = avail;
        // The product is formed in double because a size times up to 99 can overflow 32 bits. For
        // i = 20: 28 chunks, 272,384,000 bytes, 60 per cent, so 163,430,400 downloaded.
        b.downloaded = quint32(double(b.size) * ((i * 3) % 100) / 100.0);
        b.rate = i % 5 == 0 ? "0" : QByteArray::number(1500 + i * 3217);
        // i = 4, 13, 22 and 31 get state 1, the last four state 2, and the other 28 state 0.
        b.state = i % 9 == 4 ? 1 : (i >= 32 ? 2 : 0);
        link.sendFile(b);
        // A step of 1, 2 or 3 gives the file 12, 6 or 4 sources.
        for (int c = 0; c < 12; c += 1 + i % 3) link.send(opcode::FileAddSource, fileAddSourcePayload(b.num, 100 + c));
        // Progress after the sources: the Srcs cell shows their counts.
        link.send(opcode::FileDownloaded, fileDownloadedPayload(b.num, b.downloaded, b.rate));
    }
}

class DownloadsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.start());
        link.program->settings().set(S::colorlists, true);
        fill(link);
        ASSERT_TRUE(link.settle());
        view.reset(createDownloadsView(*link.program, nullptr));
        view->resize(1180, 640);
        view->show();
        QApplication::processEvents();
    }
    // Declared before the view so that it is destroyed after it: the view is built on this link's
    // program.
    LinkedProgram link;
    std::unique_ptr<QWidget> view;
};

}  // namespace

TEST_F(DownloadsViewTest, PictureOfAFilledView) {
    ReportList& running = link.list("dllist");
    ASSERT_GE(running.count(), 28);
    // Two rows are selected together; the file name checked below must be that of the first one,
    // row 2.
    running.selectRow(2);
    running.selectRow(3);
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();
    const QString path = shotDir() + "/downloads_view.png";
    ASSERT_TRUE(shot.save(path));
    std::printf("picture: %s\n", qPrintable(path));

    auto* group = view->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->title().startsWith("Chunk of selected file ("));
    EXPECT_NE(view->findChild<QLabel*>("md4")->text(), "???");
    EXPECT_TRUE(view->findChild<QLabel*>("uresults")->text().startsWith("Connected to "));
    EXPECT_EQ(view->findChild<QComboBox*>("filename")->currentText(), DisplayText(link.downloads().rowName(running, 2)));

    // The chunk cells are drawn: pure red (nobody has it) and blue-ish pixels in the Chunks column.
    auto* list = view->findChild<QTreeView*>("dllist");
    ASSERT_NE(list, nullptr);
    const QRect cell = list->visualRect(running.index(0, DlChunks));
    const QImage rows = list->viewport()->grab().toImage();
    int reddish = 0, bluish = 0;
    for (int x = cell.left() + 2; x < cell.right() - 2; ++x) {
        const QColor c = rows.pixelColor(x, cell.center().y());
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++reddish;
        if (c.blue() > 200 && c.red() < 170) ++bluish;
    }
    EXPECT_GT(reddish + bluish, 20);
}

TEST_F(DownloadsViewTest, AutocommitHidesTheFinishedList) {
    auto* finished = view->findChild<QTreeView*>("downloaded");
    ASSERT_NE(finished, nullptr);
    EXPECT_TRUE(finished->isVisible());
    // The setting must take effect at once: visibility is checked with no event processing in
    // between.
    link.program->settings().set(S::autocommit, true);
    EXPECT_FALSE(finished->isVisible());
    EXPECT_TRUE(view->findChild<QTreeView*>("dllist")->isVisible());
    link.program->settings().set(S::autocommit, false);
    EXPECT_TRUE(finished->isVisible());
}

TEST_F(DownloadsViewTest, ShowUsersNarrowsTheSourcePanel) {
    auto* users = view->findChild<QTreeView*>("users");
    auto* panel = view->findChild<QWidget*>("userpanel");
    ASSERT_TRUE(users && panel);
    EXPECT_TRUE(users->isVisible());
    view->findChild<QCheckBox*>("showusers")->setChecked(false);
    // The panel's new width comes from a layout pass, which runs when posted events are handled.
    QApplication::processEvents();
    EXPECT_FALSE(users->isVisible());
    EXPECT_LE(panel->width(), 18);
    EXPECT_FALSE(link.program->settings().get(S::showusers));
}

// The state colours of the rows: exactly as chosen on the light view; on a dark theme's
// view lighter where needed, so that every row's text reads against the view's background.
TEST_F(DownloadsViewTest, StateColoursReadOnLightAndDarkViews) {
    ReportList& running = link.list("dllist");
    auto* list = view->findChild<QTreeView*>("dllist");
    ASSERT_NE(list, nullptr);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        view->setPalette(dark ? DarkPalette() : QApplication::palette());
        QApplication::processEvents();
        const QColor base = list->palette().color(QPalette::Base);
        EXPECT_EQ(IsDarkBackground(base), dark);
        const QImage rows = list->viewport()->grab().toImage();
        int checked = 0;
        for (int r = 0; r < running.count(); ++r) {
            // Clipped to the image so that the pixel loops stay inside it; a row out of view is
            // left with an empty rectangle and is passed over.
            const QRect cell = list->visualRect(running.index(r, DlPercent)).intersected(rows.rect());
            if (cell.height() < 8) continue;  // scrolled out of sight
            const std::optional<QColor> chosen = link.downloads().rowTextColour(r);
            ASSERT_TRUE(chosen.has_value());
            double best = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    best = std::max(best, ContrastRatio(rows.pixelColor(x, y), base));
            // The strokes' cores come within a few per cent of the text colour (edges blend
            // into the background): on the light view the chosen colour (the paused orange
            // reads poorly there, as chosen), on the dark one a colour that reads.
            const QColor expected = dark ? ReadableOn(*chosen, base) : *chosen;
            const double want = ContrastRatio(expected, base);
            // With a wanted contrast of 5.0, the drawn text may measure 4.8 to 5.2.
            EXPECT_NEAR(best, want, want * 0.04) << "row " << r << " " << chosen->name().toStdString();
            if (dark) EXPECT_GE(best, ReadableContrast * 0.96) << "row " << r << " " << chosen->name().toStdString();
            ++checked;
        }
        // Keeps the test from passing with next to nothing measured, since skipped rows make no
        // check.
        EXPECT_GE(checked, 10);
    }
}
