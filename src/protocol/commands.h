/*
 * Gives the opcodes of both directions their names and each outgoing message a typed method. A
 * method builds its payload and passes it through SendToCore to the CoreSender given at
 * construction. The two directions are numbered separately, so a value means something only
 * together with its direction: 4 is ExtendSearch going out and ResultInfo coming in.
 */
#pragma once
// Every message the program sends to the core, each with its exact payload. Triggers
// elsewhere call these by name; no other opcode is ever sent.

#include "protocol/core_sender.h"

#include <QByteArray>

namespace torvane {

namespace opcode {
// The values go out as they stand, so each is written out and a new entry must not shift the
// others. Both enums are unscoped in one namespace, so a name can appear in only one of them.
enum Outgoing : quint16 {
    ProtocolVersion = 0,
    ConnectMoreServers = 1,
    RemoveOldServers = 2,
    KillCore = 3,
    ExtendSearch = 4,
    Password = 5,
    DownloadResult = 7,
    AddLink = 8,
    RemoveServer = 9,
    CancelDownload = 11,
    SaveFile = 13,
    AddToFriends = 14,
    RemoveFriend = 16,
    RemoveAllFriends = 17,
    FindFriend = 18,
    ReconnectAll = 20,
    ConnectServer = 21,
    DisconnectServer = 22,
    PauseResumeDownload = 23,
    VerifyAllChunks = 24,
    CloseSearch = 27,
    SetOption = 28,
    ConsoleCommand = 29,
    BrowseFriend = 33,
    RefreshFileInfo = 37,
    StartSearch = 42,
    SendChatMessage = 43,
    RefreshUploads = 49,
};
// These convert to quint16 just as the outgoing ones do, so the compiler would not object to one
// passed to SendToCore.
enum Incoming : quint16 {
    CoreProtocol = 0,
    OptionsInfo = 1,
    Unnamed3 = 3,
    ResultInfo = 4,
    SearchResult = 5,
    FileAvailability = 9,
    FileAddSource = 10,
    ServerState = 13,
    ClientInfo = 15,
    ClientState = 16,
    ClientFile = 18,
    ConsoleText = 19,
    NetworkInfo = 20,
    ServerInfo = 26,
    MessageFromClient = 27,
    SharedFileUpload = 34,
    SharedFileUnshared = 35,
    FileInfo = 43,
    FileDownloaded = 46,
    BadPassword = 47,
    SharedFileInfo = 48,
    ClientStats = 49,
};
}  // namespace opcode

// Holds nothing but a reference to the sender, which must therefore outlive it.
class Commands {
public:
    explicit Commands(CoreSender& sender) : m_sender(sender) {}

    // Lets a caller ask isConnected() first: the commands return nothing, so a dropped one looks
    // the same as a sent one.
    CoreSender& sender() { return m_sender; }
    // The empty default serves messages that are an opcode alone.
    void SendToCore(quint16 op, QByteArrayView payload = {}) { m_sender.sendToCore(op, payload); }
    void SetCoreOption(const QByteArray& name, const QByteArray& value);

    void ProtocolVersion(qint32 version);
    void ConnectMoreServers();
    void RemoveOldServers();
    void KillCore();
    void ExtendSearch();
    void Password(const QByteArray& password);
    // Result, server, file, client and search numbers are all plain qint32, so one passed in place
    // of another still compiles.
    void DownloadResult(qint32 result);
    void AddLink(const QByteArray& link);
    void RemoveServer(qint32 server);
    void CancelDownload(qint32 file);
    void SaveFile(qint32 file, const QByteArray& name);
    void AddToFriends(qint32 client);
    void RemoveFriend(qint32 client);
    void RemoveAllFriends();
    void FindFriend(const QByteArray& user);
    void ReconnectAll(qint32 file);
    void ConnectServer(qint32 server);
    void DisconnectServer(qint32 server);
    void PauseResumeDownload(qint32 file, bool resume);
    void VerifyAllChunks(qint32 file);
    void CloseSearch(qint32 search);
    void ConsoleCommand(const QByteArray& line);
    void BrowseFriend(qint32 client);
    void RefreshFileInfo(qint32 file);
    // The query tree is laid out by the search subsystem.
    void StartSearch(qint32 search, const QByteArray& queryTree);
    void SendChatMessage(qint32 client, const QByteArray& text);
    void RefreshUploads();

private:
    void sendNumber(quint16 op, qint32 number);
    void sendString(quint16 op, const QByteArray& text);
    CoreSender& m_sender;
};

}  // namespace torvane
