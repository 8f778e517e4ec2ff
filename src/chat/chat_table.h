#pragma once
// The open chats: at most one per peer client number, in the order they opened.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace torvane {

struct ChatMessages {
    qint32 num = 0;          // the peer's client number
    QByteArray name;         // the peer's name as the core sent it; empty when unknown
    bool nameKnown = false;  // the peer was a known client when the chat opened
    QList<QString> lines;    // plain text, one entry per line, never markup
    bool coreDisconnected = false;  // the connection it belongs to has ended
};

class ChatTable {
public:
    ChatMessages* find(qint32 num);
    const ChatMessages* find(qint32 num) const;
    ChatMessages& append(ChatMessages chat);
    void remove(qint32 num);
    void clear() { m_chats.clear(); }

    int count() const { return int(m_chats.size()); }
    ChatMessages& at(int i) { return *m_chats[i]; }
    const ChatMessages& at(int i) const { return *m_chats[i]; }

private:
    // Few chats are ever open at once: a walk is cheaper to keep right than an index.
    std::vector<std::unique_ptr<ChatMessages>> m_chats;
};

}  // namespace torvane
