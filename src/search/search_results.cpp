/*
 * Builds the report list of search results from a constant column definition and holds it by
 * reference.
 */
#include "search/search_results.h"

#include "foundation/report_list/list_definition.h"

namespace torvane {

namespace {

using R = SortRule;
// Filename has FillWidth in place of a pixel width.
const ListDefinition SearchResultDefinition{
    "searchresult",
    {{"ID", 50, R::Size}, {"Network", 60, R::Text}, {"Filename", FillWidth, R::Text}, {"Filesize", 70, R::Size},
     {"Availibility", 50, R::Size}, {"Mediatype", 80, R::Text}}};

}  // namespace

SearchResults::SearchResults(QObject* parent)
    : QObject(parent), m_searchresult(*MakeReportList(SearchResultDefinition, this)) {}

}  // namespace torvane
