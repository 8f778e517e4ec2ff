// The link manager's list over a restart: default.lst read on the first start-up tick,
// written at shut-down; the program's links reach the console, status bar and core.

#include "links/link_export.h"
#include "links/link_handler.h"
#include "links/link_manager_list.h"
#include "program/lifecycle.h"
#include "support/headless_program.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace torvane {
namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(LinkListLifecycle, ReadOnTheFirstTickWrittenAtShutDown) {
    test::HeadlessProgram p;
    Program& program = p.program;
    const QString path = p.dir.filePath("default.lst");
    ASSERT_EQ(program.linkListPath(), path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // LF, CR LF, an empty line and a last line without a break.
        f.write("ed2k://|file|a.avi|1|00|\nED2K://|FILE|b.avi|2|11|\r\n\r\ned2k://|file|c.avi|3|22|");
    }
    program.lifecycle().startUp();
    EXPECT_TRUE(program.linkManager().links().isEmpty());  // not before the tick
    program.lifecycle().startupTick();
    EXPECT_EQ(program.linkManager().links(),
              (QList<QByteArray>{"ed2k://|file|a.avi|1|00|", "ED2K://|FILE|b.avi|2|11|", "",
                                 "ed2k://|file|c.avi|3|22|"}));

    // A browser link while "send to core" is off lands in the list, once.
    program.settings().set(S::sended2k, false);
    const QByteArray link = "ed2k://|file|d e.avi|4|33|";
    program.linkHandler().HandleLink(1, link);
    program.linkHandler().HandleLink(1, link);
    const QString line = QStringLiteral("Adding to Linkmanager: ") + QString::fromUtf8(link);
    EXPECT_EQ(program.console().lines().count(line), 1);
    EXPECT_EQ(program.shell().statusText(), line);
    EXPECT_EQ(program.linkManager().links().size(), 5);

    program.linkManager().setSelected(0, true);
    program.linkManager().removeSelected();
    ASSERT_TRUE(program.lifecycle().shutDown(QSize(938, 665)));
    EXPECT_EQ(readFile(path),
              QByteArray("ED2K://|FILE|b.avi|2|11|\r\n\r\ned2k://|file|c.avi|3|22|\r\ned2k://|file|d e.avi|4|33|\r\n"));

    // The next start reads back what this one wrote.
    test::HeadlessProgram again;
    QFile::remove(again.dir.filePath("default.lst"));
    ASSERT_TRUE(QFile::copy(path, again.dir.filePath("default.lst")));
    again.program.lifecycle().startUp();
    again.program.lifecycle().startupTick();
    EXPECT_EQ(again.program.linkManager().links(),
              (QList<QByteArray>{"ED2K://|FILE|b.avi|2|11|", "", "ed2k://|file|c.avi|3|22|",
                                 "ed2k://|file|d e.avi|4|33|"}));
}

TEST(LinkListLifecycle, EmptyListWritesAnEmptyFileAndAFailedWriteIsReported) {
    {
        test::HeadlessProgram p;
        p.program.lifecycle().startUp();
        p.program.lifecycle().startupTick();
        ASSERT_TRUE(p.program.lifecycle().shutDown(QSize(938, 665)));
        EXPECT_EQ(readFile(p.dir.filePath("default.lst")), QByteArray());
        EXPECT_FALSE(p.program.console().lines().join('\n').contains("Link list not saved"));
    }
    test::HeadlessProgram p;
    // A folder where the file should be: it cannot be replaced.
    ASSERT_TRUE(QDir(p.dir.path()).mkdir("default.lst"));
    p.program.lifecycle().startUp();
    p.program.lifecycle().startupTick();
    p.program.linkManager().append("ed2k://|file|kept.avi|1|00|");
    p.program.lifecycle().shutDown(QSize(938, 665));
    const QStringList lines = p.program.console().lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Link list not saved: "))) << lines.last().toStdString();
}

TEST(LinkListLifecycle, LookupSiteSettingStartsAtTheLinksDefault) {
    test::HeadlessProgram p;
    const LookupSite site = DefaultLookupSite();
    EXPECT_EQ(p.program.settings().get(S::lookupname), site.name);
    EXPECT_EQ(p.program.settings().get(S::lookupaddress), site.address);
}

}  // namespace
}  // namespace torvane
