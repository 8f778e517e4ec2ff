/*
 * Builds the downloads page: finished downloads above running ones, the sources beside the running
 * list, and a details strip at the bottom. The lists show the program's report lists, the strip
 * copies the subsystem's details whenever they change, and menu choices go to the command objects.
 * Check box and splitter drags only write settings; the layout follows from the settings' change
 * signal. The widgets belong to the returned view, but the handlers keep references to the
 * program's parts, which must outlive it.
 */
#include "ui/downloads/downloads_view.h"

#include "chat/chats.h"
#include "downloads/download_commands.h"
#include "downloads/downloads.h"
#include "foundation/prompter.h"
#include "program/program.h"
#include "settings/column_layout.h"
#include "ui/column_settings.h"
#include "ui/downloads/download_row_delegate.h"
#include "ui/downloads/pinned_splitter.h"
#include "ui/links/link_menu_items.h"
#include "ui/report_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace torvane {

namespace {

QLabel* titleBar(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::StyledPanel);
    // A label does not fill its background by default, so without this the dark role set next
    // would not show behind the bright text.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Dark);
    label->setForegroundRole(QPalette::BrightText);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QAction* addItem(QMenu& menu, const QString& text, bool enabled, std::function<void()> run) {
    QAction* a = menu.addAction(text);
    a->setEnabled(enabled);
    // The menu is the connection's context, so `run` is released with the menu and cannot be
    // called after it is gone.
    QObject::connect(a, &QAction::triggered, &menu, std::move(run));
    return a;
}

// The details image `status`: the picture stretched to the control.
class DetailsImage : public QLabel {
public:
    DetailsImage(Downloads& downloads, QWidget* parent) : QLabel(parent), m_downloads(downloads) {
        setObjectName(QStringLiteral("status"));
        // An explicit minimum replaces the label's own size hint, which follows its pixmap.
        // Otherwise a large picture would keep the control from shrinking again.
        setMinimumSize(217, 23);
        setScaledContents(true);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Tells the subsystem the size on screen, so that it can make the image to fit. Until
        // another pixmap is set, the present one is stretched.
        m_downloads.setDetailsImageSize(size());
    }

private:
    Downloads& m_downloads;
};

}  // namespace

QWidget* createDownloadsView(Program& program, QWidget* parent) {
    Downloads& downloads = program.downloads();
    DownloadCommands& menus = downloads.menus();
    Settings& settings = program.settings();

    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("downloadsview"));
    auto* outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Finished downloads above a splitter, running downloads below it.
    auto* split = new PinnedSplitter(Qt::Vertical, 0, view);
    split->setObjectName(QStringLiteral("Splitter1"));
    auto* finishedPanel = new QWidget(split);
    auto* finishedLayout = new QVBoxLayout(finishedPanel);
    finishedLayout->setContentsMargins(0, 0, 0, 0);
    finishedLayout->setSpacing(0);
    finishedLayout->addWidget(titleBar(QStringLiteral("  Finished downloads"), finishedPanel));
    auto* finished = new ReportListView(downloads.finished(), finishedPanel);
    finished->setSelectionMode(QAbstractItemView::SingleSelection);
    finished->setContextMenuPolicy(Qt::CustomContextMenu);
    finishedLayout->addWidget(finished);

    auto* runningPanel = new QWidget(split);
    auto* runningLayout = new QVBoxLayout(runningPanel);
    runningLayout->setContentsMargins(0, 0, 0, 0);
    runningLayout->setSpacing(0);
    QLabel* runningTitle = titleBar(QStringLiteral(" Running downloads"), runningPanel);
    runningLayout->addWidget(runningTitle);
    // The second argument is the pane that keeps the pinned size: 1 is the source panel here, 0
    // was the finished list in the splitter above.
    auto* side = new PinnedSplitter(Qt::Horizontal, 1, runningPanel);
    side->setObjectName(QStringLiteral("Splitter4"));
    auto* running = new ReportListView(downloads.running(), side);
    running->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A view does not take ownership of its delegate, so the list is passed as parent to have it
    // deleted with the list.
    running->setItemDelegate(new DownloadRowDelegate(downloads, settings, running));
    running->setContextMenuPolicy(Qt::CustomContextMenu);
    // The style's own minimum can be wider than the 16 pixels that an icon column needs.
    running->header()->setMinimumSectionSize(16);
    // The icon source is a callable that may be unset. The row delegate asks for the same two
    // conditions before it draws an icon instead of the name.
    if (downloads.networkIcon && settings.get(S::shownetico)) running->header()->resizeSection(DlNetwork, 16);
    running->setMinimumWidth(100);
    // Numbers of thousands of downloads and the longest times left fit in their cells.
    running->fitColumnTo(DlId, QStringLiteral("88888"));
    running->fitColumnTo(DlTime, QStringLiteral("88 mins 88 secs"));

    // Source panel: the users list, then the showusers box and the counter panel.
    auto* userpanel = new QWidget(side);
    userpanel->setObjectName(QStringLiteral("userpanel"));
    auto* userLayout = new QVBoxLayout(userpanel);
    userLayout->setContentsMargins(0, 0, 0, 0);
    userLayout->setSpacing(0);
    auto* users = new ReportListView(program.lists().get(QStringLiteral("users")), userpanel);
    users->setSelectionMode(QAbstractItemView::SingleSelection);
    users->header()->setSectionHidden(0, true);  // the client number: found, not shown
    userLayout->addWidget(users);
    auto* userFoot = new QHBoxLayout;
    auto* showusers = new QCheckBox(userpanel);
    showusers->setObjectName(QStringLiteral("showusers"));
    auto* uresults = new QLabel(downloads.details().summary, userpanel);
    uresults->setObjectName(QStringLiteral("uresults"));
    userFoot->addWidget(showusers);
    userFoot->addWidget(uresults, 1);
    userLayout->addLayout(userFoot);
    // The order of these calls fixes the pane numbers: the running list is 0 and the source panel
    // 1. The pinned pane and handle(1) below rely on it.
    side->addWidget(running);
    side->addWidget(userpanel);
    runningLayout->addWidget(side, 1);
    split->addWidget(finishedPanel);
    split->addWidget(runningPanel);
    split->setPinnedSize(settings.get(S::lastdownloadedheight));
    // The stretch gives the lists all spare height, as the strip below is fixed at 52 pixels.
    outer->addWidget(split, 1);

    // Details strip.
    auto* strip = new QWidget(view);
    strip->setObjectName(QStringLiteral("detailsstrip"));
    strip->setFixedHeight(52);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 0, 2, 2);
    auto* chunkBox = new QGroupBox(downloads.details().chunkCaption, strip);
    chunkBox->setFixedWidth(233);
    auto* chunkLayout = new QVBoxLayout(chunkBox);
    chunkLayout->setContentsMargins(6, 2, 6, 2);
    auto* status = new DetailsImage(downloads, chunkBox);
    chunkLayout->addWidget(status);
    stripLayout->addWidget(chunkBox);
    auto* infoGrid = new QGridLayout;
    infoGrid->setVerticalSpacing(0);
    auto* filename = new QComboBox(strip);
    filename->setObjectName(QStringLiteral("filename"));
    // Keeps the box from growing with its longest entry; a long file name would otherwise widen
    // the whole strip.
    filename->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* availability = new QLabel(strip);
    availability->setObjectName(QStringLiteral("availability"));
    auto* highest = new QLabel(strip);
    highest->setObjectName(QStringLiteral("highestsrccount"));
    auto* md4 = new QLabel(strip);
    md4->setObjectName(QStringLiteral("md4"));
    md4->setTextInteractionFlags(Qt::TextSelectableByMouse);
    infoGrid->addWidget(new QLabel(QStringLiteral("Filename:"), strip), 0, 0);
    infoGrid->addWidget(filename, 0, 1, 1, 5);
    infoGrid->addWidget(new QLabel(QStringLiteral("Availability:"), strip), 1, 0);
    infoGrid->addWidget(availability, 1, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Highest sourcecount:"), strip), 1, 2);
    infoGrid->addWidget(highest, 1, 3);
    infoGrid->addWidget(new QLabel(QStringLiteral("MD4:"), strip), 1, 4);
    infoGrid->addWidget(md4, 1, 5);
    // The second row holds three pairs of caption and value. Only the last column stretches, so
    // spare width goes to the hash and the other pairs stay close together.
    infoGrid->setColumnStretch(5, 1);
    stripLayout->addLayout(infoGrid, 1);
    outer->addWidget(strip);

    // The strip mirrors the details the subsystem computed.
    auto showDetails = [&downloads, chunkBox, status, filename, availability, highest, md4, uresults] {
        const DownloadDetails& d = downloads.details();
        chunkBox->setTitle(d.chunkCaption);
        status->setPixmap(QPixmap::fromImage(d.image));
        // Clearing and refilling moves the current index several times; none of these steps is to
        // be announced as a new selection.
        const QSignalBlocker block(filename);
        filename->clear();
        filename->addItems(d.names);
        // Set after the names, because filling an empty box selects its first entry by itself. An
        // index of -1 would leave no name selected.
        filename->setCurrentIndex(d.nameIndex);
        availability->setText(d.availability);
        highest->setText(d.highestSourceCount);
        md4->setText(d.md4);
        uresults->setText(d.summary);
    };
    showDetails();
    QObject::connect(&downloads, &Downloads::detailsChanged, view, showDetails);
    // `activated` is sent only for a choice the user makes, so showing new details does not call
    // back into filenameChange().
    QObject::connect(filename, &QComboBox::activated, view, [&downloads](int i) { downloads.filenameChange(i); });

    // showusers: the list and its splitter, or only the check box and the counter.
    auto applyShowUsers = [&settings, side, users, userpanel] {
        const bool on = settings.get(S::showusers);
        users->setVisible(on);
        // Handle 1 lies between panes 0 and 1; handle 0 of a splitter is never shown.
        side->handle(1)->setVisible(on);
        // Switched off, both limits are 18, so the panel is held at the width of its check box.
        // Switched on, the limits are lifted before the size is pinned; a remembered width of 200
        // would not fit under a maximum of 18.
        userpanel->setMaximumWidth(on ? QWIDGETSIZE_MAX : 18);
        userpanel->setMinimumWidth(on ? 0 : 18);
        side->setPinnedSize(on ? settings.get(S::lastuserpanelwidth) : 18);
    };
    // Set before the handler is connected, so showing the stored state does not write it back.
    showusers->setChecked(settings.get(S::showusers));
    QObject::connect(showusers, &QCheckBox::toggled, view, [&settings](bool on) {
        settings.set(S::showusers, on);
    });
    side->onDragged = [&settings](int width) {
        // While the panel is folded its width is 18, and storing that would lose the width to
        // return to when the sources are shown again.
        if (settings.get(S::showusers)) settings.set(S::lastuserpanelwidth, width);
    };
    // The listeners below have no case for the two stored sizes, so saving a drag does not move
    // the splitter a second time.
    split->onDragged = [&settings](int height) { settings.set(S::lastdownloadedheight, height); };

    // autocommit: finished downloads are moved by the core, so their list goes away.
    auto applyAutocommit = [&settings, finishedPanel, runningTitle] {
        finishedPanel->setVisible(!settings.get(S::autocommit));
        runningTitle->setVisible(true);
    };
    // The widget pointers and the apply functions are captured by value, since these locals are
    // gone once the view is returned.
    QObject::connect(&settings, &Settings::changed, view, [=, &settings](SettingId name) {
        if (name == S::showusers) {
            // After a click on the box itself this changes nothing and `toggled` is not sent
            // again, so the round trip ends here. A change from elsewhere does tick or untick the
            // box.
            showusers->setChecked(settings.get(S::showusers));
            applyShowUsers();
        } else if (name == S::autocommit) {
            applyAutocommit();
        }
    });
    applyAutocommit();
    applyShowUsers();

    // The source list's menu: a chat with the source, or making it a friend.
    ReportList& userRows = program.lists().get(QStringLiteral("users"));
    auto* usersMenu = new QMenu(users);
    usersMenu->setObjectName(QStringLiteral("PopupMenu5"));
    QAction* message = usersMenu->addAction(QStringLiteral("Send message to user"));
    message->setObjectName(QStringLiteral("Sendmessagetouser1"));
    QAction* addFriend = usersMenu->addAction(QStringLiteral("Add to Friends"));
    addFriend->setObjectName(QStringLiteral("AddtoFriends1"));
    QObject::connect(usersMenu, &QMenu::aboutToShow, users, [&userRows, message] {
        // This menu is built once and kept, so its first item is brought up to date at each
        // opening. The list allows one selected row, which makes the first row the only one.
        const QList<int> rows = userRows.selectedRows();
        message->setEnabled(!rows.isEmpty());
        message->setText(rows.isEmpty() ? QStringLiteral("-- nothing selected --")
                                        : QStringLiteral("Send message to ") + userRows.text(rows.first(), 1));
    });
    // Read when an item is chosen, not when the menu opens. With no row selected there is no
    // client number and both handlers do nothing; "Add to Friends" relies on this, as its item is
    // not disabled.
    auto selectedSource = [&userRows]() -> std::optional<qint32> {
        const QList<int> rows = userRows.selectedRows();
        if (rows.isEmpty()) return std::nullopt;
        return userRows.caption(rows.first()).toInt();  // the hidden first column
    };
    QObject::connect(message, &QAction::triggered, users, [&program, selectedSource] {
        if (auto c = selectedSource()) program.chats().OpenChat(*c);
    });
    QObject::connect(addFriend, &QAction::triggered, users, [&program, selectedSource] {
        if (auto c = selectedSource()) program.commands().AddToFriends(*c);
    });
    users->setPopupMenu(usersMenu);

    // Popup menus, rebuilt on every opening. The running list's menu goes when it closes;
    // it does not block, so its items can be reached like those of the other lists.
    QObject::connect(running, &QWidget::customContextMenuRequested, running, [running, &menus, &program](const QPoint& at) {
        // The state is taken once, for this opening. popup() below returns at once and `m` is then
        // gone, so the items' handlers capture only the commands and an index, never `m`.
        const RunningMenuState m = menus.PopupMenu1Popup();
        auto* popup = new QMenu(running);
        popup->setObjectName(QStringLiteral("PopupMenu1"));
        // However it goes away (an item chosen, a click elsewhere, Escape); an item's action
        // has run by the time the deferred delete is handled.
        QObject::connect(popup, &QMenu::aboutToHide, popup, &QObject::deleteLater);
        QMenu& menu = *popup;
        QAction* title = menu.addAction(m.title);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        addItem(menu, QStringLiteral("Pause Download"), m.pause, [&menus] { menus.Pause1Click(); });
        addItem(menu, QStringLiteral("Resume Download"), m.resume, [&menus] { menus.Resume1Click(); });
        addItem(menu, QStringLiteral("Reconnect all"), m.reconnect, [&menus] { menus.Reconnectall1Click(); });
        addItem(menu, QStringLiteral("Verify all Chucks"), m.verify, [&menus] { menus.Verifyallchucks1Click(); });
        addItem(menu, QStringLiteral("Refresh informations"), m.refresh, [&menus] { menus.Refreshinformations1Click(); });
        QMenu* rename = menu.addMenu(QStringLiteral("Rename current file to"));
        rename->setEnabled(m.rename);
        for (int i = 0; i < m.renameItems.size(); ++i) {
            // A single & in a menu caption marks a shortcut key and is not shown. "R&B.mp3" is
            // passed as "R&&B.mp3" and appears as "R&B.mp3".
            QAction* a = rename->addAction(QString(m.renameItems[i]).replace('&', QStringLiteral("&&")));
            // The command gets the position in `renameItems`, not the caption, which was altered
            // for display.
            QObject::connect(a, &QAction::triggered, &menu, [&menus, i] { menus.ren2Click(i); });
        }
        QMenu* copy = menu.addMenu(QStringLiteral("Copy link to clipboard"));
        copy->setEnabled(m.copyLink);
        AddCopyLinkItems(*copy, program, {"N11", "N21"}, [&menus](CopyForm form) { return menus.copyRunningLinks(form); });
        AddLookupItem(menu, program, [&menus](const LookupSite& site) { return menus.webLookupAddress(site); })
            ->setEnabled(m.webLookup);
        menu.addSeparator();
        addItem(menu, QStringLiteral("Cancel Download"), m.cancel, [&menus] { menus.CancelDownload1Click(); });
        // A scroll area reports this position relative to its viewport. Mapping it from the list
        // widget would put the menu too high by the height of the header.
        popup->popup(running->viewport()->mapToGlobal(at));
    });
    QObject::connect(finished, &QWidget::customContextMenuRequested, finished, [finished, &menus](const QPoint& at) {
        const FinishedMenuState m = menus.PopupMenu3Popup();
        // This menu can live on the stack because exec() below blocks until it closes, and a
        // chosen item's handler has run by then.
        QMenu menu(finished);
        addItem(menu, QStringLiteral("Save as.. "), m.saveAs, [&menus] { menus.Saveas1Click(); });
        QMenu* save = menu.addMenu(QStringLiteral("Save"));
        save->setEnabled(m.save);
        for (int i = 0; i < m.saveItems.size(); ++i) {
            // Captions exactly as they are: no accelerator characters.
            QAction* a = save->addAction(QString(m.saveItems[i]).replace('&', QStringLiteral("&&")));
            if (i == 0) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
            }
            // As in the rename menu, the command is told the entry's position, so the entries must
            // stay in the order of `saveItems`.
            QObject::connect(a, &QAction::triggered, &menu, [&menus, i] { menus.SaveasClick(i); });
        }
        menu.addSeparator();
        addItem(menu, QStringLiteral("Save all"), m.saveAll, [&menus] { menus.SaveAll1Click(); });
        menu.exec(finished->viewport()->mapToGlobal(at));
    });

    // Grid lines follow the setting for every list of the view.
    auto applyGrids = [&settings, running, finished, users] {
        const bool on = settings.get(S::displaygrids);
        for (ReportListView* v : {running, finished, users}) v->setGridLines(on);
    };
    applyGrids();
    // A listener apart from the one above. Both are called for every changed setting and each
    // skips names that are not its own, so their order does not matter.
    QObject::connect(&settings, &Settings::changed, view, [applyGrids](SettingId name) {
        if (name == S::displaygrids) applyGrids();
    });

    // Done last, so that stored widths, order and sort replace the defaults set while building. It
    // also means that those default widths are not saved as if the user had chosen them.
    keepColumnSettings(running, settings, DlListColumns);
    return view;
}

}  // namespace torvane
