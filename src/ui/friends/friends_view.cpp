/*
 * Builds the Friends view from three panels in two nested splitters and wires them to the
 * program's lists, commands and settings. The friends and their files are ReportList objects
 * looked up by name in the program, so the widgets here are only views on them. Selecting a
 * friend's row passes the number in its caption to friendFiles().show(), and the text that returns
 * becomes the heading above the files. Splitter sizes travel both ways: a drag stores them in the
 * settings, and a change of the settings lays the splitters out again.
 */
#include "ui/friends/friends_view.h"

#include "chat/chats.h"
#include "clients/friend_files.h"
#include "program/program.h"
#include "program/result_links.h"
#include "search/searches.h"
#include "ui/chat/chat_panes.h"
#include "ui/links/link_menu_items.h"
#include "ui/report_list_view.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvane {

namespace {

QLabel* captionPanel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(3);
    return label;
}

// Lays out the heading and a tab widget that starts without tabs. Neither the tabs nor the close
// button gets any behaviour here; both are handed to ChatPanes.
QWidget* makeMessageArea(Program& program, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("privmsgpanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->addWidget(captionPanel("privmsgheader", QStringLiteral("  Messages"), panel), 1);
    auto* close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("SpeedButton5"));
    close->setText(QStringLiteral("X"));
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
    close->setAutoRaise(true);
    header->addWidget(close);
    layout->addLayout(header);
    auto* tabs = new QTabWidget(panel);
    tabs->setObjectName(QStringLiteral("privmsgtab"));
    layout->addWidget(tabs, 1);
    new ChatPanes(program, panel, tabs, close, panel);
    return panel;
}

// Builds the search field, the friends list and its popup. The lambdas keep references to the
// program and its list, so both must outlive the panel.
QWidget* makeFriendsPanel(Program& program, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("friendspanel"));
    panel->setMinimumWidth(185);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* find = new QFormLayout;
    find->setContentsMargins(4, 4, 4, 0);
    auto* findfriend = new QLineEdit(panel);
    findfriend->setObjectName(QStringLiteral("findfriend"));
    findfriend->setToolTip(QStringLiteral("Enter username and press the \"enter\" key"));
    find->addRow(QStringLiteral("Find friend:"), findfriend);
    layout->addLayout(find);
    QObject::connect(findfriend, &QLineEdit::returnPressed, findfriend, [&program, findfriend] {
        const QString name = findfriend->text();
        // Trimming serves only to reject blank input: a name typed with spaces around it is sent
        // with them, while a field of spaces sends nothing. The field is cleared in both cases.
        if (!name.trimmed().isEmpty()) {
            program.commands().FindFriend(name.toUtf8());
            program.shell().setStatusText(QStringLiteral("Searching for friend: ") + name);
        }
        findfriend->clear();
    });

    ReportList& friends = program.lists().get(QStringLiteral("friendsuserlist"));
    auto* view = new ReportListView(friends, panel);
    // With one row selectable at most, the first selected row is the whole selection, which the
    // handlers below rely on.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(view, 1);

    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("PopupMenu8"));
    QAction* sendMsg = menu->addAction(QStringLiteral("Send msg"));
    sendMsg->setObjectName(QStringLiteral("Sendmsg1"));
    QAction* browse = menu->addAction(QStringLiteral("browse friend"));
    browse->setObjectName(QStringLiteral("browsefriend1"));
    QAction* remove = menu->addAction(QStringLiteral("remove friend"));
    remove->setObjectName(QStringLiteral("removefriend1"));
    menu->addSeparator()->setObjectName(QStringLiteral("N7"));
    QAction* removeAll = menu->addAction(QStringLiteral("Remove all friends"));
    removeAll->setObjectName(QStringLiteral("Removeallfriends1"));
    // The menu is built once and kept, so its texts and states are renewed before each opening.
    // With no friend selected, the first item becomes a disabled notice and the next two are
    // hidden, while "Remove all friends" stays usable.
    QObject::connect(menu, &QMenu::aboutToShow, view, [&friends, sendMsg, browse, remove] {
        const QList<int> rows = friends.selectedRows();
        const bool any = !rows.isEmpty();
        // The test must come before first(), which may not be called on an empty list.
        const QString user = any ? friends.text(rows.first(), 1) : QString();
        sendMsg->setEnabled(any);
        sendMsg->setText(any ? QStringLiteral("Send message to ") + user : QStringLiteral("-- nothing selected --"));
        browse->setVisible(any);
        browse->setText(QStringLiteral("List files from ") + user);
        remove->setVisible(any);
        remove->setText(QStringLiteral("Remove ") + user + QStringLiteral(" from friends"));
    });
    // A row's caption holds the client number as text, so "42" gives 42, while column 1 holds the
    // name. The selection is read when an item is triggered, not when the menu opens, so a
    // selection that has gone by then gives no client and the handlers do nothing.
    auto selectedClient = [&friends]() -> std::optional<qint32> {
        const QList<int> rows = friends.selectedRows();
        if (rows.isEmpty()) return std::nullopt;
        return friends.caption(rows.first()).toInt();
    };
    // The handlers take a copy of selectedClient, because the local one is gone by the time an
    // item is clicked.
    QObject::connect(sendMsg, &QAction::triggered, view, [&program, selectedClient] {
        if (auto c = selectedClient()) program.chats().OpenChat(*c);
    });
    QObject::connect(browse, &QAction::triggered, view, [&program, selectedClient] {
        if (auto c = selectedClient()) program.commands().BrowseFriend(*c);
    });
    QObject::connect(remove, &QAction::triggered, view, [&program, selectedClient] {
        if (auto c = selectedClient()) program.commands().RemoveFriend(*c);
    });
    QObject::connect(removeAll, &QAction::triggered, view, [&program] { program.commands().RemoveAllFriends(); });
    view->setPopupMenu(menu);
    return panel;
}

QWidget* makeFilesPanel(Program& program, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("browsepanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(captionPanel("browsedsc", QStringLiteral("  Please select a friend"), panel));
    ReportList& files = program.lists().get(QStringLiteral("browsefileslist"));
    auto* view = new ReportListView(files, panel);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->fitColumnTo(2, QStringLiteral("888.88 MB"));
    layout->addWidget(view, 1);

    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("PopupMenu9"));
    QAction* download = menu->addAction(QStringLiteral("Download"));
    download->setObjectName(QStringLiteral("Download3"));
    QMenu* copy = menu->addMenu(QStringLiteral("Copy link to clipboard"));
    copy->menuAction()->setObjectName(QStringLiteral("Copylinktoclipboard4"));
    // A friend's files are result table entries too; their plain link ends in "|/".
    const RowFile fileOf = ResultFileOfRow(program.searches().results(), files);
    // The links are built when an item is triggered, from the rows selected at that moment. fileOf
    // is copied into the lambda since it is a local, while files is the program's own list and can
    // be held by reference.
    AddCopyLinkItems(*copy, program, {"aed2k", "ed2k", CopyForm::PlainWithSlash},
                     [&files, fileOf](CopyForm form) { return CopySelectedLinks(files, form, fileOf); });
    // A submenu is switched on and off through its menuAction(), the entry that stands for it in
    // the parent menu.
    auto follow = [&files, download, copy] {
        const bool any = files.selectedCount() > 0;
        download->setEnabled(any);
        copy->menuAction()->setEnabled(any);
    };
    // Sets the first state at once; after that it is renewed before each opening.
    follow();
    QObject::connect(menu, &QMenu::aboutToShow, view, follow);
    QObject::connect(download, &QAction::triggered, view, [&program, &files] {
        // The caption of a file row is its result number. Each selected file gets its own command
        // and console line; with three files the status text is set three times, and the third
        // file's text is the last one set.
        for (int row : files.selectedRows()) {
            program.commands().DownloadResult(files.caption(row).toInt());
            const QString line = QStringLiteral("Downloading: ") + files.text(row, 1);
            program.console().addLine(line);
            program.shell().setStatusText(line);
        }
    });
    view->setPopupMenu(menu);
    return panel;
}

}  // namespace

QWidget* createFriendsView(Program& program, QWidget* parent) {
    Settings& settings = program.settings();
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("friends"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* vertical = new QSplitter(Qt::Vertical, panel);
    vertical->setObjectName(QStringLiteral("Splitter6"));
    vertical->setChildrenCollapsible(false);
    QWidget* messages = makeMessageArea(program, vertical);
    vertical->addWidget(messages);

    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    horizontal->setObjectName(QStringLiteral("friendssplit"));
    horizontal->setChildrenCollapsible(false);
    QWidget* friends = makeFriendsPanel(program, horizontal);
    horizontal->addWidget(friends);
    QWidget* files = makeFilesPanel(program, horizontal);
    horizontal->addWidget(files);
    // Only the second pane has a stretch factor, so extra width goes to the files and the friends
    // keep theirs. The vertical splitter does the same for its lower pane.
    horizontal->setStretchFactor(1, 1);
    vertical->addWidget(horizontal);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical);

    // Choosing a friend lists the files of theirs the core has sent.
    ReportList& friendRows = program.lists().get(QStringLiteral("friendsuserlist"));
    // Found by the object name that makeFilesPanel() gives the label. The handler below uses the
    // pointer without a check, so the name must stay the same in both places.
    auto* browsedsc = files->findChild<QLabel*>(QStringLiteral("browsedsc"));
    // The panel is the context object, so the connection ends with the view even if the list's
    // selection model lives on.
    QObject::connect(friendRows.selectionModel(), &QItemSelectionModel::selectionChanged, panel,
                     [&program, &friendRows, browsedsc] {
                         const QList<int> rows = friendRows.selectedRows();
                         // Losing the selection is passed on too: show() then gets an empty
                         // optional and an empty name.
                         std::optional<qint32> client;
                         QString user;
                         if (!rows.isEmpty()) {
                             client = friendRows.caption(rows.first()).toInt();
                             user = friendRows.text(rows.first(), 1);
                         }
                         browsedsc->setText(program.friendFiles().show(client, user));
                     });

    // Remembered sizes: applied when they change, stored when the user drops a splitter.
    auto applySizes = [&settings, vertical, horizontal] {
        const int top = settings.get(S::lastprivmsgpanelheight);
        const int left = settings.get(S::lastfriendspanelwidth);
        // The lower pane gets the rest: a height of 480 with a stored 200 leaves 280. The minimum
        // of 1 keeps the value positive when the splitter is still smaller than the stored size,
        // as it can be before its first layout.
        vertical->setSizes({top, qMax(1, vertical->height() - top)});
        horizontal->setSizes({left, qMax(1, horizontal->width() - left)});
    };
    applySizes();
    // Applying sizes does not write them back, because setSizes() does not emit splitterMoved.
    QObject::connect(&settings, &Settings::changed, panel, [applySizes](SettingId name) {
        if (name == S::lastprivmsgpanelheight || name == S::lastfriendspanelwidth) applySizes();
    });
    // The pane's real height is stored, and only on a drag, so resizing the window leaves the
    // setting as it was.
    QObject::connect(vertical, &QSplitter::splitterMoved, panel, [&settings, messages] {
        settings.set(S::lastprivmsgpanelheight, messages->height());
    });
    QObject::connect(horizontal, &QSplitter::splitterMoved, panel, [&settings, friends] {
        settings.set(S::lastfriendspanelwidth, friends->width());
    });
    return panel;
}

}  // namespace torvane
