/*
 * Feeds a report list from the selected search. Its rows carry only result numbers; cellText looks
 * up the record and formats it when the list asks. Signals from Searches refill, empty or extend
 * the rows, and a change of the size unit refills them too.
 */
#include "search/result_list.h"

#include "foundation/report_list/list_definition.h"
#include "foundation/report_list/report_list.h"
#include "search/result_texts.h"
#include "search/searches.h"
#include "settings/settings.h"

namespace torvane {

namespace {

using R = SortRule;
// The columns must keep the order of result_column, because cellText passes the list's column
// index straight on to ResultCellText.
const ListDefinition SearchResultDefinition{
    "searchresult",
    {{"ID", 50, R::Size}, {"Network", 60, R::Text}, {"Filename", FillWidth, R::Text}, {"Filesize", 70, R::Size},
     {"Availibility", 50, R::Size}, {"Mediatype", 80, R::Text}},
    ReportList::SortStyle::FlagPerColumn,
    {1, 2, 5}};

}  // namespace

ResultList::ResultList(Searches& searches, const NetworkTable& networks, const Settings& settings, QObject* parent)
    : QObject(parent), m_searches(searches), m_list(*MakeReportList(SearchResultDefinition, this)),
      m_networks(networks), m_settings(settings) {
    m_list.setRowSource(this);
    connect(&searches, &Searches::selectionChanged, this, [this] { refill(); });
    connect(&searches, &Searches::cleared, this, [this] { m_list.clear(); });
    connect(&searches, &Searches::resultClaimed, this, [this](qint32 search, qint32 result) {
        // A claim by another search adds no row; refill() brings its results in once that search
        // is selected.
        if (search == m_searches.selected()) m_list.addRecordRow(result);
    });
    connect(&settings, &Settings::changed, this, [this](SettingId id) {
        if (id == S::sizeinbyte) refill();
    });
}

ResultList::~ResultList() {
    // The list is held by reference and does not go with this object's members, so it must lose
    // its rows and its pointer to this row source first.
    m_list.clear();
    m_list.setRowSource(nullptr);
}

void ResultList::refill() {
    m_list.clear();
    const QList<qint32>& results = m_searches.selectedResults();
    if (results.isEmpty()) return;
    // Widens the 32-bit result numbers to the list's 64-bit row ids; cellText narrows them back.
    m_list.addRecordRows(QList<qint64>(results.cbegin(), results.cend()));
}

QString ResultList::cellText(qint64 id, int column) const {
    // A closed search's rows may be asked for once more while the list is refilled.
    const result_info* r = m_searches.results().find(qint32(id));
    if (!r) return QString();
    return ResultCellText(*r, column, {&m_networks, m_settings.get(S::sizeinbyte)});
}

}  // namespace torvane
