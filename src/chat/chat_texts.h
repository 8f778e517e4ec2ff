#pragma once
// The lines and captions of a chat. Names and messages come from strangers: they are
// shown as plain text, and nothing in them can start a new line or turn text around.

#include "chat/chat_table.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace torvane {

// Control characters, line and paragraph separators and the bidirectional embedding,
// override and isolate marks each become one blank.
QString OneLine(const QString& text);

// The date and time in front of a line: the short date and the long time of the user's
// locale, for a moment on the program's scale (local time counted from 1970). The time
// zone is left out: the moment is local time already.
QString ChatTimeText(qint64 programSeconds);

// "[name] text", or with a moment given "<date time> [name] text".
QString ChatLineText(const QString& name, const QString& text, std::optional<qint64> when);

// "Message - [name]" for a peer known when the chat opened, else "Torvane - Message ".
QString ChatWindowCaption(const ChatMessages& chat);
// The tab of a chat shown among the friends: the peer's name, or empty.
QString ChatTabCaption(const ChatMessages& chat);

struct ChatMessage {
    qint32 client = 0;
    QByteArray text;
};
// MessageFromClient body (opcode included); a body cut off throws DecodeError.
ChatMessage DecodeMessageFromClient(QByteArrayView body);

}  // namespace torvane
