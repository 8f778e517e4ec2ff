/*
 * Builds a vertical splitter with the upload list above and the shared files below, each under a
 * title bar. The rows come from lists that the program owns and hands out by name; the view adds
 * selection, grid lines and, for the shared files, a context menu. Settings flow both ways: a
 * change of the grid or panel height setting is applied to the widgets, and dragging the splitter
 * writes the panel height back. The two halves must be added in order, since the stretch factors
 * and sizes go by index.
 */
#include "ui/uploads/uploads_view.h"

#include "downloads/download_commands.h"
#include "downloads/downloads.h"
#include "foundation/report_list/report_list.h"
#include "ui/links/link_menu_items.h"
#include "program/program.h"
#include "settings/settings.h"
#include "ui/report_list_view.h"
#include "uploads/uploads.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace torvane {

namespace {

constexpr auto PanelHeight = S::lastuploadpanelheight;
constexpr auto Grids = S::displaygrids;

QLabel* titleBar(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    // A label does not paint its background role by itself; without this the bright text would
    // stand on the normal window colour.
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Dark);
    title->setForegroundRole(QPalette::BrightText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // This height has to match titleHeight in createUploadsView, which adds it to the remembered
    // panel height.
    title->setFixedHeight(20);
    return title;
}

// Wraps the program's list of that name in a view. The grid setting is read once here and again on
// each change of it, so an open view follows the settings; the connection ends with the view.
ReportListView* listView(Program& program, const QString& name, QAbstractItemView::SelectionMode mode,
                         QWidget* parent) {
    auto* view = new ReportListView(program.lists().get(name), parent);
    view->setSelectionMode(mode);
    view->setGridLines(program.settings().get(Grids));
    QObject::connect(&program.settings(), &Settings::changed, view, [view, &program](SettingId setting) {
        if (setting == Grids) view->setGridLines(program.settings().get(Grids));
    });
    return view;
}

// "Copy link to clipboard" with its two link forms; usable while some row is selected.
// The rows are shared downloads: their files are found in the downloads' table.
void addSharedFilesPopup(Program& program, ReportListView* view) {
    auto* popup = new QMenu(view);
    popup->setObjectName(QStringLiteral("sharedfilespopup"));
    QMenu* copy = popup->addMenu(QStringLiteral("Copy link to clipboard"));
    copy->menuAction()->setObjectName(QStringLiteral("copylink1"));
    AddCopyLinkItems(*copy, program, {"ahrefed2ka1", "ed2k1"},
                     [&program](CopyForm form) { return program.downloads().menus().copySharedLinks(form); });
    ReportList& list = view->list();
    // Enables the submenu from the current selection count. A model reset drops the selection
    // without emitting selectionChanged, so resets are followed separately, and so are removed
    // rows; otherwise the entry could stay enabled with nothing selected.
    auto follow = [copy, &list] { copy->menuAction()->setEnabled(list.selectedCount() > 0); };
    follow();
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, popup, follow);
    QObject::connect(&list, &QAbstractItemModel::modelReset, popup, follow);
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, popup, follow);
    // Qt emits customContextMenuRequested only under this policy.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, popup, [view, popup](const QPoint& at) {
        // For a scroll area the position is relative to the viewport, not to the outer widget, so
        // it is mapped from there.
        popup->popup(view->viewport()->mapToGlobal(at));
    });
}

}  // namespace

QWidget* createUploadsView(Program& program, QWidget* parent) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->setObjectName(QStringLiteral("uploadsview"));
    // Neither half can be dragged shut; each stops at its minimum size.
    split->setChildrenCollapsible(false);

    // Upper half: title, then the panel with the refresh row above the list.
    auto* upper = new QWidget(split);
    auto* upperLayout = new QVBoxLayout(upper);
    // With no margins and no spacing, the panel's height is exactly the upper half's height less
    // the title's 20, which the saving and restoring below depend on.
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    upperLayout->addWidget(titleBar(QStringLiteral("  Uploaded files"), upper));
    auto* panel = new QWidget(upper);
    panel->setObjectName(QStringLiteral("uploadpanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto* toolbar = new QWidget(panel);
    toolbar->setFixedHeight(30);
    auto* toolbarLayout = new QHBoxLayout(toolbar);
    toolbarLayout->setContentsMargins(2, 2, 2, 2);
    auto* refresh = new QPushButton(QStringLiteral("Refresh list"), toolbar);
    refresh->setObjectName(QStringLiteral("refreshuploads"));
    refresh->setFlat(true);
    refresh->setFixedWidth(129);
    QObject::connect(refresh, &QPushButton::clicked, &program.uploads(), &Uploads::RefreshList);
    toolbarLayout->addWidget(refresh);
    toolbarLayout->addWidget(new QLabel(QStringLiteral("You must refresh this list manualy"), toolbar));
    toolbarLayout->addStretch();
    panelLayout->addWidget(toolbar);
    panelLayout->addWidget(listView(program, QStringLiteral("uploadlist"), QAbstractItemView::SingleSelection, panel));
    upperLayout->addWidget(panel, 1);

    // Lower half: the downloads the core shares.
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(titleBar(QStringLiteral("  Shared files"), lower));
    ReportListView* sharedView =
        listView(program, QStringLiteral("sharedfileslist"), QAbstractItemView::ExtendedSelection, lower);
    addSharedFilesPopup(program, sharedView);
    lowerLayout->addWidget(sharedView, 1);

    split->addWidget(upper);
    split->addWidget(lower);
    // When the window grows, the lower half takes the extra height and the upload panel keeps its
    // own.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    // The splitter remembers the panel's height; the setting puts it back.
    const int titleHeight = 20;
    auto apply = [split, titleHeight, &program] {
        // The lower half gets at least 60, even while the splitter is still small. With a setting
        // of 200, top is 220: a splitter 600 high gives 220 and 380, one 100 high gives 220 and
        // 60, which QSplitter then scales to fit.
        const int total = std::max(split->height(), program.settings().get(PanelHeight) + titleHeight + 60);
        const int top = program.settings().get(PanelHeight) + titleHeight;
        split->setSizes({top, total - top});
    };
    apply();
    QObject::connect(&program.settings(), &Settings::changed, split, [apply](SettingId name) {
        if (name == PanelHeight) apply();
    });
    // Stores the panel's height without its title: an upper half of 220 is saved as 200. Applying
    // that value gives 220 again, so a change signal caused by this write leaves the splitter
    // where it was dragged.
    QObject::connect(split, &QSplitter::splitterMoved, split, [panel, &program] {
        program.settings().set(PanelHeight, panel->height());
    });
    return split;
}

}  // namespace torvane
