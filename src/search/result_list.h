#pragma once
// Keeps the result list showing the results of the selected search: refilled when the
// selection changes, one row appended when the selected search claims a result,
// emptied when the searches are forgotten. Cell texts come from ResultCellText.

#include <QObject>

namespace torvane {

class NetworkTable;
class ReportList;
class Searches;
class Settings;

class ResultList : public QObject {
    Q_OBJECT
public:
    ResultList(Searches& searches, ReportList& list, const NetworkTable& networks, const Settings& settings,
               QObject* parent = nullptr);

    // Rebuilds every row from the selected search (also after a change of the size unit).
    void refill();

private:
    void append(qint32 result);

    Searches& m_searches;
    ReportList& m_list;
    const NetworkTable& m_networks;
    const Settings& m_settings;
};

}  // namespace torvane
