#pragma once
// What each subsystem does when a connection comes up or goes down. The steps run in
// the fixed order below whatever order the subsystems registered them in.

#include <functional>
#include <map>
#include <vector>

namespace torvane {

enum class ConnectStep {
    ReceiveState = 1,      // empty receive buffer, byte count 0, first packet expected
    LookupThread = 2,      // start the country look-up thread
    RateHistory = 3,       // reset the rate graph samples
    ServerScratch = 4,     // create an empty serverlist.tmp
    Tables = 5,            // create the empty client, chat, file, shared and result tables
    SearchCounter = 6,     // search numbers start at 0 again
    Times = 7,             // reconnect-all and server clean-up times
    SendSettingsButton = 8,
};

enum class DisconnectStep {
    LookupThread = 1,       // stop and join the look-up thread
    ReceiveState = 2,       // empty receive buffer, byte count 0, first packet expected
    SendSettingsButton = 3,
    FriendsAndChat = 4,     // friends list, friend's file list, chat tabs
    NetworksAndServers = 5, // empty the network and server tables
    TransferCounters = 6,
    ListRows = 7,           // clear the rows of every list
    ClientNameAndIp = 8,
    NetworkBoxes = 9,
    ServerScratchClose = 10,
    Tables = 11,            // free the five tables
    ServerScratchDelete = 12,
    SearchTabs = 13,
};

class LinkHooks {
public:
    using Hook = std::function<void()>;
    void onConnected(ConnectStep step, Hook hook) { m_connected[int(step)].push_back(std::move(hook)); }
    void onDisconnected(DisconnectStep step, Hook hook) { m_disconnected[int(step)].push_back(std::move(hook)); }

    void runConnected() const { run(m_connected); }
    void runDisconnected() const { run(m_disconnected); }

private:
    static void run(const std::map<int, std::vector<Hook>>& steps) {
        for (const auto& [step, hooks] : steps)
            for (const auto& hook : hooks) hook();
    }
    std::map<int, std::vector<Hook>> m_connected;
    std::map<int, std::vector<Hook>> m_disconnected;
};

}  // namespace torvane
