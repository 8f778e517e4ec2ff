#pragma once
// One server the core knows, as the ServerInfo and ServerState messages describe it, and
// its fixed-size image in the server scratch file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace torvane {

struct server_info {
    qint32 num = 0;
    qint32 network = 0;
    QByteArray address;      // host name, or dotted IPv4 text
    qint32 port = 0;
    qint32 score = 0;
    qint32 users = 0;
    qint32 files = 0;
    QByteArray state;        // one decimal digit, or empty when the message carried none
    QByteArray name;
    QByteArray description;  // the core's description + " - Score: " + score
    QByteArray country;      // empty, "REQUEST" while a lookup runs, or its answer

    // Connecting or connected: the servers the list shows by default.
    bool isActive() const { return inState('1') || inState('4'); }
    // The state is this one digit; every server record of a login asks it several times.
    bool inState(char digit) const { return state.size() == 1 && state[0] == digit; }
};

// Size of one image in the scratch file.
constexpr int ServerImageSize = 819;

// The image of a record: integers little-endian, strings as a length byte and a fixed
// room (cut to the room), the four bytes of the tag reference zero.
QByteArray ServerImage(const server_info& server);
// The same into ServerImageSize zeroed bytes.
void PutServerImage(const server_info& server, char* image);
// The record of an image; a short image reads as zeros past its end.
server_info ServerFromImage(QByteArrayView image);

// "Disconnected" ... "Blacklisted" for the digits 0 to 8; empty for anything else.
QString ServerStateText(const QByteArray& state);

// A ServerInfo record read without copying: a login brings tens of thousands. Its texts
// borrow the packet's bytes (QByteArray::fromRawData), and the two it makes (the dotted
// address, the description with its score) are made in `room`, so reading allocates
// nothing. Valid while the packet is: whatever keeps a text longer copies it.
struct server_borrowed {
    server_borrowed() = default;
    server_borrowed(const server_borrowed&) = delete;  // the texts point into `room`
    server_borrowed& operator=(const server_borrowed&) = delete;
    server_info info;
    char room[15 + 255];
};

// Message bodies (opcode included) -> record; none when the body ends before the last
// field the message must have. Fields after the description are ignored.
bool ReadServerInfo(QByteArrayView body, server_borrowed& into);
// The same record with texts of its own.
std::optional<server_info> DecodeServerInfo(QByteArrayView body);
std::optional<server_info> DecodeServerState(QByteArrayView body);

// description + " - Score: " + score, cut as CutToRoom cuts it to `room` bytes, into `out`
// (room bytes); returns its length.
int PutScoredDescription(QByteArrayView description, qint32 score, int room, char* out);

// The first character of a number's decimal text (10 gives "1"), or "-" for a negative
// number.
QByteArray StateDigit(int value);

// At most `room` bytes of `text`; valid UTF-8 is cut between characters.
QByteArray CutToRoom(const QByteArray& text, int room);
int CutLength(QByteArrayView text, int room);  // how many bytes CutToRoom keeps

}  // namespace torvane
