#pragma once
// The search subsystem's results: the list `searchresult` of the Search view.

#include <QObject>

namespace torvane {

class ReportList;

class SearchResults : public QObject {
    Q_OBJECT
public:
    explicit SearchResults(QObject* parent = nullptr);

    ReportList& searchresult() const { return m_searchresult; }

private:
    ReportList& m_searchresult;
};

}  // namespace torvane
