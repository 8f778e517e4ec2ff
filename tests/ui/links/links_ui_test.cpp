// The link pieces of the window: the link manager, the Commands menu's link boxes, the
// two scheme buttons of the settings and the copy-link items, driven through widgets.

#include "downloads/download_commands.h"
#include "downloads/file_bodies.h"
#include "links/copied_links_out.h"
#include "links/link_manager_list.h"
#include "links/link_test_support.h"
#include "links/scheme_registration.h"
#include "protocol/commands.h"
#include "ui/links/link_manager_window.h"
#include "ui/qt_prompter.h"
#include "ui/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace torvane {
namespace {

// A fixed directory under the system's temporary one, so a later run overwrites the pictures of an
// earlier one.
QString pictureDir() {
    const QString dir = QDir::tempPath() + QStringLiteral("/linksui_pictures");
    QDir().mkpath(dir);
    return dir;
}

// A file that can't be opened reads as empty, so the checks on its content fail instead of the
// read.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ctrl+click on a row of the list, as a user picks several.
void ctrlClick(QListView* view, int row) {
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the view itself.
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
}

// The link manager's window alone, without a main window or a connection: its commands go to a
// recording core, whose list of sent packets the tests read back.
class LinkManagerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QByteArray& link : links) list.append(link);
        window = std::make_unique<LinkManagerWindow>(list, commands);
        window->open();
        // Lets the opened window lay out its rows, which the clicks need to find their places.
        QApplication::processEvents();
    }
    QList<QByteArray> sentLinks() const {
        QList<QByteArray> out;
        for (const auto& [op, payload] : core.sent) {
            // Also checks that nothing but link packets went out. It has to be an EXPECT, as an
            // ASSERT can't be used in a function that returns a value.
            EXPECT_EQ(op, opcode::AddLink);
            out << payload;
        }
        return out;
    }

    // The second entry has its scheme in capitals and the third is empty; both must be kept and
    // sent as they are.
    const QList<QByteArray> links{
        "ed2k://|file|Big Buck Bunny 1080p.mkv|928670754|0C8A5D1E1B7F5B6A8E3C2D4F6A7B8C9D|",
        "ED2K://|FILE|debian-12.5.0-amd64-netinst.iso|659554304|aabbccddeeff00112233445566778899|",
        "",
        "ed2k://|file|Sintel.2010.720p.mkv|652214272|00112233445566778899AABBCCDDEEFF|",
        "ed2k://|file|Tears of Steel 4k.mov|734003200|ffeeddccbbaa99887766554433221100|",
    };
    // The order of these members matters: the commands refer to the core, and the window to the
    // list and the commands, so the window, declared last, is destroyed first.
    test::RecordingCore core;
    Commands commands{core};
    LinkManagerList list;
    std::unique_ptr<LinkManagerWindow> window;
};

TEST_F(LinkManagerWindowTest, ShowsTheListUnderItsCaption) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Torvane Linkmanager"));
    EXPECT_EQ(window->size(), QSize(573, 360));
    QListView* view = window->findChild<QListView*>(QStringLiteral("ed2klinks"));
    ASSERT_EQ(view, window->listView());
    ASSERT_EQ(view->model()->rowCount(), links.size());
    for (int i = 0; i < links.size(); ++i)
        EXPECT_EQ(view->model()->index(i, 0).data().toString(), QString::fromUtf8(links[i]));
    EXPECT_EQ(window->sendItem()->text(), QStringLiteral("Send selected link to core"));
    EXPECT_EQ(window->removeItem()->text(), QStringLiteral("Remove selected link from list"));
    // Closing hides it; the list lives on.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Added while the window is hidden: on reopening, the view shows six rows, as it reads the
    // list itself and holds no copy from the first opening.
    list.append("ed2k://|file|later.avi|1|00|");
    window->open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->model()->rowCount(), links.size() + 1);
}

TEST_F(LinkManagerWindowTest, SendsAndRemovesWhatIsPickedInTheList) {
    QListView* view = window->listView();
    // The items are enabled or disabled by this signal, according to what is selected at that
    // moment.
    emit window->popupMenu()->aboutToShow();
    EXPECT_FALSE(window->sendItem()->isEnabled());
    EXPECT_FALSE(window->removeItem()->isEnabled());
    window->sendItem()->trigger();  // even a forced click sends nothing without a selection
    EXPECT_TRUE(core.sent.isEmpty());

    // Picked out of order, so the sending order below can't simply be the order of the clicks.
    for (int row : {4, 0, 2}) ctrlClick(view, row);
    emit window->popupMenu()->aboutToShow();
    ASSERT_TRUE(window->sendItem()->isEnabled());
    EXPECT_TRUE(window->removeItem()->isEnabled());

    window->sendItem()->trigger();
    // Top first, the empty entry as an empty string, letter case untouched.
    EXPECT_EQ(sentLinks(), (QList<QByteArray>{test::WireString(links[0]), test::WireString(""),
                                              test::WireString(links[4])}));
    // Sending leaves the selection as it was, so the removal further down works on the same three
    // links.
    EXPECT_EQ(list.selectedLinks(), (QList<QByteArray>{links[0], links[2], links[4]}));

    QDir().mkpath(pictureDir());
    ASSERT_TRUE(window->grab().save(pictureDir() + "/link_manager.png"));

    window->removeItem()->trigger();
    // Rows 0, 2 and 4 go and rows 1 and 3 stay. A removal that ignored how the rows below move up
    // would take the wrong ones.
    EXPECT_EQ(list.links(), (QList<QByteArray>{links[1], links[3]}));
    EXPECT_EQ(view->model()->rowCount(), 2);
    emit window->popupMenu()->aboutToShow();
    // The selection went with the removed rows, so there is nothing left to send.
    EXPECT_FALSE(window->sendItem()->isEnabled());
}

// ---- the main window's link items ---------------------------------------------------

using LinkItems = test::ShellTest;

TEST_F(LinkItems, CtrlLOpensTheLinkManager) {
    QAction* item = window->action(QStringLiteral("Linkmanager1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    // The window exists before it is first shown; the menu item just opens it.
    ASSERT_NE(window->linkManagerWindow(), nullptr);
    EXPECT_FALSE(window->linkManagerWindow()->isVisible());
    item->trigger();
    EXPECT_TRUE(window->linkManagerWindow()->isVisible());
    // The view works directly on the program's own list, so links added anywhere in the program
    // appear here.
    EXPECT_EQ(window->linkManagerWindow()->listView()->model(), &program->linkManager());
}

TEST_F(LinkItems, SchemeButtonsAskThenRegisterTheProgramFile) {
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    // The registration finds its files through these variables. Pointing them into a temporary
    // directory keeps the user's real link handlers untouched and makes sure no handler is known
    // at the start.
    const char* names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};
    QList<QByteArray> saved;
    for (const char* n : names) {
        saved << qgetenv(n);
        // Each variable gets a directory named after itself, such as XDG_CONFIG_HOME inside the
        // temporary one, which is why the paths below contain the variables' names.
        qputenv(n, (xdg.path() + '/' + n).toUtf8());
    }
    auto* fha = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* ed2k = window->findChild<QPushButton*>(QStringLiteral("Button2"));
    ASSERT_TRUE(fha && ed2k);
    EXPECT_EQ(fha->text(), QStringLiteral("Take fha links"));

    // On "no" the question is all that happens: no message follows and no file is written.
    prompter.yesNoAnswers = {false};
    fha->click();
    EXPECT_EQ(prompter.questions, QStringList{registration_text::Question(UrlScheme::Fha, std::nullopt)});
    EXPECT_TRUE(prompter.messages.isEmpty());
    const QString mimeapps = xdg.path() + "/XDG_CONFIG_HOME/mimeapps.list";
    EXPECT_FALSE(QFile::exists(mimeapps));

    prompter.yesNoAnswers = {true};
    ed2k->click();
    EXPECT_EQ(prompter.questions.last(), registration_text::Question(UrlScheme::Ed2k, std::nullopt));
    EXPECT_EQ(prompter.messages, QStringList{registration_text::Confirmation(UrlScheme::Ed2k)});
    // Two files take part: the desktop entry says which scheme the program handles and where its
    // file is, and mimeapps.list makes that entry the handler for the scheme.
    const QByteArray entry = readAll(xdg.path() + "/XDG_DATA_HOME/applications/torvane.desktop");
    EXPECT_TRUE(entry.contains("x-scheme-handler/ed2k")) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QCoreApplication::applicationFilePath().toUtf8())) << entry.toStdString();
    EXPECT_TRUE(readAll(mimeapps).contains("x-scheme-handler/ed2k=torvane.desktop"));

    // Asked again, the question names this program file as the current handler.
    prompter.yesNoAnswers = {false};
    // The path in the question is read back from what the previous click wrote. Answering "no"
    // leaves the registration in place.
    ed2k->click();
    EXPECT_EQ(prompter.questions.last(),
              registration_text::Question(UrlScheme::Ed2k, QCoreApplication::applicationFilePath()));

    // The box the program asks with, as a picture.
    std::unique_ptr<QMessageBox> box(QtPrompter::questionBox(nullptr, prompter.questions.last()));
    box->show();
    QApplication::processEvents();
    ASSERT_TRUE(box->grab().save(pictureDir() + "/registration_question.png"));

    for (int i = 0; i < 4; ++i) {
        // A null value means the variable was not set before, so it is removed again rather than
        // left as an empty one.
        if (saved[i].isNull()) qunsetenv(names[i]);
        else qputenv(names[i], saved[i]);
    }
}

using ConnectedLinkItems = test::ConnectedShell;

TEST_F(ConnectedLinkItems, CommandsMenuBoxesSendWhatWasTyped) {
    // One answer for each box, in the order the items are triggered: no value stands for a
    // cancelled box, an empty string for one confirmed without text.
    prompter.textAnswers = {QStringLiteral("just a word"), std::nullopt, QStringLiteral("http://example.org/server.met"),
                            QString()};
    window->action(QStringLiteral("ManualaddED2kUrl1"))->trigger();
    window->action(QStringLiteral("ManualaddED2kUrl1"))->trigger();  // cancelled
    window->action(QStringLiteral("Addservermetfromurl1"))->trigger();
    window->action(QStringLiteral("Addservermetfromurl1"))->trigger();  // empty
    EXPECT_EQ(prompter.questions,
              (QStringList{"Please insert ed2k url (file or server link) here:",
                           "Please insert ed2k url (file or server link) here:",
                           "Please insert url to server.met here.", "Please insert url to server.met here."}));
    ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
    const QList<fakecore::Packet> got = core.received();
    // Four boxes but two packets: neither the cancelled box nor the empty one sends anything.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].opcode, opcode::AddLink);
    // The text goes out as typed, with no check that it is a link.
    EXPECT_EQ(got[0].payload, test::WireString("just a word"));
    EXPECT_EQ(got[1].opcode, opcode::ConsoleCommand);
    // There is no packet of its own for a server list address; it travels as a console command
    // with the address at its end.
    EXPECT_EQ(got[1].payload, test::WireString("add_url server.met http://example.org/server.met"));
    // Counted once although the item was used twice: the cancelled box leaves no line in the
    // console.
    EXPECT_EQ(program->console().lines().count(QStringLiteral("Sending ed2k url to core: just a word")), 1);
}

TEST_F(ConnectedLinkItems, CopyLinkItemsFillTheClipboardAndTheConsole) {
    const QByteArray md4 = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    test::FileInfoBody shared;
    shared.num = 7;
    // The name contains the bar that separates the parts of a link. The links expected below carry
    // it unchanged, and of the two names they use the first.
    shared.names = {"a|b.avi", "other name.avi"};
    shared.md4 = md4;
    shared.size = 3000000000u;  // above 2^31: still a positive number in the link
    shared.state = 3;
    test::FileInfoBody second;
    second.num = 8;
    second.names = {"Caf\xc3\xa9.mp3"};
    second.md4 = QByteArray::fromHex("ffeeddccbbaa99887766554433221100");
    second.size = 4096;
    second.state = 3;
    // Running, showing its second name: its first is its hash.
    test::FileInfoBody running;
    // The hash in the link comes from the md4 bytes and is written in small letters; the capitals
    // in this first name play no part in it.
    running.num = 9;
    running.names = {"0123456789ABCDEF0123456789ABCDEF", "shown.iso"};
    running.md4 = md4;
    running.size = 12345;
    for (const test::FileInfoBody& b : {shared, second, running}) core.send(opcode::FileInfo, b.payload());
    ReportList& sharedList = program->lists().get(QStringLiteral("sharedfileslist"));
    ReportList& runningList = program->downloads().running();
    // State 3 puts the first two files in the shared list, while the third, with its state left at
    // the default, goes to the running one.
    ASSERT_TRUE(test::waitUntil([&] { return sharedList.count() == 2 && runningList.count() == 1; }));

    // Nothing selected: the clipboard keeps what it had.
    desktop.clipboard = QStringLiteral("before");
    QAction* plain = window->findChild<QAction*>(QStringLiteral("ed2k1"));
    QAction* anchor = window->findChild<QAction*>(QStringLiteral("ahrefed2ka1"));
    ASSERT_TRUE(plain && anchor);
    plain->trigger();
    EXPECT_EQ(desktop.clipboard, QStringLiteral("before"));

    for (int row = 0; row < sharedList.count(); ++row)
        sharedList.selectionModel()->select(sharedList.index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString first = QStringLiteral("ed2k://|file|a|b.avi|3000000000|0123456789abcdef0123456789abcdef|");
    const QString next = QStringLiteral("ed2k://|file|Caf\u00e9.mp3|4096|ffeeddccbbaa99887766554433221100|");
    // The console already has lines by now; their number lets the check below look at the new ones
    // alone.
    const qsizetype before = program->console().lines().size();
    plain->trigger();
    // Links are joined with a carriage return and line feed between them and none after the last,
    // whereas the console gets them as separate lines.
    EXPECT_EQ(desktop.clipboard, first + "\r\n" + next);
    EXPECT_EQ(program->console().lines().mid(before), (QStringList{first, next}));
    anchor->trigger();
    // The anchor form adds a slash after the link's last bar and shows the bare file name as its
    // text.
    EXPECT_TRUE(desktop.clipboard.startsWith(QStringLiteral(
        "<a href=\"ed2k://|file|a|b.avi|3000000000|0123456789abcdef0123456789abcdef|/\">a|b.avi</a>\r\n")))
        << desktop.clipboard.toStdString();

    // The running list copies the name it shows and looks the file up by size and hash.
    runningList.selectionModel()->select(runningList.index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    DownloadCommands& menus = program->downloads().menus();
    // The menu's code is called directly here, and the result is published to the same console and
    // clipboard that the menu items above fill.
    PublishCopiedLinks(menus.copyRunningLinks(CopyForm::Plain), program->console(), desktop);
    EXPECT_EQ(desktop.clipboard, QStringLiteral("ed2k://|file|shown.iso|12345|0123456789abcdef0123456789abcdef|"));
    const std::optional<QString> address = menus.webLookupAddress(LookupSiteOf(program->settings()));
    ASSERT_TRUE(address.has_value());
    // The lookup takes the hash in capitals, unlike the copied link. The program's settings are
    // untouched, so the default site is expected.
    EXPECT_EQ(*address, WebLookupAddress(DefaultLookupSite(), 12345, "0123456789ABCDEF0123456789ABCDEF"));
    // The search text is "ed2k:12345:" and the hash, with the colons percent-encoded as %3A.
    EXPECT_TRUE(address->contains("/search?p=ed2k%3A12345%3A0123456789ABCDEF0123456789ABCDEF&ma=1"));
}

}  // namespace
}  // namespace torvane
