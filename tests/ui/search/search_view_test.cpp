// The Search view on a simulated core: the query panel sends StartSearch, the core's
// results fill one tab per search, tabs switch and close, results are downloaded.

#include "protocol/commands.h"
#include "search/searches.h"
#include "ui/window_on_core.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace torvane;
using namespace torvane::test;

namespace {

// Drives the real window against a simulated core, in both directions: typed keys and clicks
// become packets that are compared byte by byte, and scripted core packets become tabs, rows and a
// header that are read back from the widgets. The tests share the fixture's keyword box and tab
// bar, looked up once the window shows the Search view. Searches are numbered from 1 in the order
// they are sent, and the scripted results refer to those numbers, so a search has to be sent
// before a result is claimed for it. Packets from the core arrive asynchronously, hence the waits
// before rows are checked.
class SearchView : public WindowOnCore {
protected:
    void SetUp() override {
        WindowOnCore::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a half-built window.
        if (HasFatalFailure()) return;
        window->showView(View::Search);
        window->show();
        keywords = find<QLineEdit>("searchstring");
        tabs = find<QTabBar>("searchtab");
        // Fatal, so GoogleTest skips the test body and no test dereferences a null widget.
        ASSERT_TRUE(keywords && tabs);
    }
    // Types the keywords and presses Enter, as the user does.
    void search(const QString& text) {
        // The box keeps its text after a search and keyClicks adds to what is there: without
        // clearing, "one" and then "two" would search for "onetwo".
        keywords->clear();
        QTest::keyClicks(keywords, text);
        QTest::keyClick(keywords, Qt::Key_Return);
    }
    // Scripts one result. The number fills both places of %1, so result 10 also gets availability
    // 10. The arguments are put in one after another, so a name must not itself contain %3 or %4.
    // The size is unsigned, as one of the picture's files is above 2147483647.
    void resultInfo(qint32 num, const QString& name, quint32 size, const QString& media = QStringLiteral("Audio")) {
        send(opcode::ResultInfo, QStringLiteral("i32:%1 i32:1 strs:[\"%2\"] md4:00112233445566778899aabbccddeeff "
                                                "i32:%3 s:\"\" s:\"%4\" i16:1 tag:0:\"availability\":%1")
                                     .arg(num).arg(name).arg(size).arg(media));
    }
    // Ties a result to a search. Both numbers have the same type, so the compiler won't notice
    // them swapped: the search comes first.
    void claim(qint32 search, qint32 result) {
        send(opcode::SearchResult, QStringLiteral("i32:%1 i32:%2").arg(search).arg(result));
    }
    ReportList& results() { return program->lists().get("searchresult"); }
    // Captions of the rows in list order, so a comparison checks the order as well as the
    // contents.
    QStringList ids() {
        QStringList out;
        for (int r = 0; r < results().count(); ++r) out << results().caption(r);
        return out;
    }
    QString header() { return find<QLabel>("Panel11")->text(); }

    QLineEdit* keywords = nullptr;
    QTabBar* tabs = nullptr;
};

TEST_F(SearchView, TwoWordsAndEnterSendOneStartSearchWithBothWords) {
    search(QStringLiteral("linux iso"));
    const QList<fakecore::Packet> sent = received(opcode::StartSearch, 1);
    ASSERT_EQ(sent.size(), 1);
    // Both words travel in one keywords leaf; with a single leaf there is no And node around it.
    const QByteArray expected = WireWriter()
                                    .int32(1)                                            // first search
                                    .int8(4).string(QByteArray()).string("linux iso")  // keywords leaf
                                    .int32(2000).int32(1)
                                    .take();
    EXPECT_EQ(sent.first().payload.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(keywords->text(), QStringLiteral("linux iso"));  // Enter added no line break
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("linux iso"));
    EXPECT_TRUE(find<QWidget>("searchpan")->isVisible());
    EXPECT_EQ(header(), QStringLiteral("Results"));
    EXPECT_EQ(window->fullbarPanel(1)->text(), QStringLiteral("Searching for: linux iso"));
}

TEST_F(SearchView, OptionsGiveAnAndNodeAndTheSizeFieldsTakeDigitsOnly) {
    // Emitting the link's signal stands in for a click on the label.
    emit find<QLabel>("optionslbl")->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(find<QWidget>("moreoptions")->isVisible());
    EXPECT_TRUE(find<QLabel>("optionslbl")->text().contains(QStringLiteral("Options &lt;&lt;")));
    find<QComboBox>("searchmedia")->setCurrentIndex(1);  // "Audio"
    auto* min = find<QLineEdit>("searchminsize");
    QTest::keyClicks(min, QStringLiteral("3x-"));
    EXPECT_EQ(min->text(), QStringLiteral("3"));  // the other keys were swallowed
    QTest::keyClicks(keywords, QStringLiteral("song"));
    find<QToolButton>("SpeedButton1")->click();
    const QList<fakecore::Packet> sent = received(opcode::StartSearch, 1);
    // The And node gives its number of children, 3, and then the leaves: keywords, media, size.
    // That order is fixed by the query, not by the user, who filled in the keywords last here. The
    // size goes out as text in bytes: 3 becomes 3 * 1048576 = 3145728.
    const QByteArray expected = WireWriter()
                                    .int32(1)
                                    .int8(0).int16(3)
                                    .int8(4).string(QByteArray()).string("song")
                                    .int8(8).string(QByteArray()).string("Audio")
                                    .int8(5).string(QByteArray()).string("3145728")
                                    .int32(2000).int32(1)
                                    .take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().payload.toHex(' '), expected.toHex(' '));
}

TEST_F(SearchView, AChosenMediaEntryOrATypedTextGivesTheMediaLeaf) {
    emit find<QLabel>("optionslbl")->linkActivated(QStringLiteral("#"));
    auto* media = find<QComboBox>("searchmedia");
    struct Case { int entry; const char* typed; const char* leaf; };  // leaf nullptr: the keywords alone
    // Entry 0 left alone adds no leaf, yet the typed word "All" is sent like any other text. In
    // the last case the typed "ogg" wins over the chosen entry 1.
    const Case cases[] = {{0, nullptr, nullptr}, {2, nullptr, "Video"}, {0, "All", "All"}, {1, "ogg", "ogg"}};
    int n = 0;
    for (const Case& c : cases) {
        // Chosen before typing, because choosing an entry rewrites the edit text.
        media->setCurrentIndex(c.entry);
        if (c.typed) {
            media->lineEdit()->clear();
            QTest::keyClicks(media->lineEdit(), QString::fromLatin1(c.typed));
        }
        search(QStringLiteral("k"));
        // The received packets add up over the loop, so round n waits for n of them and the newest
        // is the last.
        const QList<fakecore::Packet> sent = received(opcode::StartSearch, ++n);
        ASSERT_EQ(sent.size(), n);
        const QByteArray keywords = WireWriter().int8(4).string(QByteArray()).string("k").take();
        const QByteArray query = c.leaf ? WireWriter().int8(0).int16(2).raw(keywords)
                                              .int8(8).string(QByteArray()).string(c.leaf).take()
                                        : keywords;
        // Skips the four bytes of the search number, which grows with each round.
        EXPECT_EQ(sent.last().payload.mid(4).toHex(' '),
                  (query + WireWriter().int32(2000).int32(1).take()).toHex(' '))
            << "entry " << c.entry << " typed " << (c.typed ? c.typed : "-");
    }
}

TEST_F(SearchView, ASizeThatIsNoNumberIsReportedByNameAndOpensNoTab) {
    emit find<QLabel>("optionslbl")->linkActivated(QStringLiteral("#"));
    // Digits alone, but twenty of them: more than 64 bits can hold, so the conversion fails.
    find<QLineEdit>("searchmaxsize")->setText(QStringLiteral("99999999999999999999"));  // pasted
    search(QStringLiteral("big"));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages.first().contains(QStringLiteral("Maximum filesize"))) << prompter.messages.first().toStdString();
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_FALSE(find<QWidget>("searchpan")->isVisible());

    // The refused search took no number and sent nothing.
    find<QLineEdit>("searchmaxsize")->clear();
    search(QStringLiteral("big"));
    const QList<fakecore::Packet> sent = received(opcode::StartSearch, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().payload.left(4), int32Bytes(1));
}

TEST_F(SearchView, ResultsOfTwoSearchesTabsSwitchCloseAndDownload) {
    for (const char* k : {"one", "two", "three"}) search(QString::fromLatin1(k));
    ASSERT_EQ(received(opcode::StartSearch, 3).size(), 3);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 0);  // only the first search selected itself

    resultInfo(10, "alpha.mp3", 1000);
    resultInfo(11, "beta.mp3", 2048);
    resultInfo(12, "gamma.mp3", 3000000);
    claim(1, 10);
    claim(2, 11);
    claim(2, 12);
    claim(1, 11);  // search 2 has it already
    ASSERT_TRUE(waitUntil([&] { return header() == QStringLiteral("Results (1 files found)") &&
                                       program->searches().results().resultsOf(2).size() == 2; }));
    EXPECT_EQ(ids(), QStringList{"10"});
    EXPECT_EQ(results().rowTexts(0), (QStringList{"10", "", "alpha.mp3", "1000 bytes", "10", "Audio"}));

    // Tab positions count from 0 and searches from 1, so position 1 is search 2 as long as no tab
    // has been closed.
    tabs->setCurrentIndex(1);  // the user clicks the second tab
    EXPECT_EQ(program->searches().selected(), 2);
    EXPECT_EQ(ids(), (QStringList{"11", "12"}));
    EXPECT_EQ(header(), QStringLiteral("Results (2 files found)"));

    // Closing the middle tab of three selects the last one.
    find<QToolButton>("SpeedButton3")->click();
    const QList<fakecore::Packet> closed = received(opcode::CloseSearch, 1);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().payload, int32Bytes(2));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("one"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("three"));
    // The position is still 1 but now stands for search 3, so the list and the header have to be
    // refilled although the index looks unchanged.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(header(), QStringLiteral("Results (0 files found)"));

    // Back to the first search: double-click downloads the first selected row.
    tabs->setCurrentIndex(0);
    // Still one row: the later claim on result 11 did not take it from search 2.
    ASSERT_EQ(ids(), QStringList{"10"});
    auto* view = find<QTreeView>("searchresult");
    ASSERT_TRUE(view);
    // The bare signal below selects nothing, as a real mouse press would, and the download goes by
    // the selection.
    results().selectRow(0);
    emit view->doubleClicked(results().index(0, 0));
    const QList<fakecore::Packet> downloads = received(opcode::DownloadResult, 1);
    ASSERT_EQ(downloads.size(), 1);
    // The last four bytes are result number 10, low byte first.
    EXPECT_EQ(downloads.first().payload.toHex(' '), QByteArray("00 00 0a 00 00 00"));
    EXPECT_EQ(program->console().lines().last(), QStringLiteral("Downloading: alpha.mp3"));

    // "Download" in the popup: every selected row, with the status line.
    find<QMenu>("PopupMenu7")->aboutToShow();
    QAction* download = find<QAction>("Download1");
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(find<QAction>("webLookup")->isEnabled());  // exactly one row selected
    download->trigger();
    ASSERT_EQ(received(opcode::DownloadResult, 2).size(), 2);
    EXPECT_EQ(window->fullbarPanel(1)->text(), QStringLiteral("Downloading: alpha.mp3"));

    // Closing the two that are left: the last one hides the results panel.
    find<QToolButton>("SpeedButton3")->click();
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("three"));
    find<QToolButton>("SpeedButton3")->click();
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_FALSE(find<QWidget>("searchpan")->isVisible());
    // Counts the close of search 2 from above as well.
    EXPECT_EQ(received(opcode::CloseSearch, 3).size(), 3);
}

TEST_F(SearchView, TheEndOfTheConnectionTakesEverySearchAndTheNextOneNumbersFromOne) {
    search(QStringLiteral("one"));
    search(QStringLiteral("two"));
    resultInfo(10, "alpha.mp3", 1000);
    claim(1, 10);
    ASSERT_TRUE(waitUntil([&] { return results().count() == 1; }));
    program->connection().disconnectFromCore();
    // Checked without waiting: tabs, panel and results must be gone by the time the disconnect
    // call returns.
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_FALSE(find<QWidget>("searchpan")->isVisible());
    EXPECT_EQ(results().count(), 0);
    EXPECT_EQ(program->searches().results().count(), 0);

    // Otherwise the two earlier searches would still be counted and the single StartSearch
    // expected below would be three.
    core.clearReceived();
    program->connection().connectToCore();
    ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
    search(QStringLiteral("three"));
    const QList<fakecore::Packet> sent = received(opcode::StartSearch, 1);
    ASSERT_EQ(sent.size(), 1);
    // Number 1 again, where a counter that outlived the connection would give 3.
    EXPECT_EQ(sent.first().payload.left(4), int32Bytes(1));
}

// Saves a picture and compares it with nothing: the test fails only if the rows don't arrive or
// the image can't be made or written.
TEST_F(SearchView, PictureWithResults) {
    search(QStringLiteral("open movies"));
    search(QStringLiteral("debian"));
    const QList<QPair<QString, quint32>> files = {
        {"Big Buck Bunny 1080p.mkv", 928670754u}, {"Sintel.2010.720p.mkv", 652560867u},
        {"Tears of Steel 4k.mov", 3224834048u},   {"Elephants Dream.avi", 445820928u},
        {"Caf\u00e9 del Mar - Mix.mp3", 7340032u}};
    // Names network 1, the one resultInfo puts in each result, ahead of the results themselves.
    send(opcode::NetworkInfo, QStringLiteral("i32:1 s:\"Donkey\""));
    for (int i = 0; i < files.size(); ++i) {
        resultInfo(100 + i, files[i].first, files[i].second, i == 4 ? QStringLiteral("Audio") : QStringLiteral("Video"));
        // All go to search 1, which selected itself as the first, so the row count below can reach
        // the number of files.
        claim(1, 100 + i);
    }
    ASSERT_TRUE(waitUntil([&] { return results().count() == int(files.size()); }));
    window->showView(View::Search);
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(shotPath(QStringLiteral("search_view.png"))));
}

}  // namespace
