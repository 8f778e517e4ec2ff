// The supervisor's texts and numbers as functions of what they read.

#include "foundation/locale_pin.h"
#include "supervisor/status_texts.h"

#include <gtest/gtest.h>

using namespace torvane;
using torvane::test::LocalePin;

namespace {

// The value is bytes divided by 1024, and trailing zeros are dropped, so 12800 bytes read "12.5"
// and not "12.50". For -1024 the value is -100 hundredths; adding a half gives -99.5, and the cut
// towards zero leaves -99. The pinned locale keeps the expected texts independent of the machine's
// settings.
TEST(KiloText, TwoDecimalsHalfHundredthUpShortestForm) {
    LocalePin pin(test::dotLocale());
    struct Case { qint64 bytes; const char* text; };
    const Case cases[] = {
        {0, "0"},
        {3 * 1024, "3"},
        {12 * 1024 + 512, "12.5"},
        {128, "0.13"},  // 0.125 exactly: the half hundredth goes up
        {127, "0.12"},
        {1000000, "976.56"},
        {-1024, "-0.99"},  // the half is added before the cut, also below zero
    };
    for (const Case& c : cases) EXPECT_EQ(KiloText(c.bytes), c.text) << c.bytes;
}

TEST(KiloText, UsesTheLocaleDecimalSeparator) {
    LocalePin pin(test::commaLocale());
    EXPECT_EQ(KiloText(12 * 1024 + 512), "12,5");
}

// The band is the rate in units of 1024 bytes, and the icon moves up one step for every ten bands:
// 2 to 10 give icon 3, 12 to 20 give icon 4. From 111 on the icon stays at 14, and a negative band
// lands there too.
TEST(SpeedBand, NearestIntegerHalfwayToEvenAndItsTrayIcon) {
    struct Case { qint64 dl; qint32 band; int icon; };
    const Case cases[] = {
        {0, 0, 2},
        {511, 0, 2},
        {512, 0, 2},                  // 0.5 goes to the even 0
        {1536, 2, 3},                 // 1.5 goes to 2
        {10 * 1024 + 512, 10, 3},     // 10.5 -> 10
        {11 * 1024 + 512, 12, 4},     // 11.5 -> 12
        {20 * 1024, 20, 4},
        {21 * 1024, 21, 5},
        {100 * 1024, 100, 12},
        {101 * 1024, 101, 13},
        {110 * 1024 + 512, 110, 13},  // 110.5 -> 110
        {111 * 1024, 111, 14},
        {-1024, -1, 14},
        {qint64(2) * 2147483647, 4194304, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeedBand(c.dl), c.band) << c.dl;
        EXPECT_EQ(TrayIconOfBand(c.band), c.icon) << c.band;
    }
}

TEST(StatusTexts, PanelsAndTrayTips) {
    LocalePin pin(test::dotLocale());
    // The spinner index picks the character after the two leading spaces: 1 gives a backslash, 3 a
    // slash.
    EXPECT_EQ(RateLine(SpinnerChar(1), 10 * 1024 + 512, 2048), "  \\ - DL:10.5 kb/s - UL: 2 kb/s");
    EXPECT_EQ(RateLine(SpinnerChar(3), 0, 128), "  / - DL:0 kb/s - UL: 0.13 kb/s");
    EXPECT_EQ(ServersPanel(1, 2), "Servers: (1/2)");
    EXPECT_EQ(SharedPanel(12, 3 * 1024 * 1024), "(12 files shared) - (3 MB uploaded)");
    // The second argument is the total, already summed by the caller, not the number still
    // downloading.
    EXPECT_EQ(DownloadedPanel(5, 8, 1536), "(5 of 8 files downloaded) - (1.5 KB downloaded)");
    EXPECT_EQ(ConnectedTrayTip(11 * 1024 + 512, 5, 8, 1, 2),
              "Torvane\nCurrent speed: 11.5 kb/s\nDownloaded: (5/8)\nServers: (1/2)");
    EXPECT_EQ(NotConnectedTrayTip(), "Torvane\nNot Connected");
    // Starting from a QString makes each following character append as text.
    const QString spinner = QString(SpinnerChar(0)) + SpinnerChar(1) + SpinnerChar(2) + SpinnerChar(3);
    EXPECT_EQ(spinner, "|\\-/");
}

// A missing table prints a bare 0, while an existing empty one prints its name and a size of 0
// bytes. Exactly 1024 received bytes are still written in bytes; 2048 become 2 KB.
TEST(DiagnosticLine, TablesThatExistAndTheReceivedBytes) {
    LocalePin pin(test::dotLocale());
    struct Case { std::optional<int> clients, results; qint64 received; const char* text; };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, "0 - 0 -- 0 bytes received from core"},
        {3, 2, 2048, "usersarray:3 - 1.56 KB - resultarray:2 - 82 bytes -- 2 KB received from core"},
        {0, std::nullopt, 1024, "usersarray:0 - 0 bytes - 0 -- 1024 bytes received from core"},
        {std::nullopt, 100, 5 * 1024 * 1024, "0 - resultarray:100 - 4.00 KB -- 5 MB received from core"},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagnosticLine(c.clients, c.results, c.received), c.text);
}

}  // namespace
