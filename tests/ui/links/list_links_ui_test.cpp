// "Copy link to clipboard" and "Lookup file at" in the popups of the search results, of a
// friend's files and of the running downloads, driven through their menu items on a
// simulated core: console lines, clipboard and the opened address.

#include "clients/clients.h"
#include "downloads/downloads.h"
#include "downloads/file_bodies.h"
#include "protocol/commands.h"
#include "search/searches.h"
#include "ui/window_on_core.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace torvane;
using namespace torvane::test;

namespace {

const QString LowerA = QStringLiteral("00112233445566778899aabbccddeeff");
const QString LowerB = QStringLiteral("ffeeddccbbaa99887766554433221100");

// Fills the program through core messages and typed input, so that each test starts with results
// 31 and 32 in the search list, and with file 40 and a row 999 without a known file in the
// friend's list.
class FileListLinkItems : public WindowOnCore {
protected:
    // An ASSERT in the base SetUp ends only that function, hence the check for a fatal failure
    // before the window is touched. The order after it counts: search, result bodies, the messages
    // that refer to them by number, then the friend's selection.
    void SetUp() override {
        WindowOnCore::SetUp();
        if (HasFatalFailure()) return;
        window->show();
        // One search holding two results; a friend sharing a third.
        window->showView(View::Search);
        auto* keywords = find<QLineEdit>("searchstring");
        ASSERT_TRUE(keywords);
        QTest::keyClicks(keywords, QStringLiteral("films"));
        QTest::keyClick(keywords, Qt::Key_Return);
        ASSERT_EQ(received(opcode::StartSearch, 1).size(), 1);
        // The name contains the '|' that also separates the fields of a link, so the links show
        // that it is passed through unescaped. Read as a signed 32-bit number, the size would come
        // out as -1294967296.
        result(31, "a|b.avi", "3000000000", LowerA);  // above 2^31
        result(32, "second.mkv", "4096", LowerB);
        // Shares its digest with result 32 but not its name or size, so a link built from the
        // wrong record is noticed.
        result(40, "shared by alice.ogg", "777", LowerB);
        send(opcode::SearchResult, QStringLiteral("i32:1 i32:31"));
        send(opcode::SearchResult, QStringLiteral("i32:1 i32:32"));
        send(opcode::ClientInfo, QStringLiteral("i32:5 i32:1 i8:0 ip:10.0.0.1 i16:4662 i8:4 i8:1 i16:0 s:\"alice\""));
        send(opcode::ClientFile, QStringLiteral("i32:5 s:\"dir\" i32:40"));
        // The messages are handled asynchronously, so both lists are awaited; client 5 is null
        // until its ClientInfo has been read.
        ASSERT_TRUE(waitUntil([&] {
            const client_info* alice = program->clients().table().find(5);
            return list("searchresult").count() == 2 && alice && alice->browsed().size() == 1;
        }));
        ASSERT_EQ(program->searches().results().find(31)->size, 3000000000u);
        // Selecting the friend fills the list of files, which is why the count is checked after it
        // and the row 999 added last.
        list("friendsuserlist").selectRow(0);
        ASSERT_EQ(list("browsefileslist").count(), 1);
        // A row left over from a file the table no longer knows.
        list("browsefileslist").addRow(QStringLiteral("999"), {QStringLiteral("gone.avi"), QStringLiteral("1 KB")});
    }
    // The three texts go into one arg call, which fills %2 to %4 in a single pass, so a '%' in a
    // name could not be taken for a placeholder. They are passed as name, digest, size, unlike the
    // parameters.
    void result(qint32 num, const char* name, const char* size, const QString& md4) {
        send(opcode::ResultInfo, QStringLiteral("i32:%1 i32:1 strs:[\"%2\"] md4:%3 i32:%4 s:\"\" s:\"\" i16:0")
                                     .arg(num).arg(QString::fromUtf8(name), md4, QString::fromLatin1(size)));
    }
    ReportList& list(const char* name) { return program->lists().get(QString::fromLatin1(name)); }
    // Picks rows by their caption, which holds the number as text, such as "31". An id without a
    // row is skipped silently, so a wrong one leaves a smaller selection rather than a failure.
    void select(ReportList& rows, const QStringList& ids) {
        rows.clearSelection();
        for (int r = 0; r < rows.count(); ++r)
            if (ids.contains(rows.caption(r))) rows.selectRow(r);
    }
    // The menu as the user opens it, then closed again: its items are set for the selection.
    void openAndClose(const char* menu) {
        auto* popup = find<QMenu>(QString::fromLatin1(menu));
        ASSERT_TRUE(popup);
        popup->popup(QPoint(10, 10));
        ASSERT_TRUE(popup->isVisible());
        popup->close();
    }
};

TEST_F(FileListLinkItems, CopyItemsEchoEachLinkAndJoinThemOnTheClipboard) {
    struct Case {
        const char* list;
        const char* menu;
        QStringList selected;
        const char* item;
        QStringList lines;  // none: the clipboard keeps what it had
    };
    // The plain links end in '|'. The search popup's "ed2k2" copies them so, while the friend's
    // "ed2k" and both HTML forms add a '/'.
    const QString a = "ed2k://|file|a|b.avi|3000000000|" + LowerA + "|";
    const QString b = "ed2k://|file|second.mkv|4096|" + LowerB + "|";
    const QString friendFile = "ed2k://|file|shared by alice.ogg|777|" + LowerB + "|";
    const Case cases[] = {
        {"searchresult", "PopupMenu7", {"31", "32"}, "ed2k2", {a, b}},
        {"searchresult", "PopupMenu7", {"32"}, "ahrefed2ka2",
         {"<a href=\"ed2k://|file|second.mkv|4096|" + LowerB + "|/\">second.mkv</a>"}},
        {"searchresult", "PopupMenu7", {"31"}, "ahrefed2ka2",
         {"<a href=\"" + a + "/\">a|b.avi</a>"}},
        {"browsefileslist", "PopupMenu9", {"40", "999"}, "ed2k", {friendFile + "/"}},
        {"browsefileslist", "PopupMenu9", {"40"}, "aed2k", {"<a href=\"" + friendFile + "/\">shared by alice.ogg</a>"}},
        {"browsefileslist", "PopupMenu9", {"999"}, "ed2k", {}},
        {"browsefileslist", "PopupMenu9", {"999"}, "aed2k", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.item + " " + c.selected.join(',').toStdString());
        select(list(c.list), c.selected);
        openAndClose(c.menu);
        auto* item = find<QAction>(QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        auto* submenu = qobject_cast<QMenu*>(item->parent());
        ASSERT_TRUE(submenu);
        // Row 999 alone still enables the submenu: a selection is enough, and the unknown file is
        // only left out when the item is triggered.
        EXPECT_TRUE(submenu->menuAction()->isEnabled());
        desktop.clipboard = QStringLiteral("before");
        const QStringList before = program->console().lines();
        item->trigger();
        EXPECT_EQ(program->console().lines().mid(before.size()), c.lines);
        // mid() past the end is also empty when lines have vanished, so the total is checked too.
        EXPECT_EQ(program->console().lines().size(), before.size() + c.lines.size());
        // CR LF stands between links only: 31 and 32 give a, CR LF, b with nothing after b.
        EXPECT_EQ(desktop.clipboard, c.lines.isEmpty() ? QStringLiteral("before") : c.lines.join("\r\n"));
    }
    // Nothing selected: the copy menus are not offered.
    for (const char* name : {"searchresult", "browsefileslist"}) list(name).clearSelection();
    openAndClose("PopupMenu7");
    openAndClose("PopupMenu9");
    EXPECT_FALSE(find<QAction>("Copylinktoclipboard3")->isEnabled());
    EXPECT_FALSE(find<QAction>("Copylinktoclipboard4")->isEnabled());
}

TEST_F(FileListLinkItems, LookupOpensTheSearchAddressOfTheOneSelectedResult) {
    program->settings().set(S::lookupname, QStringLiteral("Example Files"));
    program->settings().set(S::lookupaddress, QStringLiteral("http://files.example"));
    QAction* lookup = find<QAction>("webLookup");
    ASSERT_TRUE(lookup);
    struct Case {
        QStringList selected;
        bool enabled;
    };
    // The enabled case comes last because opened is cleared in each round and the address is
    // compared after the loop.
    const Case cases[] = {{{}, false}, {{"31", "32"}, false}, {{"32"}, true}};
    const QStringList console = program->console().lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        select(list("searchresult"), c.selected);
        openAndClose("PopupMenu7");
        EXPECT_EQ(lookup->isEnabled(), c.enabled);
        EXPECT_EQ(lookup->text(), QStringLiteral("Lookup file at Example Files"));
        desktop.opened.clear();
        lookup->trigger();  // a disabled item does nothing
        EXPECT_EQ(desktop.opened.size(), c.enabled ? 1 : 0);
    }
    // Composed of the set address, the path and "ed2k:4096:" plus the digest in upper case, with
    // each colon encoded as %3A.
    EXPECT_EQ(desktop.opened, QStringList{"http://files.example/search?p=ed2k%3A4096%3AFFEEDDCCBBAA99887766554433221100"
                                          "&ma=1&d=1&a=0&l=10&t=7&x=&sl=1&su=&kw=0&v=1"});
    EXPECT_EQ(program->console().lines(), console);  // the look-up writes nothing
}

TEST_F(FileListLinkItems, RunningDownloadsPopupCopiesTheShownNames) {
    // Showing its second name; the other running file is not selected.
    FileInfoBody shown;
    shown.num = 9;
    // The first name is the digest itself in upper case; the expected links must carry shown.iso
    // instead.
    shown.names = {"0123456789ABCDEF0123456789ABCDEF", "shown.iso"};
    shown.md4 = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    shown.size = 2147483648u;
    FileInfoBody other;
    other.num = 10;
    other.names = {"other.iso"};
    for (const FileInfoBody& f : {shown, other}) core.send(opcode::FileInfo, f.payload());
    ReportList& running = program->downloads().running();
    ASSERT_TRUE(waitUntil([&] { return running.count() == 2; }));
    running.selectRow(running.findRecord(9));
    ASSERT_EQ(program->downloads().running().selectedCount(), 1);
    window->showView(View::Downloads);
    auto* view = find<QWidget>("dllist");
    ASSERT_TRUE(view);

    const QString plain = QStringLiteral("ed2k://|file|shown.iso|2147483648|0123456789abcdef0123456789abcdef|");
    struct Case {
        const char* item;
        QString text;
    };
    const Case cases[] = {{"N21", plain}, {"N11", "<a href=\"" + plain + "/\">shown.iso</a>"}};
    for (const Case& c : cases) {
        emit view->customContextMenuRequested(QPoint(5, 5));
        auto* popup = view->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        ASSERT_TRUE(popup && popup->isVisible()) << c.item;
        auto* item = popup->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_TRUE(item) << c.item;
        desktop.clipboard = QStringLiteral("before");
        const qsizetype before = program->console().lines().size();
        item->trigger();
        EXPECT_EQ(desktop.clipboard, c.text);
        EXPECT_EQ(program->console().lines().mid(before), QStringList{c.text});
        // Becomes null once the popup is destroyed. Without waiting for that, the next round could
        // find the old menu and its items.
        QPointer<QMenu> closed(popup);
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));  // each opening builds its own
    }
}

}  // namespace
