/*
 * Builds the query panel and the results area and connects both to the program's Searches. The
 * query panel gathers its fields into a SearchInput, starts the search and reports the outcome as
 * status text or as a message. Tabs are not made by the click that starts a search: signals from
 * Searches insert, remove and select them, while a tab the user picks goes back through select().
 * A shared flag keeps these two directions apart. The connected lambdas hold references to the
 * program and its lists, which therefore must outlive the widgets.
 */
#include "ui/search/search_view.h"

#include "foundation/prompter.h"
#include "program/program.h"
#include "program/result_links.h"
#include "search/result_list.h"
#include "search/searches.h"
#include "ui/links/link_menu_items.h"
#include "ui/report_list_view.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace torvane {

namespace {

QLineEdit* sizeField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(245);
    // Digits only; anything else typed is swallowed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QComboBox* multiplier(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The order matters: startSearch casts the entry's index straight to SizeUnit, so an entry
    // added or moved here needs the same change in that enum. The preset index 2 is "mb".
    box->addItems({QStringLiteral("bytes"), QStringLiteral("kb"), QStringLiteral("mb")});
    box->setCurrentIndex(2);
    return box;
}

QToolButton* flatButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* makeQueryPanel(Program& program, QWidget* parent) {
    auto* query = new QWidget(parent);
    query->setObjectName(QStringLiteral("searchquery"));
    query->setFixedWidth(210);
    auto* layout = new QVBoxLayout(query);
    layout->setContentsMargins(6, 6, 6, 6);

    layout->addWidget(new QLabel(QStringLiteral("Search for:"), query));
    auto* keywords = new QLineEdit(query);
    keywords->setObjectName(QStringLiteral("searchstring"));
    keywords->setMaxLength(254);
    layout->addWidget(keywords);

    auto* buttons = new QHBoxLayout;
    QToolButton* search = flatButton("SpeedButton1", QStringLiteral("Search"), query);
    search->setAutoRaise(false);
    QToolButton* extend = flatButton("SpeedButton2", QStringLiteral("Extend..."), query);
    extend->setAutoRaise(false);
    buttons->addWidget(search, 1);
    buttons->addWidget(extend, 1);
    search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    extend->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addLayout(buttons);
    QObject::connect(extend, &QToolButton::clicked, query, [&program] { program.searches().extend(); });

    auto* optionsLabel = new QLabel(query);
    optionsLabel->setObjectName(QStringLiteral("optionslbl"));
    // The label holds an HTML anchor, and activating it is what folds the options in and out, so
    // it needs rich text and the link interaction flags below.
    optionsLabel->setTextFormat(Qt::RichText);
    optionsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(optionsLabel);

    auto* more = new QWidget(query);
    more->setObjectName(QStringLiteral("moreoptions"));
    auto* form = new QFormLayout(more);
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    auto* media = new QComboBox(more);
    media->setObjectName(QStringLiteral("searchmedia"));
    media->setEditable(true);
    media->addItems({"All", "Audio", "Video", "Program", "Image", "Documentation", "Collection"});
    media->lineEdit()->setMaxLength(254);
    media->setInsertPolicy(QComboBox::NoInsert);  // a typed media text is sent, not kept as an entry
    media->setCurrentIndex(0);
    form->addRow(media);
    struct SizeControls {
        QLineEdit* field;
        QComboBox* unit;
    };
    // Captures locals by reference and is therefore only for use inside this function. The
    // returned pointers can be copied freely, since the widgets belong to their Qt parents.
    auto sizeRow = [&](const QString& label, const char* field, const char* multi) {
        const SizeControls controls{sizeField(field, more), multiplier(multi, more)};
        auto* row = new QHBoxLayout;
        row->addWidget(controls.field, 1);
        row->addWidget(controls.unit);
        form->addRow(label, row);
        return controls;
    };
    const SizeControls min = sizeRow(QStringLiteral("Minimum filesize:"), "searchminsize", "searchminsizemulti");
    const SizeControls max = sizeRow(QStringLiteral("Maximum filesize:"), "searchmaxsize", "searchmaxsizemulti");
    more->setVisible(false);
    layout->addWidget(more);
    layout->addStretch(1);

    auto showOptions = [optionsLabel, more](bool on) {
        more->setVisible(on);
        optionsLabel->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(on ? QStringLiteral("Options &lt;&lt;")
                                                                        : QStringLiteral("Options &gt;&gt;")));
    };
    showOptions(false);
    // Asks whether the options would show if their parent did. Plain isVisible would be false
    // whenever the whole search page is hidden, whatever the fold state.
    QObject::connect(optionsLabel, &QLabel::linkActivated, query,
                     [showOptions, more] { showOptions(!more->isVisibleTo(more->parentWidget())); });

    auto startSearch = [&program, keywords, more, media, min, max] {
        SearchInput input;
        input.keywords = keywords->text();
        // The size and media fields below are passed on even when the options are folded; this
        // flag tells Searches which case it is.
        input.optionsShown = more->isVisibleTo(more->parentWidget());
        // A text typed into the box selects no entry, even one that reads like an entry.
        input.mediaEntry = media->lineEdit()->isModified() ? -1 : media->currentIndex();
        input.mediaText = media->currentText();
        input.minSize = min.field->text();
        input.minUnit = SizeUnit(min.unit->currentIndex());
        input.maxSize = max.field->text();
        input.maxUnit = SizeUnit(max.unit->currentIndex());
        const SearchStart started = program.searches().start(input);
        // An outcome that is neither Sent nor Invalid shows nothing here.
        if (started.outcome == SearchStart::Sent)
            program.shell().setStatusText(started.text);
        else if (started.outcome == SearchStart::Invalid)
            program.prompter().message(started.text);
    };
    QObject::connect(search, &QToolButton::clicked, query, startSearch);
    // Return in the keyword field takes the same path as the Search button; the size fields have
    // no such connection.
    QObject::connect(keywords, &QLineEdit::returnPressed, query, startSearch);
    return query;
}

QWidget* makeResultsArea(Program& program, QWidget* parent) {
    auto* area = new QWidget(parent);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tabs = new QTabBar(area);
    tabs->setObjectName(QStringLiteral("searchtab"));
    tabs->setShape(QTabBar::RoundedWest);
    tabs->setExpanding(false);
    layout->addWidget(tabs, 0, Qt::AlignTop);

    auto* pan = new QWidget(area);
    pan->setObjectName(QStringLiteral("searchpan"));
    auto* panLayout = new QVBoxLayout(pan);
    panLayout->setContentsMargins(0, 0, 0, 0);
    panLayout->setSpacing(0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Results"), pan);
    title->setObjectName(QStringLiteral("Panel11"));
    title->setFrameShape(QFrame::StyledPanel);
    title->setMargin(3);
    header->addWidget(title, 1);
    QToolButton* close = flatButton("SpeedButton3", QStringLiteral("X"), pan);
    header->addWidget(close);
    panLayout->addLayout(header);

    ReportList& results = program.resultList().searchresult();
    auto* view = new ReportListView(results, pan);
    // Several rows can be selected at once, which the Download and copy items below rely on.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->fitColumnTo(3, QStringLiteral("888.88 MB"));
    // Widens column 4 to its own caption. Reading it by index requires the result list to have at
    // least five columns.
    view->fitColumnTo(4, results.columns().at(4).caption);
    panLayout->addWidget(view, 1);
    layout->addWidget(pan, 1);
    layout->addStretch(0);  // takes the room while the results panel is hidden
    pan->setVisible(false);  // until the first search opens

    // The tabs mirror the open searches; each carries its search number.
    Searches& searches = program.searches();
    // Held by shared pointer because the lambdas below outlive this function and a captured
    // reference to a local would dangle.
    auto syncing = std::make_shared<bool>(false);  // the bar follows the searches, not the user
    // Finds a tab by the search number stored in it, as positions shift when tabs come and go; -1
    // if no tab carries that number.
    auto tabOf = [tabs](qint32 search) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toInt() == search) return i;
        return -1;
    };
    // The index is the search's place in open(), so the search must already be listed there when
    // the signal comes. Inserting at that same place keeps tabs and open searches in one order,
    // which searchClosed relies on to remove by index.
    QObject::connect(&searches, &Searches::searchOpened, tabs, [tabs, syncing, &searches](qint32 search, int index) {
        // Puts back the earlier value rather than plain false, so a handler that runs inside
        // another one does not lift the guard too soon.
        const QScopedValueRollback<bool> guard(*syncing, true);
        const int at = tabs->insertTab(index, searches.open().at(index).caption);
        tabs->setTabData(at, search);
        // Only a first tab is made current here. With others present the current tab stays, and
        // selectionChanged moves it if the new search is to be selected.
        tabs->setCurrentIndex(tabs->count() == 1 ? at : tabs->currentIndex());
    });
    QObject::connect(&searches, &Searches::searchClosed, tabs, [tabs, syncing](qint32, int index) {
        const QScopedValueRollback<bool> guard(*syncing, true);
        // Removing the current tab makes the bar choose a neighbour and announce it; the guard
        // keeps that from being taken for a user's choice.
        tabs->removeTab(index);
    });
    QObject::connect(&searches, &Searches::selectionChanged, tabs, [tabs, pan, syncing, tabOf](qint32 search) {
        const QScopedValueRollback<bool> guard(*syncing, true);
        const int index = tabOf(search);
        if (index >= 0) tabs->setCurrentIndex(index);
        // Search number 0 means that none is selected, and the results panel is hidden.
        pan->setVisible(search != 0);
    });
    QObject::connect(&searches, &Searches::cleared, tabs, [tabs, pan, syncing] {
        const QScopedValueRollback<bool> guard(*syncing, true);
        while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
        pan->setVisible(false);
    });
    QObject::connect(tabs, &QTabBar::currentChanged, tabs, [tabs, syncing, &searches](int index) {
        // Passes on only what the user picked. The index is -1 once the bar has no tabs left, and
        // there is no tab data to read then.
        if (*syncing || index < 0) return;
        searches.select(tabs->tabData(index).toInt());
    });
    QObject::connect(&searches, &Searches::headerChanged, title, &QLabel::setText);
    QObject::connect(close, &QToolButton::clicked, pan, [&searches] { searches.closeSelected(); });

    auto* menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("PopupMenu7"));
    QAction* download = menu->addAction(QStringLiteral("Download"));
    download->setObjectName(QStringLiteral("Download1"));
    // The links and the look-up find a row's file in the result table by its ID.
    const RowFile fileOf = ResultFileOfRow(program.searches().results(), results);
    QAction* lookup = AddLookupItem(*menu, program, [&results, fileOf](const LookupSite& site) {
        return SelectedLookupAddress(results, site, fileOf);
    });
    lookup->setObjectName(QStringLiteral("webLookup"));
    QMenu* copy = menu->addMenu(QStringLiteral("Copy link to clipboard"));
    copy->menuAction()->setObjectName(QStringLiteral("Copylinktoclipboard3"));
    AddCopyLinkItems(*copy, program, {"ahrefed2ka2", "ed2k2"},
                     [&results, fileOf](CopyForm form) { return CopySelectedLinks(results, form, fileOf); });
    // Sets the menu's state from the selection: with three rows selected, Download and the copy
    // menu are enabled but the look-up is not, as it takes exactly one row. It runs once now and
    // again each time the menu is about to open, so changes of selection in between need no
    // handling.
    auto follow = [&program, &results, download, lookup, copy] {
        const int selected = results.selectedCount();
        download->setEnabled(selected > 0);
        copy->menuAction()->setEnabled(selected > 0);
        lookup->setEnabled(selected == 1);
        lookup->setText(LookupItemCaption(program));
    };
    follow();
    QObject::connect(menu, &QMenu::aboutToShow, view, follow);
    // Starts the download of one row, using the number in the row's caption as the result ID. A
    // returned line is added to the console and handed back so the caller can show it elsewhere
    // too; nullopt means there is nothing to report.
    auto downloadRow = [&program, &results](int row) -> std::optional<QString> {
        const std::optional<QString> line = program.searches().download(results.caption(row).toInt());
        if (line) program.console().addLine(*line);
        return line;
    };
    QObject::connect(download, &QAction::triggered, view, [&program, &results, downloadRow] {
        for (int row : results.selectedRows())
            if (const std::optional<QString> line = downloadRow(row)) program.shell().setStatusText(*line);
    });
    // Takes the first selected row, not the clicked index, and leaves the status text alone.
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [&results, downloadRow] {
        const QList<int> rows = results.selectedRows();
        if (!rows.isEmpty()) downloadRow(rows.first());
    });
    view->setPopupMenu(menu);
    return area;
}

}  // namespace

// Create the view before the first search opens: tabs come only from signals, so searches that are
// already open would get none.
QWidget* createSearchView(Program& program, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("search"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeQueryPanel(program, panel));
    layout->addWidget(makeResultsArea(program, panel), 1);
    return panel;
}

}  // namespace torvane
