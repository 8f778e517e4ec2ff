/*
 * Turns each command into an opcode and payload bytes and hands them straight to the sender;
 * nothing is kept between calls. Commands that carry one number or one string share sendNumber and
 * sendString, while those with several fields chain them on a WireWriter. The order and width of
 * the fields in a chain are the message's layout, so they cannot be changed on this side alone.
 */
#include "protocol/commands.h"

#include "foundation/wire/wire_codec.h"

namespace torvane {

// The payload is a temporary that lives until SendToCore returns. The sender gets only a view of
// it and must copy what it wants to keep.
void Commands::sendNumber(quint16 op, qint32 number) { SendToCore(op, WireWriter().int32(number).bytes()); }
// The text is already bytes here, so choosing its encoding is up to the caller.
void Commands::sendString(quint16 op, const QByteArray& text) { SendToCore(op, WireWriter().string(text).bytes()); }

// Both fields are strings, so swapping them would still compile: the name goes first.
void Commands::SetCoreOption(const QByteArray& name, const QByteArray& value) {
    SendToCore(opcode::SetOption, WireWriter().string(name).string(value).bytes());
}

// The opcode needs its namespace: inside the class the plain name finds the method.
void Commands::ProtocolVersion(qint32 version) { sendNumber(opcode::ProtocolVersion, version); }
void Commands::ConnectMoreServers() { SendToCore(opcode::ConnectMoreServers); }
void Commands::RemoveOldServers() { SendToCore(opcode::RemoveOldServers); }
void Commands::KillCore() { SendToCore(opcode::KillCore); }
void Commands::ExtendSearch() { SendToCore(opcode::ExtendSearch); }
void Commands::Password(const QByteArray& password) { sendString(opcode::Password, password); }

// The 16-bit zero is the count of names. As none follow, the 32-bit result number comes right
// after it.
void Commands::DownloadResult(qint32 result) {
    // The list of names is always empty: the core picks the result's own name.
    SendToCore(opcode::DownloadResult, WireWriter().int16(0).int32(result).bytes());
}

void Commands::AddLink(const QByteArray& link) { sendString(opcode::AddLink, link); }
void Commands::RemoveServer(qint32 server) { sendNumber(opcode::RemoveServer, server); }
void Commands::CancelDownload(qint32 file) { sendNumber(opcode::CancelDownload, file); }

void Commands::SaveFile(qint32 file, const QByteArray& name) {
    SendToCore(opcode::SaveFile, WireWriter().int32(file).string(name).bytes());
}

void Commands::AddToFriends(qint32 client) { sendNumber(opcode::AddToFriends, client); }
void Commands::RemoveFriend(qint32 client) { sendNumber(opcode::RemoveFriend, client); }
void Commands::RemoveAllFriends() { SendToCore(opcode::RemoveAllFriends); }
void Commands::FindFriend(const QByteArray& user) { sendString(opcode::FindFriend, user); }
void Commands::ReconnectAll(qint32 file) { sendNumber(opcode::ReconnectAll, file); }
void Commands::ConnectServer(qint32 server) { sendNumber(opcode::ConnectServer, server); }
void Commands::DisconnectServer(qint32 server) { sendNumber(opcode::DisconnectServer, server); }

// The flag is a 16-bit field: resuming file 12 sends 12 then 1, pausing it sends 12 then 0.
void Commands::PauseResumeDownload(qint32 file, bool resume) {
    SendToCore(opcode::PauseResumeDownload, WireWriter().int32(file).int16(resume ? 1 : 0).bytes());
}

void Commands::VerifyAllChunks(qint32 file) { sendNumber(opcode::VerifyAllChunks, file); }
void Commands::CloseSearch(qint32 search) { sendNumber(opcode::CloseSearch, search); }
void Commands::ConsoleCommand(const QByteArray& line) { sendString(opcode::ConsoleCommand, line); }
void Commands::BrowseFriend(qint32 client) { sendNumber(opcode::BrowseFriend, client); }
void Commands::RefreshFileInfo(qint32 file) { sendNumber(opcode::RefreshFileInfo, file); }

// The tree must arrive complete and already encoded, since it is put in as it is and the two fixed
// numbers follow it directly.
void Commands::StartSearch(qint32 search, const QByteArray& queryTree) {
    SendToCore(opcode::StartSearch, WireWriter().int32(search).raw(queryTree).int32(2000).int32(1).bytes());
}

void Commands::SendChatMessage(qint32 client, const QByteArray& text) {
    SendToCore(opcode::SendChatMessage, WireWriter().int32(client).string(text).bytes());
}

void Commands::RefreshUploads() { SendToCore(opcode::RefreshUploads); }

}  // namespace torvane
