/*
 * Shows each open chat either as a tab in a shared area or as a window of its own, chosen by a
 * setting at the moment the chat opens. Signals from the chat model drive the panes: opening, new
 * lines, disconnection and closing all arrive here keyed by client number. Closing by the user
 * takes the same road, as the request goes to the model first and the widget is removed when the
 * model reports back. Boxes are registered for both forms, windows additionally in a map of their
 * own.
 */
#include "ui/chat/chat_panes.h"

#include "chat/chat_texts.h"
#include "chat/chats.h"
#include "program/program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace torvane {

namespace {
const QString DisconnectedNotice = QStringLiteral("Core disconnected: nothing can be sent.");
}

ChatBox::ChatBox(Program& program, qint32 client, QWidget* parent)
    : QWidget(parent), m_program(program), m_client(client) {
    setObjectName(QStringLiteral("chatbox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_chat = new QPlainTextEdit(this);
    m_chat->setObjectName(QStringLiteral("chat"));
    m_chat->setReadOnly(true);
    m_chat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("sendtext"));
    layout->addWidget(m_chat, 1);
    layout->addWidget(m_input);
    // Replays what the table already holds, including a lost connection, because the signals for
    // those events came before this box existed.
    if (const ChatMessages* chat = program.chats().table().find(client)) {
        for (const QString& line : chat->lines) m_chat->appendPlainText(line);
        if (chat->coreDisconnected) markDisconnected();
    }
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        // The text stays where it was typed unless it went out.
        if (m_program.chats().send(m_client, m_input->text())) m_input->clear();
    });
}

void ChatBox::markDisconnected() {
    // Shown greyed where the text would be; what was typed and not sent is gone with
    // the connection it was meant for.
    m_input->setReadOnly(true);
    // A placeholder is drawn only while the field is empty, so without this the notice would stay
    // hidden behind typed text.
    m_input->clear();
    m_input->setPlaceholderText(DisconnectedNotice);
    m_input->setToolTip(DisconnectedNotice);
}

ChatWindow::ChatWindow(Program& program, qint32 client) : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("Tmsgfrm"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new ChatBox(program, client, this);
    layout->addWidget(m_box);
    resize(336, 188);
    // The size must be set before this, as rect() enters the sum. On a free area of 1920 x 1080 at
    // the origin the centre is (959, 539), less (167, 93) puts the window at (792, 446). Without a
    // screen the placement is left to the system.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Accepting only hides the window; its deletion and the removal from the maps are left to whoever
// handles closed().
void ChatWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed(m_box->client());
}

ChatPanes::ChatPanes(Program& program, QWidget* area, QTabWidget* tabs, QWidget* closeButton, QObject* parent)
    : QObject(parent), m_program(program), m_area(area), m_tabs(tabs) {
    Chats& chats = program.chats();
    connect(&chats, &Chats::chatOpened, this, &ChatPanes::open);
    connect(&chats, &Chats::chatClosed, this, &ChatPanes::close);
    connect(&chats, &Chats::lineAdded, this, [this](qint32 client, const QString& line) {
        if (ChatBox* b = box(client)) b->conversation()->appendPlainText(line);
    });
    connect(&chats, &Chats::chatDisconnected, this, [this](qint32 client) {
        if (ChatBox* b = box(client)) b->markDisconnected();
    });
    // A null pointer or a widget that is no button fails the cast, and closing by button is then
    // simply not offered.
    if (auto* button = qobject_cast<QAbstractButton*>(closeButton))
        connect(button, &QAbstractButton::clicked, this, &ChatPanes::closeCurrentTab);
    connect(&program.settings(), &Settings::changed, this, [this](SettingId id) {
        if (id == S::privmsginfriends) applyAreaShown();
    });
    applyAreaShown();
}

// A window that is already gone reads as null here, and deleting null does nothing. Boxes in tabs
// belong to the tab widget and are not deleted here.
ChatPanes::~ChatPanes() {
    // The windows have no parent: they go with the view that made them.
    for (const QPointer<ChatWindow>& w : std::as_const(m_windows)) delete w.data();
}

// An unknown client, or a widget already destroyed, gives null, so callers have to test the
// result.
ChatBox* ChatPanes::box(qint32 client) const { return m_boxes.value(client).data(); }
ChatWindow* ChatPanes::window(qint32 client) const { return m_windows.value(client).data(); }

QList<ChatWindow*> ChatPanes::windows() const {
    QList<ChatWindow*> out;
    for (const QPointer<ChatWindow>& w : m_windows)
        if (w) out.append(w.data());
    return out;
}

void ChatPanes::open(qint32 client) {
    const ChatMessages* chat = m_program.chats().table().find(client);
    // A chat that already has a box is not opened twice, even if the setting has changed since; it
    // stays in the form it was opened in.
    if (!chat || m_boxes.contains(client)) return;
    if (m_program.settings().get(S::privmsginfriends)) {
        auto* b = new ChatBox(m_program, client);
        m_tabs->addTab(b, ChatTabCaption(*chat));
        m_boxes.insert(client, b);
        return;
    }
    auto* w = new ChatWindow(m_program, client);
    w->setWindowTitle(ChatWindowCaption(*chat));
    w->setWindowIcon(m_area->window()->windowIcon());  // a window of its own, with the program's icon
    // When the user closes the window, the model is asked first and its chatClosed signal leads to
    // close(). If the table no longer knows the chat, no such signal can be counted on, so the
    // window is cleared away directly.
    connect(w, &ChatWindow::closed, this, [this](qint32 c) {
        if (m_program.chats().table().find(c))
            m_program.chats().CloseChat(c);  // comes back through close()
        else
            close(c);
    });
    // The inner box is registered as well, so new lines and the disconnect notice reach it just as
    // they reach a tab.
    m_boxes.insert(client, w->box());
    m_windows.insert(client, w);
    w->show();
}

void ChatPanes::close(qint32 client) {
    // Taking the entry out first means a nested call for the same client finds no window to close
    // again.
    if (QPointer<ChatWindow> w = m_windows.take(client)) {
        // hide() raises no close event, so closed() is not emitted a second time.
        w->hide();
        w->deleteLater();  // may be in its own close event
    } else if (ChatBox* b = box(client)) {
        m_tabs->removeTab(m_tabs->indexOf(b));
        // Removing a tab does not delete its page, so the box has to be disposed of separately.
        b->deleteLater();
    }
    // Needed for reopening: open() turns away a client that still has an entry here.
    m_boxes.remove(client);
}

void ChatPanes::closeCurrentTab() {
    auto* current = qobject_cast<ChatBox*>(m_tabs->currentWidget());
    if (!current) return;
    // The model answers through close() before this call returns, so the count below no longer
    // includes the closed tab.
    m_program.chats().CloseChat(current->client());
    // The tab that takes over: the only one left, else the last one.
    if (m_tabs->count() > 0) m_tabs->setCurrentIndex(m_tabs->count() == 1 ? 0 : m_tabs->count() - 1);
    if (!m_program.settings().get(S::privmsginfriends)) m_area->setVisible(false);
}

// The setting decides only while there are no tabs, so switching it off does not hide
// conversations that are open in them.
void ChatPanes::applyAreaShown() {
    // While chats are shown as tabs the area stays as it is.
    if (m_tabs->count() > 0) return;
    m_area->setVisible(m_program.settings().get(S::privmsginfriends));
}

}  // namespace torvane
