#pragma once
// The result list `searchresult`, kept showing the results of the selected search: refilled when the
// selection changes, one row appended when the selected search claims a result,
// emptied when the searches are forgotten. Its rows refer to the result records; the
// cell texts are formatted by ResultCellText when the list asks for them.

#include "foundation/report_list/report_row_source.h"

#include <QObject>

namespace torvane {

class NetworkTable;
class ReportList;
class Searches;
class Settings;

class ResultList : public QObject, public ReportRowSource {
    Q_OBJECT
public:
    ResultList(Searches& searches, const NetworkTable& networks, const Settings& settings, QObject* parent = nullptr);
    ~ResultList() override;

    ReportList& searchresult() const { return m_list; }

    // Rebuilds every row from the selected search (also after a change of the size unit).
    void refill();

    QString cellText(qint64 id, int column) const override;

private:
    Searches& m_searches;
    ReportList& m_list;
    const NetworkTable& m_networks;
    const Settings& m_settings;
};

}  // namespace torvane
