/*
 * Finds chats by a linear walk over the peer numbers. Each record has its own heap allocation, so
 * a pointer or reference handed out survives later appends and ends when that chat is removed or
 * the table cleared.
 */
#include "chat/chat_table.h"

#include <algorithm>

namespace torvane {

ChatMessages* ChatTable::find(qint32 num) {
    for (auto& chat : m_chats)
        if (chat->num == num) return chat.get();
    return nullptr;
}

const ChatMessages* ChatTable::find(qint32 num) const {
    for (const auto& chat : m_chats)
        if (chat->num == num) return chat.get();
    return nullptr;
}

ChatMessages& ChatTable::append(ChatMessages chat) {
    m_chats.push_back(std::make_unique<ChatMessages>(std::move(chat)));
    return *m_chats.back();
}

void ChatTable::remove(qint32 num) {
    std::erase_if(m_chats, [num](const auto& chat) { return chat->num == num; });
}

}  // namespace torvane
