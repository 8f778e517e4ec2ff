#pragma once
// The widgets of the open chats: each chat is a conversation memo ("chat") above a
// one-line input ("sendtext"), shown either as a tab of the Friends view's message area
// or in a window of its own ("Tmsgfrm"), as "privmsginfriends" says when the chat opens.
// Lines are only ever appended as plain text.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace torvane {

class Program;

// One chat's two memos, wherever they are shown.
class ChatBox : public QWidget {
    Q_OBJECT
public:
    ChatBox(Program& program, qint32 client, QWidget* parent = nullptr);
    qint32 client() const { return m_client; }
    QPlainTextEdit* conversation() const { return m_chat; }
    QLineEdit* input() const { return m_input; }
    // The connection of this chat has ended: the input says so and takes nothing more.
    void markDisconnected();

private:
    Program& m_program;
    qint32 m_client;
    QPlainTextEdit* m_chat;
    QLineEdit* m_input;
};

// A chat in a window of its own; closing the window closes the chat.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    ChatWindow(Program& program, qint32 client);
    ChatBox* box() const { return m_box; }

signals:
    void closed(qint32 client);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ChatBox* m_box;
};

class ChatPanes : public QObject {
    Q_OBJECT
public:
    // `tabs` is the message area's tab control inside `area`; `closeButton` is its "X".
    ChatPanes(Program& program, QWidget* area, QTabWidget* tabs, QWidget* closeButton, QObject* parent = nullptr);
    ~ChatPanes() override;

    ChatBox* box(qint32 client) const;      // the chat's memos, tab or window
    ChatWindow* window(qint32 client) const;  // none for a chat shown as a tab
    QList<ChatWindow*> windows() const;

private:
    void open(qint32 client);
    void close(qint32 client);
    void closeCurrentTab();
    void applyAreaShown();

    Program& m_program;
    QWidget* m_area;
    QTabWidget* m_tabs;
    QHash<qint32, QPointer<ChatBox>> m_boxes;
    QHash<qint32, QPointer<ChatWindow>> m_windows;
};

}  // namespace torvane
