// The result list follows the selected search: rows for the claims of the selected
// search only, a refill on switching, new texts when the size unit changes.

#include "foundation/report_list/report_list.h"
#include "protocol/commands.h"
#include "search/result_list.h"
#include "search/searches.h"
#include "servers/network_table.h"
#include "settings/settings.h"
#include "support/recording_sender.h"
#include "search/message_body.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

using test::body;

// Members are built in the order they stand here, and each takes references to earlier ones.
// Moving list above searches, networks or settings would hand it objects not yet built.
struct ListRig {
    test::FrameRecorder sender;
    Commands commands{sender};
    Settings settings;
    NetworkTable networks;
    Searches searches{commands};
    ResultList list{searches, networks, settings};
    ReportList& rows = list.searchresult();

    // The searches are started on a connected object and get the numbers 1 and 2, which the test
    // uses directly. The first one stays selected.
    ListRig() {
        searches.connected();
        networks.add({2, "Donkey"});
        for (const char* k : {"first", "second"}) {
            SearchInput in;
            in.keywords = QString::fromLatin1(k);
            searches.start(in);
        }
    }
    // Sends the record first and then the claim, since a claim refers to a known result by number.
    // The first arg() fills both places of %1, so result 3 is named f3.
    void result(qint32 num, quint32 size, qint32 search) {
        searches.onResultInfo(body(opcode::ResultInfo, QStringLiteral("i32:%1 i32:2 strs:[\"f%1\"] "
                                                                      "md4:000102030405060708090a0b0c0d0e0f "
                                                                      "i32:%2 s:\"\" s:\"Video\" i16:0")
                                                           .arg(num).arg(size)));
        searches.onSearchResult(body(opcode::SearchResult, QStringLiteral("i32:%1 i32:%2").arg(search).arg(num)));
    }
    QStringList column(int c) {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r) out << rows.text(r, c);
        return out;
    }
};

TEST(ResultList, ShowsTheSelectedSearchAndFollowsTheSizeUnit) {
    ListRig rig;
    rig.result(1, 2048, 1);
    rig.result(2, 5, 2);
    rig.result(3, 3145728, 1);
    // Result 2 arrived between the others but belongs to search 2, so it must leave no row here.
    EXPECT_EQ(rig.column(0), (QStringList{"1", "3"}));
    EXPECT_EQ(rig.rows.rowTexts(0), (QStringList{"1", "Donkey", "f1", "2 KB", "0", "Video"}));
    EXPECT_EQ(rig.column(3), (QStringList{"2 KB", "3 MB"}));

    rig.settings.set(S::sizeinbyte, true);
    // No result is sent again: the setting alone has to renew the texts of the rows already shown.
    EXPECT_EQ(rig.column(3), (QStringList{"2048 bytes", "3145728 bytes"}));

    rig.searches.select(2);
    EXPECT_EQ(rig.column(0), QStringList{"2"});
    rig.searches.closeSelected();  // the only other search is selected and shown
    EXPECT_EQ(rig.column(0), (QStringList{"1", "3"}));
    rig.searches.disconnected();
    EXPECT_EQ(rig.rows.count(), 0);
}

}  // namespace
