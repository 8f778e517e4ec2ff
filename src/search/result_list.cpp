#include "search/result_list.h"

#include "foundation/report_list/report_list.h"
#include "search/result_texts.h"
#include "search/searches.h"
#include "settings/settings.h"

namespace torvane {

namespace {

QStringList rowTexts(const result_info& result, const ResultTextOptions& options) {
    QStringList texts;
    texts.reserve(result_column::Count);
    for (int c = 0; c < result_column::Count; ++c) texts.append(ResultCellText(result, c, options));
    return texts;
}

}  // namespace

ResultList::ResultList(Searches& searches, ReportList& list, const NetworkTable& networks, const Settings& settings,
                       QObject* parent)
    : QObject(parent), m_searches(searches), m_list(list), m_networks(networks), m_settings(settings) {
    connect(&searches, &Searches::selectionChanged, this, [this] { refill(); });
    connect(&searches, &Searches::cleared, this, [this] { m_list.clear(); });
    connect(&searches, &Searches::resultClaimed, this, [this](qint32 search, qint32 result) {
        if (search == m_searches.selected()) append(result);
    });
    connect(&settings, &Settings::changed, this, [this](const QString& name) {
        if (name == QLatin1String("sizeinbyte")) refill();
    });
}

void ResultList::refill() {
    m_list.clear();
    const ResultTextOptions options{&m_networks, m_settings.flag(QStringLiteral("sizeinbyte"))};
    const QList<qint32>& results = m_searches.selectedResults();
    QList<QStringList> rows;
    rows.reserve(results.size());
    for (qint32 num : results)
        if (const result_info* r = m_searches.results().find(num)) rows.append(rowTexts(*r, options));
    if (!rows.isEmpty()) m_list.appendRowTexts(rows);
}

void ResultList::append(qint32 result) {
    const result_info* r = m_searches.results().find(result);
    if (!r) return;
    const ResultTextOptions options{&m_networks, m_settings.flag(QStringLiteral("sizeinbyte"))};
    m_list.appendRowTexts({rowTexts(*r, options)});
}

}  // namespace torvane
