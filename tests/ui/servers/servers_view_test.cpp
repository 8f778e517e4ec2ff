// The Servers view as a user sees it: flags, the network column, show-all's wait panel.

#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "servers/country_flags.h"
#include "servers/servers.h"
#include "settings/settings.h"
#include "supervisor/supervisor.h"
#include "ui/shell_fixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTreeView>

namespace torvane::test {
namespace {

QString pictureDir() {
    QString dir = qEnvironmentVariable("TORVANE_PICTURES");
    if (dir.isEmpty()) dir = QDir::tempPath() + "/torvane_pictures";
    QDir().mkpath(dir);
    return dir;
}

class ServersView : public ConnectedShell {
protected:
    void SetUp() override {
        ConnectedShell::SetUp();
        window->show();
        window->resize(900, 400);
        program->shell().setCurrentView(View::Servers);
        list = window->findChild<QTreeView*>("serverlist");
        ASSERT_TRUE(list);
    }
    // A connected server with a country already known (no look-up goes out).
    void addServer(qint32 num, const QByteArray& country, const QByteArray& network = "Donkey") {
        core.send(opcode::NetworkInfo, WireWriter().int32(num).string(network).take());
        WireWriter w;
        w.int32(num).int32(num).int8(0).ipv4("10.0.0." + QByteArray::number(num)).int16(4661).int32(7).int16(0);
        w.int32(100).int32(2000).int8(4).string("Srv" + QByteArray::number(num)).string("Fast server");
        core.send(opcode::ServerInfo, w.take());
        ASSERT_TRUE(waitUntil([&] { return program->servers().list().findRecord(num) >= 0; }));
        program->servers().ApplyServerCountry(num, country);
    }
    QImage cellPicture(qint32 num, int column) {
        QApplication::processEvents();
        const QModelIndex index = program->servers().list().index(program->servers().list().findRecord(num), column);
        const QRect cell = list->visualRect(index).adjusted(0, 1, 0, -1);
        return list->viewport()->grab().toImage().copy(cell);
    }
    QTreeView* list = nullptr;
};

// The cell as the flag picture draws it, at the cell's size.
QImage expectedFlag(const QString& country, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    EXPECT_TRUE(DrawCountryFlag(p, QRect(QPoint(0, 0), size), country));
    return image;
}

TEST_F(ServersView, FlagsShowForCountriesAndTheRequestMark) {
    program->settings().set(S::displayflags, true);
    addServer(1, "de");
    addServer(2, "REQUEST");
    addServer(3, "BR");  // no flag for it: the text, and a word on the console
    ASSERT_FALSE(list->header()->isSectionHidden(SvCountry));
    EXPECT_EQ(list->header()->sectionSize(SvCountry), 20);

    // Black, red and gold from top to bottom, as the flag picture's DE cell.
    const QImage de = cellPicture(1, SvCountry);
    const QImage want = expectedFlag("DE", de.size());
    const int x = de.width() / 2;
    for (int y : {de.height() / 4, de.height() / 2, de.height() * 3 / 4}) {
        const QColor got = de.pixelColor(x, y), flag = want.pixelColor(x, y);
        EXPECT_LT(std::abs(got.red() - flag.red()) + std::abs(got.green() - flag.green()) +
                      std::abs(got.blue() - flag.blue()), 60)
            << "at y " << y;
    }
    EXPECT_LT(de.pixelColor(x, de.height() / 4).lightness(), 130);  // the artwork shades its bands
    EXPECT_GT(de.pixelColor(x, de.height() / 2).red(), 150);
    EXPECT_GT(de.pixelColor(x, de.height() * 3 / 4).green(), 120);

    // "???": dark marks on the pending cell, where the empty cell of a server has none.
    const QImage pending = cellPicture(2, SvCountry);
    int dark = 0;
    for (int py = 0; py < pending.height(); ++py)
        for (int px = 0; px < pending.width(); ++px) dark += pending.pixelColor(px, py).lightness() < 100;
    EXPECT_GT(dark, 5);

    cellPicture(3, SvCountry);
    cellPicture(3, SvCountry);  // painted again: the console is told once
    EXPECT_EQ(program->console().lines().count("Flag for BR not found ;("), 1);
    EXPECT_TRUE(program->console().contains("10.0.0.3:4661"));

    program->supervisor().tick();  // the status bars as the running program shows them
    EXPECT_EQ(program->shell().sbarText(1), "Servers: (3/3)");
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(pictureDir() + "/servers_view_flags.png"));

    // Without flags the column goes, and no look-ups are queued.
    program->settings().set(S::displayflags, false);
    EXPECT_TRUE(list->header()->isSectionHidden(SvCountry));
}

TEST_F(ServersView, NetworkColumnShowsIconsOrNames) {
    program->settings().set(S::shownetico, true);
    addServer(4, "FR", "Donkey");
    addServer(5, "FR", "BitTorrent");  // a name without an icon: an empty cell
    EXPECT_EQ(list->header()->sectionSize(SvNetwork), 16);
    const QImage withIcon = cellPicture(4, SvNetwork);
    const QImage empty = cellPicture(5, SvNetwork);
    EXPECT_NE(withIcon, empty);
    EXPECT_EQ(empty.convertToFormat(QImage::Format_RGB32).pixelColor(empty.width() / 2, empty.height() / 2),
              empty.convertToFormat(QImage::Format_RGB32).pixelColor(1, 1));  // nothing drawn on it
    ASSERT_TRUE(window->grab().toImage().save(pictureDir() + "/servers_view_icons.png"));

    program->settings().set(S::shownetico, false);
    EXPECT_EQ(list->header()->sectionSize(SvNetwork), 60);
    EXPECT_EQ(program->servers().list().text(program->servers().list().findRecord(5), SvNetwork), "BitTorrent");
    ASSERT_TRUE(window->grab().toImage().save(pictureDir() + "/servers_view_names.png"));
}

TEST_F(ServersView, ShowAllFromTheMenuShowsItsProgressAndChecksTheItem) {
    // Two stored servers without rows, one with.
    for (qint32 num : {21, 22, 23}) {
        WireWriter w;
        w.int32(num).int32(1).int8(0).ipv4("10.1.0.1").int16(4661).int32(7).int16(0);
        w.int32(1).int32(2).int8(num == 22 ? 4 : 0).string("n").string("d");
        core.send(opcode::ServerInfo, w.take());
    }
    ASSERT_TRUE(waitUntil([&] { return program->servers().table().count() == 3; }));
    auto* menu = window->findChild<QMenu*>("serverpopup");
    ASSERT_TRUE(menu);
    QAction* showAll = menu->findChild<QAction*>("Showallservers1");
    auto* progress = window->findChild<QLabel*>("srvinfo");
    ASSERT_TRUE(showAll && progress);
    showAll->trigger();
    ASSERT_TRUE(waitUntil([&] { return !program->servers().rebuilding(); }));
    EXPECT_EQ(progress->text(), "Updating Serverlist...(3/3)");
    EXPECT_TRUE(showAll->isChecked());
    EXPECT_TRUE(showAll->isEnabled());
    EXPECT_FALSE(window->findChild<QWidget*>("svinfo")->isVisible());
    EXPECT_EQ(program->servers().list().count(), 3);
}

}  // namespace
}  // namespace torvane::test
