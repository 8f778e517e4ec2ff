#pragma once
// The searches of one connection: starting them, the results the core assigns to them,
// which one is selected, closing them and downloading their results. The Search view
// shows this state; nothing here knows a widget.

#include "search/result_table.h"
#include "search/search_counter.h"
#include "search/search_query.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace torvane {

class Commands;
class Dispatcher;

struct OpenSearch {
    qint32 num = 0;
    QString caption;  // the keywords as typed
};

struct SearchStart {
    enum Outcome { Blank, Invalid, Sent };
    Outcome outcome = Blank;
    qint32 search = 0;  // the new search's number when sent
    QString text;       // Sent: the status line; Invalid: what is wrong, naming the field
};

class Searches : public QObject {
    Q_OBJECT
public:
    explicit Searches(Commands& commands, QObject* parent = nullptr);

    // ResultInfo, SearchResult and the message 3 that carries nothing we use.
    void addDecoders(Dispatcher& dispatcher);
    void onResultInfo(QByteArrayView body);
    void onSearchResult(QByteArrayView body);

    // A new connection numbers its searches from 1 again; both ends of a connection
    // forget every search and result.
    void connected();
    void disconnected();

    // Blank keywords send nothing; a size field that is not a whole number sends nothing
    // and opens no search. Otherwise StartSearch goes out and the search is open; it is
    // selected when it is the only one.
    SearchStart start(const SearchInput& input);
    void extend();

    // Selecting an open search shows its results; other numbers are ignored.
    void select(qint32 search);
    // Sends CloseSearch for the selected search, forgets it and its results, and selects
    // the remaining search when one is left, else the last one. False when none is selected.
    bool closeSelected();

    // Sends DownloadResult for a known result; gives the line for the console and the
    // status bar, or nothing (and sends nothing) when the result is unknown.
    std::optional<QString> download(qint32 result);

    const ResultTable& results() const { return m_results; }
    ResultTable& results() { return m_results; }
    const QList<OpenSearch>& open() const { return m_open; }
    int indexOf(qint32 search) const;
    qint32 selected() const { return m_selected; }  // 0 when none is
    const QList<qint32>& selectedResults() const { return m_results.resultsOf(m_selected); }
    const QString& header() const { return m_header; }
    int counter() const { return m_counter.value(); }

signals:
    void searchOpened(qint32 search, int index);
    void searchClosed(qint32 search, int index);
    void selectionChanged(qint32 search);  // 0: none left; the results panel hides
    void resultClaimed(qint32 search, qint32 result);
    void headerChanged(const QString& text);
    void cleared();  // every search and result is gone

private:
    void setHeader(const QString& text);
    void forgetAll();

    Commands& m_commands;
    SearchCounter m_counter;
    ResultTable m_results;
    QList<OpenSearch> m_open;
    qint32 m_selected = 0;
    QString m_header;
};

}  // namespace torvane
