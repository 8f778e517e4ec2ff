/*
 * Keeps the open searches, their results and the selection in step with the core's messages and
 * the user's actions. A result is first stored unread, then claimed by a search number, and can
 * afterwards be downloaded by its own number. Every change of state is told through signals, and a
 * selection of 0 means that no search is selected.
 */
#include "search/searches.h"

#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "search/result_messages.h"
#include "search/result_texts.h"

namespace torvane {

Searches::Searches(Commands& commands, QObject* parent) : QObject(parent), m_commands(commands) {}

void Searches::addDecoders(Dispatcher& dispatcher) {
    dispatcher.add(opcode::ResultInfo, [this](QByteArrayView b) { onResultInfo(b); });
    dispatcher.add(opcode::SearchResult, [this](QByteArrayView b) { onSearchResult(b); });
    dispatcher.add(opcode::Unnamed3, [](QByteArrayView) {});
}

void Searches::onResultInfo(QByteArrayView body) {
    // Checked whole now, read when first shown: most results of a login are dropped unread.
    m_results.addUnread(CheckResultInfo(body), body);
}

void Searches::onSearchResult(QByteArrayView body) {
    const SearchResultMessage m = DecodeSearchResult(body);
    // Three cases follow: no value, where nothing is claimed; -1, a result still unclaimed; any
    // other number, the search that holds it.
    const std::optional<qint32> claimant = m_results.searchOf(m.result);
    // With no search open, or for a search that is closed, nobody could ever show the
    // result: it is dropped instead of staying until the connection ends.
    if (m_selected == 0 || (claimant == -1 && indexOf(m.search) < 0)) {
        m_results.remove(m.result);
        return;
    }
    if (claimant && *claimant != -1) return;  // the first search to claim it keeps it
    if (claimant) {
        m_results.claim(m.result, m.search);
        emit resultClaimed(m.search, m.result);
    }
    // The count is the selected search's, whichever search claimed the result.
    setHeader(ResultsHeaderText(int(selectedResults().size())));
}

void Searches::connected() {
    m_counter.reset();
    forgetAll();
}

void Searches::disconnected() { forgetAll(); }

void Searches::forgetAll() {
    m_results.clear();
    m_open.clear();
    m_selected = 0;
    m_header.clear();
    // Emitted last, so a slot that reads back finds no search, result, selection or header.
    // Neither selectionChanged nor headerChanged is sent here.
    emit cleared();
}

SearchStart Searches::start(const SearchInput& input) {
    if (input.keywords.trimmed().isEmpty()) return {};
    const BuiltQuery query = BuildSearchQuery(input);
    if (!query.ok()) return {SearchStart::Invalid, 0, query.error};
    // Taken only after the input has passed, so a rejected query uses up no number.
    const qint32 n = m_counter.next();
    m_open.append({n, input.keywords});
    emit searchOpened(n, int(m_open.size()) - 1);
    if (m_open.size() == 1) {
        m_selected = n;
        emit selectionChanged(n);
        setHeader(QStringLiteral("Results"));
    }
    m_commands.StartSearch(n, query.tree);
    return {SearchStart::Sent, n, QStringLiteral("Searching for: ") + input.keywords};
}

void Searches::extend() { m_commands.ExtendSearch(); }

int Searches::indexOf(qint32 search) const {
    for (int i = 0; i < m_open.size(); ++i)
        if (m_open[i].num == search) return i;
    return -1;
}

void Searches::select(qint32 search) {
    if (indexOf(search) < 0) return;
    m_selected = search;
    emit selectionChanged(search);
    setHeader(ResultsHeaderText(int(selectedResults().size())));
}

bool Searches::closeSelected() {
    const int index = indexOf(m_selected);
    if (index < 0) return false;
    // Copied because m_selected is zeroed before searchClosed carries the number.
    const qint32 search = m_selected;
    m_commands.CloseSearch(search);
    m_results.removeSearch(search);
    m_open.removeAt(index);
    // Zeroed before the signal, so its slots see no selection instead of a number that is no
    // longer open.
    m_selected = 0;
    emit searchClosed(search, index);
    if (m_open.isEmpty()) {
        emit selectionChanged(0);
        return true;
    }
    select(m_open.size() == 1 ? m_open.first().num : m_open.last().num);
    return true;
}

std::optional<QString> Searches::download(qint32 result) {
    const result_info* record = m_results.find(result);
    if (!record) return std::nullopt;
    m_commands.DownloadResult(result);
    return DownloadingText(*record);
}

void Searches::setHeader(const QString& text) {
    if (text == m_header) return;
    m_header = text;
    emit headerChanged(text);
}

}  // namespace torvane
