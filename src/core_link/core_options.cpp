#include "core_link/core_options.h"

#include "foundation/text/raw_text.h"
#include "core_link/link_hooks.h"
#include "foundation/prompter.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"

#include <algorithm>
#include <optional>

namespace torvane {

namespace {

// Core options that tick a "Basic core" box, and the box.
struct FlagOption {
    const char* option;
    const char* setting;
};
const FlagOption FlagOptions[] = {
    {"enable_donkey", "edonkey"},
    {"enable_overnet", "eovernet"},
    {"overnet_search_keyword", "overnet_keywords"},
    {"enable_opennap", "eopennap"},
    {"enable_soulseek", "esoulseek"},
    {"enable_gnutella", "egnutella"},  // sent back as enable_limewire
    {"enable_directconnect", "edc"},
    {"enable_bittorrent", "ebittorrent"},
    {"enable_fasttrack", "efasttrack"},
    {"auto_commit", "autocommit"},
};

const FlagOption NumberOptions[] = {
    {"max_opened_connections", "maxcon"},
    {"max_hard_upload_rate", "maxupload"},
};

bool isDigits(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QByteArray withoutSign(const QByteArray& text) {
    return (text.startsWith('-') || text.startsWith('+')) ? text.mid(1) : text;
}

std::optional<qint32> decimalInteger(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (!isDigits(withoutSign(text))) return std::nullopt;
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

// "TRUE"/"FALSE" in any letter case, or a number (0 is false).
std::optional<bool> optionFlag(const QByteArray& raw) {
    if (raw.compare("true", Qt::CaseInsensitive) == 0) return true;
    if (raw.compare("false", Qt::CaseInsensitive) == 0) return false;
    const QByteArray text = withoutSign(raw.trimmed());
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    const QByteArray fraction = dot < 0 ? QByteArray("0") : text.mid(dot + 1);
    if (!isDigits(whole) || !(fraction.isEmpty() || isDigits(fraction))) return std::nullopt;
    const auto nonZero = [](const QByteArray& digits) {
        return std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
    };
    return nonZero(whole) || nonZero(fraction);
}

// A "Basic core" option whose value does not convert makes the whole record malformed.
void requireConvertible(const QByteArray& name, const QByteArray& value) {
    for (const FlagOption& f : FlagOptions)
        if (name == f.option && !optionFlag(value)) throw DecodeError("option value is not a boolean");
    for (const FlagOption& f : NumberOptions)
        if (name == f.option && !decimalInteger(value)) throw DecodeError("option value is not a decimal integer");
}

QByteArray flagText(bool on) { return on ? QByteArrayLiteral("True") : QByteArrayLiteral("False"); }

const QString EditPrefix = QStringLiteral("Edit value of ");

}  // namespace

const char* const CoreOptions::NetworkBoxes[9] = {
    "edonkey", "eopennap", "edc", "egnutella", "efasttrack", "ebittorrent", "esoulseek", "eovernet",
    "overnet_keywords",
};

CoreOptions::CoreOptions(Settings& settings, Prompter& prompter, Commands& commands, Dispatcher& dispatcher,
                         LinkHooks& hooks, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_prompter(prompter),
      m_commands(commands),
      m_list(*MakeReportList({"options", {{"Option", 150, SortRule::Text}, {"Value", FillWidth, SortRule::Text}}},
                             this)) {
    dispatcher.add(opcode::OptionsInfo, [this](QByteArrayView body) { decodeOptionsInfo(body); });
    hooks.onDisconnected(DisconnectStep::ListRows, [this] { m_list.clear(); });
    hooks.onDisconnected(DisconnectStep::ClientNameAndIp, [this] { clearBasicCoreFields(); });
    hooks.onDisconnected(DisconnectStep::NetworkBoxes, [this] { resetNetworkBoxes(); });
}

int CoreOptions::findOption(const QByteArray& name) const {
    // The caption index finds the row; the kept bytes decide, since two different byte
    // strings can look alike on screen.
    const int row = m_list.findRow(DisplayText(name));
    if (row < 0) return -1;
    if (m_list.rowData(row, ReportList::OwnerRole).toByteArray() == name) return row;
    for (int r = 0; r < m_list.count(); ++r)
        if (m_list.rowData(r, ReportList::OwnerRole).toByteArray() == name) return r;
    return -1;
}

QByteArray CoreOptions::optionValue(const QByteArray& name) const {
    const int row = findOption(name);
    return row < 0 ? QByteArray() : m_list.cellData(row, 1, ReportList::OwnerRole).toByteArray();
}

void CoreOptions::decodeOptionsInfo(QByteArrayView body) {
    WireReader in(body, 2);
    // Cores count their pairs right, so fewer pairs than the count is a record cut short;
    // pairs past the count are read all the same, to the end of the body.
    const int count = in.int16();
    QList<std::pair<QByteArray, QByteArray>> pairs;
    while (pairs.size() < count || !in.atEnd()) {
        QByteArray name = in.string();
        QByteArray value = in.string();
        if (in.overrun()) break;
        pairs.append({std::move(name), std::move(value)});
    }
    in.requireComplete();
    for (const auto& [name, value] : pairs) requireConvertible(name, value);
    for (const auto& [name, value] : pairs) applyPair(name, value);
}

void CoreOptions::applyPair(const QByteArray& name, const QByteArray& value) {
    int row = findOption(name);
    if (row < 0) {
        row = m_list.addRow(DisplayText(name), {DisplayText(value)});
        m_list.setRowData(row, ReportList::OwnerRole, name);
    } else {
        m_list.setText(row, 1, DisplayText(value));
    }
    m_list.setCellData(row, 1, ReportList::OwnerRole, value);

    Settings& settings = m_settings;
    if (name == "client_name") {
        m_clientNameBytes = value;
        settings.set(QStringLiteral("curclientname"), DisplayText(value));
    } else if (name == "client_ip") {
        settings.set(QStringLiteral("curip"), DisplayText(value));
    }
    // requireConvertible let only values through that convert.
    for (const FlagOption& f : FlagOptions)
        if (name == f.option) settings.set(QLatin1String(f.setting), optionFlag(value).value_or(false));
    for (const FlagOption& f : NumberOptions)
        if (name == f.option) settings.set(QLatin1String(f.setting), decimalInteger(value).value_or(0));
}

QString CoreOptions::editItemText() const {
    const QList<int> rows = m_list.selectedRows();
    if (rows.isEmpty()) return QStringLiteral("-- nothing selected --");
    return EditPrefix + m_list.caption(rows.first());
}

bool CoreOptions::editItemEnabled() const { return !m_list.selectedRows().isEmpty(); }

void CoreOptions::editSelectedOption() {
    const QList<int> rows = m_list.selectedRows();
    if (rows.isEmpty()) return;
    const int row = rows.first();
    const QByteArray name = m_list.rowData(row, ReportList::OwnerRole).toByteArray();
    const QByteArray rawValue = m_list.cellData(row, 1, ReportList::OwnerRole).toByteArray();
    const QString shown = m_list.text(row, 1);
    const QString title = EditPrefix + m_list.caption(row);
    // Cancel gives back the prefilled value, which is then sent again unchanged.
    const QString answer = m_prompter.askText(title, title, shown).value_or(shown);
    if (answer.isEmpty()) return;
    m_commands.SetCoreOption(name, answer == shown ? rawValue : answer.toUtf8());
}

QByteArray CoreOptions::textSetting(const QString& setting) const {
    const QString text = m_settings.text(setting);
    if (setting == QLatin1String("curclientname") && !m_clientNameBytes.isEmpty() &&
        DisplayText(m_clientNameBytes) == text)
        return m_clientNameBytes;
    return text.toUtf8();
}

void CoreOptions::sendSettingsToCore() {
    const Settings& s = m_settings;
    Commands& c = m_commands;
    auto flag = [&](const char* setting) { return flagText(s.flag(QLatin1String(setting))); };
    c.SetCoreOption("client_name", textSetting(QStringLiteral("curclientname")));
    c.SetCoreOption("enable_donkey", flag("edonkey"));
    c.SetCoreOption("auto_commit", flag("autocommit"));
    c.SetCoreOption("enable_opennap", flag("eopennap"));
    c.SetCoreOption("enable_soulseek", flag("esoulseek"));
    c.SetCoreOption("enable_limewire", flag("egnutella"));
    c.SetCoreOption("enable_directconnect", flag("edc"));
    c.SetCoreOption("enable_bittorrent", flag("ebittorrent"));
    c.SetCoreOption("enable_fasttrack", flag("efasttrack"));
    c.SetCoreOption("overnet_search_keyword", flag("overnet_keywords"));
    c.SetCoreOption("enable_overnet", flag("eovernet"));
    c.SetCoreOption("max_hard_upload_rate", QByteArray::number(s.integer(QStringLiteral("maxupload"))));
    c.SetCoreOption("max_opened_connections", QByteArray::number(s.integer(QStringLiteral("maxcon"))));
}

void CoreOptions::clearBasicCoreFields() {
    m_clientNameBytes.clear();
    m_settings.set(QStringLiteral("curclientname"), QStringLiteral("??"));
    m_settings.set(QStringLiteral("curip"), QStringLiteral("??"));
}

void CoreOptions::resetNetworkBoxes() {
    for (const char* box : NetworkBoxes) {
        m_settings.set(QLatin1String(box), false);
        m_settings.setEnabled(QLatin1String(box), false);
    }
}

}  // namespace torvane
