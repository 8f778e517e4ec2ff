/*
 * Keeps the chat table in step with the core's messages and the user's typing, and reports each
 * change by signal. Incoming messages go through OpenChat, which creates a missing chat first;
 * typed text goes through send, which needs an existing one. Both end in addLine, which stores the
 * line before announcing it.
 */
#include "chat/chats.h"

#include "chat/chat_texts.h"
#include "foundation/clock.h"
#include "foundation/text/raw_text.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"

namespace torvane {

Chats::Chats(Commands& commands, const Clock& clock, ChatSources sources, QObject* parent)
    : QObject(parent), m_commands(commands), m_clock(clock), m_sources(std::move(sources)) {}

void Chats::addDecoders(Dispatcher& dispatcher) {
    dispatcher.add(opcode::MessageFromClient, [this](QByteArrayView b) { onMessageFromClient(b); });
}

void Chats::onMessageFromClient(QByteArrayView body) {
    const ChatMessage m = DecodeMessageFromClient(body);
    OpenChat(m.client, m.text);
}

ChatMessages& Chats::OpenChat(qint32 client, const std::optional<QByteArray>& message) {
    ChatMessages* chat = m_table.find(client);
    if (!chat) {
        ChatMessages fresh;
        fresh.num = client;
        // Each source function may be unset; without a name the chat still opens, with nameKnown
        // false.
        if (m_sources.clientName) {
            if (const std::optional<QByteArray> name = m_sources.clientName(client)) {
                fresh.name = *name;
                fresh.nameKnown = true;
            }
        }
        chat = &m_table.append(std::move(fresh));
        // The record is already in the table, so a slot can look it up; the first line is
        // announced after this signal.
        emit chatOpened(client);
    }
    if (message && !message->isEmpty()) addLine(*chat, DisplayText(chat->name), DisplayText(*message));
    return *chat;
}

void Chats::CloseChat(qint32 client) {
    if (!m_table.find(client)) return;
    m_table.remove(client);
    emit chatClosed(client);
}

bool Chats::send(qint32 client, const QString& text) {
    ChatMessages* chat = m_table.find(client);
    if (!chat || chat->coreDisconnected || text.trimmed().isEmpty()) return false;
    m_commands.SendChatMessage(client, text.toUtf8());
    addLine(*chat, m_sources.ownName ? m_sources.ownName() : QString(), text);
    return true;
}

// CloseChat takes the number by value, as the record it is read from is destroyed before
// chatClosed goes out.
void Chats::connected() {
    while (m_table.count() > 0) CloseChat(m_table.at(0).num);
}

void Chats::disconnected() {
    for (int i = 0; i < m_table.count(); ++i) {
        ChatMessages& chat = m_table.at(i);
        // A chat marked by an earlier disconnect is not announced again.
        if (chat.coreDisconnected) continue;
        chat.coreDisconnected = true;
        emit chatDisconnected(chat.num);
    }
}

void Chats::addLine(ChatMessages& chat, const QString& name, const QString& text) {
    const bool stamped = m_sources.useTimestamp && m_sources.useTimestamp();
    const QString line = ChatLineText(name, text, stamped ? std::optional<qint64>(m_clock.now()) : std::nullopt);
    chat.lines.append(line);
    emit lineAdded(chat.num, line);
}

}  // namespace torvane
