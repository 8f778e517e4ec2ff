#pragma once
// The "Supported Networks:" check boxes, in the order the "Basic core" page shows them
// (down the first column, then the second). Each box is a setting: its tick comes from a
// core option and goes back with "Send settings to core."; the box is usable once the
// core reports its network.

#include "settings/settings.h"

namespace torvane {

struct NetworkBox {
    SettingKey<bool> setting;
    const char* caption;  // the box's text
    const char* option;   // the core option that ticks it
    const char* sentAs;   // the option "Send settings to core." sets from it
    const char* network;  // the network name, as the core reports it, that makes it usable
    int sendPosition;     // its place among the boxes "Send settings to core." sends
};

inline constexpr NetworkBox NetworkBoxes[] = {
    {S::edonkey, "EDonkey", "enable_donkey", "enable_donkey", "Donkey", 0},
    {S::eovernet, "Overnet", "enable_overnet", "enable_overnet", "Donkey", 8},
    {S::overnet_keywords, "Overnet (when searching)", "overnet_search_keyword", "overnet_search_keyword", "Donkey", 7},
    {S::eopennap, "OpenNap", "enable_opennap", "enable_opennap", "Open Napster", 1},
    {S::esoulseek, "SoulSeek", "enable_soulseek", "enable_soulseek", "Soulseek", 2},
    {S::egnutella, "Gnutella (Limewire)", "enable_gnutella", "enable_limewire", "Gnutella", 3},
    {S::edc, "Direct Connect", "enable_directconnect", "enable_directconnect", "Direct Connect", 4},
    {S::ebittorrent, "BitTorrent", "enable_bittorrent", "enable_bittorrent", "BitTorrent", 5},
    {S::efasttrack, "Fasttrack", "enable_fasttrack", "enable_fasttrack", "Fasttrack", 6},
};

}  // namespace torvane
