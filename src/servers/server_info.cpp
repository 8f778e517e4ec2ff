/*
 * Converts server records between message bodies, a fixed-layout little-endian image and
 * server_info. ReadServerInfo avoids copying by letting texts point into the body and into the
 * record's own room; DecodeServerInfo then copies them so that they outlive both. The image is
 * written and read through one set of offsets, and texts too long for their field are cut at a
 * character boundary when they are valid UTF-8.
 */
#include "servers/server_info.h"

#include "foundation/text/number_text.h"
#include "foundation/wire/wire_codec.h"

#include <QStringDecoder>
#include <QtEndian>

#include <charconv>
#include <cstring>
#include <iterator>

namespace torvane {

namespace {

// Field offsets of the image.
constexpr int AddressAt = 8, PortAt = 264, ScoreAt = 268, TagsAt = 272, UsersAt = 276, FilesAt = 280,
              StateAt = 284, NameAt = 286, DescriptionAt = 542, CountryAt = 798;
// A text field takes one length byte plus its room: the address at 8 ends at 8 + 1 + 255 = 264,
// where the port begins. A room above 255 would not fit the length byte.
constexpr int WideRoom = 255, StateRoom = 1, CountryRoom = 20;

void putInt(char* image, int at, qint32 value) { qToLittleEndian<qint32>(value, image + at); }

// Bytes of the field after the text are left as they were, so they are zero only if the buffer was
// zeroed, as ServerImage does.
void putShortString(char* image, int at, int room, const QByteArray& text) {
    const int length = CutLength(text, room);
    image[at] = char(length);
    std::memcpy(image + at + 1, text.constData(), size_t(length));
}

// A field starting past the end of a short image reads as 0; one cut short is decoded from the
// bytes that are left.
qint32 getInt(QByteArrayView image, int at) { return at >= image.size() ? 0 : qint32(DecodeInt(image.sliced(at, std::min<qsizetype>(4, image.size() - at)))); }

QByteArray getShortString(QByteArrayView image, int at, int room) {
    if (at >= image.size()) return {};
    // Limited by the field's room here and by the rest of the image below: a length byte of 200 in
    // the country field yields at most 20 bytes.
    const int length = std::min<int>(quint8(image[at]), room);
    const qsizetype from = std::min<qsizetype>(at + 1, image.size());
    return image.sliced(from, std::min<qsizetype>(length, image.size() - from)).toByteArray();
}

bool isValidUtf8(QByteArrayView text) {
    // Stateless makes a character cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when its result is taken: discarded, it would find no error.
    const QString decoded = decoder.decode(text);
    return !decoder.hasError();
}

}  // namespace

int CutLength(QByteArrayView text, int room) {
    if (text.size() <= room) return int(text.size());
    // text[end] is the first byte dropped. With room 4 and the bytes 61 62 63 C3 A9, A9 is a
    // continuation byte, so end moves back to 3 and the whole character goes.
    int end = room;
    // Cutting inside a multi-byte character would turn the whole name into Latin-1 on
    // screen; step back to the start of that character.
    if (isValidUtf8(text))
        while (end > 0 && (quint8(text[end]) & 0xc0) == 0x80) --end;
    return end;
}

QByteArray CutToRoom(const QByteArray& text, int room) {
    const int length = CutLength(text, room);
    // A text that fits shares its data with the argument, so a borrowed text stays borrowed.
    return length == text.size() ? text : text.left(length);
}

QByteArray StateDigit(int value) {
    // Every server record carries one: a text in static storage costs no allocation.
    static constexpr char texts[][2] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "-"};
    // Negative values take entry 10, the minus sign.
    return QByteArray::fromRawData(texts[value < 0 ? 10 : LeadingDigit(quint32(value)) - '0'], 1);
}

QByteArray ServerImage(const server_info& s) {
    QByteArray bytes(ServerImageSize, '\0');
    PutServerImage(s, bytes.data());
    return bytes;
}

// The buffer must have at least 798 + 1 + 20 = 819 writable bytes; nothing here checks it.
void PutServerImage(const server_info& s, char* image) {
    putInt(image, 0, s.num);
    putInt(image, 4, s.network);
    putShortString(image, AddressAt, WideRoom, s.address);
    putInt(image, PortAt, s.port);
    putInt(image, ScoreAt, s.score);
    // Tags are not kept when a message is read, so the field is zero and ServerFromImage skips it.
    putInt(image, TagsAt, 0);
    putInt(image, UsersAt, s.users);
    putInt(image, FilesAt, s.files);
    putShortString(image, StateAt, StateRoom, s.state);
    putShortString(image, NameAt, WideRoom, s.name);
    putShortString(image, DescriptionAt, WideRoom, s.description);
    putShortString(image, CountryAt, CountryRoom, s.country);
}

server_info ServerFromImage(QByteArrayView image) {
    server_info s;
    s.num = getInt(image, 0);
    s.network = getInt(image, 4);
    s.address = getShortString(image, AddressAt, WideRoom);
    s.port = getInt(image, PortAt);
    s.score = getInt(image, ScoreAt);
    s.users = getInt(image, UsersAt);
    s.files = getInt(image, FilesAt);
    s.state = getShortString(image, StateAt, StateRoom);
    s.name = getShortString(image, NameAt, WideRoom);
    s.description = getShortString(image, DescriptionAt, WideRoom);
    s.country = getShortString(image, CountryAt, CountryRoom);
    return s;
}

QString ServerStateText(const QByteArray& state) {
    static const char* const texts[] = {"Disconnected", "Connecting", "Init",         "Busy",       "Connected",
                                        "Queued",       "New Host",   "Removed Host", "Blacklisted"};
    // StateDigit can also give "9" and "-", which have no text here and yield an empty string.
    if (state.size() != 1 || state[0] < '0' || state[0] > '8') return {};
    return QString::fromLatin1(texts[state[0] - '0']);
}

int PutScoredDescription(QByteArrayView description, qint32 score, int room, char* out) {
    char scoreText[24] = " - Score: ";
    // The prefix is 10 characters and the longest 32-bit number 11, so 24 bytes are enough.
    const char* scoreEnd = std::to_chars(scoreText + 10, std::end(scoreText), score).ptr;
    const qsizetype scoreLength = scoreEnd - scoreText;
    const qsizetype whole = description.size() + scoreLength;
    // With a description of 250 bytes, score 7 and room 255, the whole is 261 and the cut leaves
    // 250 bytes of description and 5 of the score's text.
    qsizetype length = std::min<qsizetype>(whole, room);
    // The score's text is ASCII: the whole is valid UTF-8 when the description is, and a
    // cut inside the score's text splits no character.
    if (length < description.size() && isValidUtf8(description))
        while (length > 0 && (quint8(description[length]) & 0xc0) == 0x80) --length;
    const qsizetype fromDescription = std::min(length, description.size());
    // An empty view may have a null data pointer, which memcpy must not be given.
    if (fromDescription > 0) std::memcpy(out, description.data(), size_t(fromDescription));
    std::memcpy(out + fromDescription, scoreText, size_t(length - fromDescription));
    return int(length);
}

// The texts are valid only while the body and `into` both live; a copy of `into` would still point
// into the first one's room.
bool ReadServerInfo(QByteArrayView body, server_borrowed& into) {
    const auto borrowed = [](QByteArrayView text) { return QByteArray::fromRawData(text.data(), text.size()); };
    WireReader r(body, 2);
    server_info& s = into.info;
    char* const addressRoom = into.room;
    char* const descriptionRoom = into.room + 15;
    s.num = r.int32();
    s.network = r.int32();
    if (r.int8() == 0) s.address = QByteArray::fromRawData(addressRoom, r.ipv4Text(addressRoom));
    else s.address = borrowed(r.stringView());
    s.port = r.int16();
    s.score = r.int32();
    r.tagListBytes();  // read by type, then dropped
    s.users = r.int32();
    s.files = r.int32();
    s.state = StateDigit(r.int8());
    s.name = borrowed(r.stringView());
    const QByteArrayView description = r.stringView();
    // One check covers all the reads above; on false the fields already set in `into` must not be
    // used.
    if (r.overrun()) return false;
    s.description = QByteArray::fromRawData(descriptionRoom,
                                            PutScoredDescription(description, s.score, WideRoom, descriptionRoom));
    return true;
}

std::optional<server_info> DecodeServerInfo(QByteArrayView body) {
    server_borrowed read;
    if (!ReadServerInfo(body, read)) return std::nullopt;
    server_info s = read.info;
    // The state needs no copy because its text is in static storage.
    for (QByteArray* text : {&s.address, &s.name, &s.description}) *text = QByteArray(text->constData(), text->size());
    return s;
}

// Only the number and state are filled in; the other fields keep their defaults.
std::optional<server_info> DecodeServerState(QByteArrayView body) {
    WireReader r(body, 2);
    server_info s;
    s.num = r.int32();
    s.state = StateDigit(r.int8());
    if (r.overrun()) return std::nullopt;
    return s;
}

}  // namespace torvane
