#pragma once
// Private messages with peers: one chat per client number, opened by a message from the
// peer or by the user, with its lines kept as plain text. A chat outlives the connection
// it belongs to so its lines can still be read, but nothing typed into it is sent.

#include "chat/chat_table.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace torvane {

class Clock;
class Commands;
class Dispatcher;

// What the chats read from elsewhere, each time they need it.
struct ChatSources {
    // The name of a peer the client table knows; nothing for an unknown client.
    std::function<std::optional<QByteArray>(qint32 client)> clientName;
    // Whether lines start with the date and time ("usemsgtimestamp").
    std::function<bool()> useTimestamp;
    // The user's own client name as the core's options give it.
    std::function<QString()> ownName;
};

class Chats : public QObject {
    Q_OBJECT
public:
    Chats(Commands& commands, const Clock& clock, ChatSources sources, QObject* parent = nullptr);

    void addDecoders(Dispatcher& dispatcher);
    void onMessageFromClient(QByteArrayView body);

    // The chat with `client`, opened when there is none; a message that is not empty adds
    // the peer's line to it.
    ChatMessages& OpenChat(qint32 client, const std::optional<QByteArray>& message = std::nullopt);
    void CloseChat(qint32 client);

    // What the user typed into a chat. Blank text, an unknown chat and a chat whose
    // connection has ended send nothing and return false (the text stays where it was
    // typed); otherwise SendChatMessage goes out and the user's line is added.
    bool send(qint32 client, const QString& text);

    // A new connection releases the chats of the one before: client numbers belong to a
    // connection. When a connection ends its chats stay, marked disconnected.
    void connected();
    void disconnected();

    const ChatTable& table() const { return m_table; }

signals:
    void chatOpened(qint32 client);
    void lineAdded(qint32 client, const QString& line);
    void chatClosed(qint32 client);
    void chatDisconnected(qint32 client);

private:
    void addLine(ChatMessages& chat, const QString& name, const QString& text);

    Commands& m_commands;
    const Clock& m_clock;
    ChatSources m_sources;
    ChatTable m_table;
};

}  // namespace torvane
