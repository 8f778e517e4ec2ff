#include "program/report_lists.h"

namespace torvane {

namespace {

constexpr int Fill = -1;
using R = SortRule;

QList<ListDefinition> makeDefinitions() {
    const auto owner = ReportList::SortStyle::Toggle;
    return {
        {"options", {{"Option", 150, R::Text}, {"Value", Fill, R::Text}}},
        {"serverlist",
         {{"ID", 40, R::BuiltIn}, {"", 19, R::BuiltIn}, {"Network", 16, R::BuiltIn},
          {"Address", 120, R::BuiltIn}, {"State", 80, R::BuiltIn}, {"Users", 50, R::BuiltIn},
          {"Files", 50, R::BuiltIn}, {"Info", Fill, R::BuiltIn}},
         owner},
        {"searchresult",
         {{"ID", 50, R::Size}, {"Network", 60, R::Text}, {"Filename", Fill, R::Text},
          {"Filesize", 70, R::Size}, {"Availibility", 50, R::Size}, {"Mediatype", 80, R::Text}}},
        {"dllist",
         {{"ID", 30, R::BuiltIn}, {"Network", 60, R::BuiltIn}, {"Filename", Fill, R::BuiltIn},
          {"Chunks", 100, R::BuiltIn}, {"Percent", 50, R::BuiltIn}, {"Availibility", 50, R::BuiltIn},
          {"Downloaded", 80, R::BuiltIn}, {"FileSize", 80, R::BuiltIn}, {"Rate", 70, R::BuiltIn},
          {"Srcs", 40, R::BuiltIn}, {"Time", 70, R::BuiltIn}},
         owner},
        {"downloaded", {{"ID", 30, R::Size}, {"Filename", Fill, R::Text}, {"FileSize", 80, R::Text}}},
        {"users", {{"", 1, R::Size}, {"User", Fill, R::Text}, {"State", 100, R::Text}}},
        {"uploadlist",
         {{"ID", 50, R::Size}, {"Filename", Fill, R::Text}, {"Requests", 69, R::Size},
          {"Uploaded", 80, R::Size}, {"Filesize", 70, R::Size}, {"Uploadratio", 70, R::Size}}},
        {"sharedfileslist", {{"ID", 50, R::Size}, {"Filename", Fill, R::Text}, {"FileSize", 80, R::Text}}},
        {"friendsuserlist", {{"", 1, R::Size}, {"User", Fill, R::Text}}},
        {"browsefileslist", {{"ID", 50, R::Size}, {"Filename", Fill, R::Text}, {"Filesize", 70, R::Size}}},
    };
}

}  // namespace

const QList<ListDefinition>& ReportLists::definitions() {
    static const QList<ListDefinition> defs = makeDefinitions();
    return defs;
}

ReportLists::ReportLists(QObject* parent) : QObject(parent) {
    for (const ListDefinition& def : definitions()) {
        QList<ReportList::Column> columns;
        for (const ListColumn& c : def.columns) columns.append({c.caption, c.width});
        auto* list = new ReportList(def.name, columns, this);
        list->setSortStyle(def.style);
        for (int i = 0; i < def.columns.size(); ++i) list->setColumnOrder(i, cellOrderFor(def.columns[i].sort));
        m_lists.insert(def.name, list);
    }
}

ReportList& ReportLists::get(const QString& name) const {
    ReportList* list = m_lists.value(name, nullptr);
    Q_ASSERT_X(list, "ReportLists::get", qPrintable(name));
    return *list;
}

QStringList ReportLists::names() const {
    QStringList out;
    for (const ListDefinition& def : definitions()) out << def.name;
    return out;
}

}  // namespace torvane
