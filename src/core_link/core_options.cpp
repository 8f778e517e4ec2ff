/*
 * Keeps the core's options in a two-column list, mirrors a few of them into the settings and sends
 * option values back to the core. An options record is read whole and checked before its pairs are
 * applied, so a value that does not convert throws while list and settings are still untouched.
 * Each row shows display text but also carries the original bytes under OwnerRole; lookups and
 * unchanged values sent back go by those bytes. The disconnect hooks empty the list and put the
 * client name, the address and the network boxes back to their unconnected state.
 */
#include "core_link/core_options.h"

#include "foundation/text/raw_text.h"
#include "core_link/link_hooks.h"
#include "foundation/prompter.h"
#include "foundation/report_list/list_definition.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/network_boxes.h"
#include "settings/settings.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace torvane {

namespace {

// The numbers of the "Basic core" page and the options that fill them.
struct NumberOption {
    const char* option;
    SettingKey<int> setting;
};
const NumberOption NumberOptions[] = {
    {"max_opened_connections", S::maxcon},
    {"max_hard_upload_rate", S::maxupload},
};

// auto_commit is read and sent like a network box; it goes out right after the first box.
constexpr const char* AutoCommitOption = "auto_commit";
// Compared with a box's sendPosition in sendSettingsToCore; auto_commit goes out only if some box
// has this position.
constexpr int AutoCommitSentAfter = 0;

// The empty check is needed because all_of is true for an empty range.
bool isDigits(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Strips one sign at most: "--5" becomes "-5", which isDigits then refuses.
QByteArray withoutSign(const QByteArray& text) {
    return (text.startsWith('-') || text.startsWith('+')) ? text.mid(1) : text;
}

// Surrounding blanks and one sign are accepted, so " -42 " gives -42. "4x" fails the digit check;
// "3000000000" passes it but overflows 32 bits, so toInt clears ok and the result is empty too.
std::optional<qint32> decimalInteger(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (!isDigits(withoutSign(text))) return std::nullopt;
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

// "TRUE"/"FALSE" in any letter case, or a number (0 is false).
std::optional<bool> optionFlag(const QByteArray& raw) {
    // The words are compared untrimmed, so "true" with a blank around it is no flag, while a
    // number may have blanks.
    if (raw.compare("true", Qt::CaseInsensitive) == 0) return true;
    if (raw.compare("false", Qt::CaseInsensitive) == 0) return false;
    const QByteArray text = withoutSign(raw.trimmed());
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    // A missing fraction counts as 0 and an empty one is allowed: "1." is true, but ".5" has no
    // whole part and is refused, as is "1.2.3", whose fraction would be "2.3".
    const QByteArray fraction = dot < 0 ? QByteArray("0") : text.mid(dot + 1);
    if (!isDigits(whole) || !(fraction.isEmpty() || isDigits(fraction))) return std::nullopt;
    // Looking for a non-zero digit avoids any conversion, so length and precision do not matter:
    // "0.50" is true through its 5, "-0.0" is false.
    const auto nonZero = [](const QByteArray& digits) {
        return std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; });
    };
    return nonZero(whole) || nonZero(fraction);
}

// A "Basic core" option whose value does not convert makes the whole record malformed.
void requireConvertible(const QByteArray& name, const QByteArray& value) {
    // Options that are neither boxes, auto_commit nor in NumberOptions are not checked; their
    // values may be any bytes.
    bool flag = name == AutoCommitOption;
    for (const NetworkBox& box : NetworkBoxes) flag |= name == box.option;
    if (flag && !optionFlag(value)) throw DecodeError("option value is not a boolean");
    for (const NumberOption& n : NumberOptions)
        if (name == n.option && !decimalInteger(value)) throw DecodeError("option value is not a decimal integer");
}

QByteArray flagText(bool on) { return on ? QByteArrayLiteral("True") : QByteArrayLiteral("False"); }

const QString EditPrefix = QStringLiteral("Edit value of ");

}  // namespace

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

// Relies on applyPair giving each row DisplayText(name) as its caption: no caption match means no
// such row, and the full scan is needed only when the match belongs to another name.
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

// An unknown option and one with an empty value both give an empty array.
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
    // With a count of 2 and three pairs in the body, all three are read; with a count of 3 and two
    // pairs, the third read overruns and its half-read pair is dropped.
    while (pairs.size() < count || !in.atEnd()) {
        QByteArray name = in.string();
        QByteArray value = in.string();
        if (in.overrun()) break;
        pairs.append({std::move(name), std::move(value)});
    }
    in.requireComplete();
    // Checking in a separate pass keeps a bad value late in the record from leaving the earlier
    // pairs applied.
    for (const auto& [name, value] : pairs) requireConvertible(name, value);
    for (const auto& [name, value] : pairs) applyPair(name, value);
}

// Updates the row of a known name or adds one, so a name repeated within a record ends with its
// last value.
void CoreOptions::applyPair(const QByteArray& name, const QByteArray& value) {
    int row = findOption(name);
    if (row < 0) {
        row = m_list.addRow(DisplayText(name), {DisplayText(value)});
        m_list.setRowData(row, ReportList::OwnerRole, name);
    } else {
        m_list.setText(row, 1, DisplayText(value));
    }
    // Done for new and existing rows alike; otherwise an edit would send back the bytes of an
    // earlier value.
    m_list.setCellData(row, 1, ReportList::OwnerRole, value);

    Settings& settings = m_settings;
    if (name == "client_name") {
        // Kept beside the displayed text so that clientNameBytes can return the name byte for
        // byte.
        m_clientNameBytes = value;
        settings.set(S::curclientname, DisplayText(value));
    } else if (name == "client_ip") {
        settings.set(S::curip, DisplayText(value));
    }
    auto tick = [&](SettingKey<bool> setting) {
        const std::optional<bool> on = optionFlag(value);
        if (!on) throw DecodeError("option value is not a boolean");
        settings.set(setting, *on);
    };
    for (const NetworkBox& box : NetworkBoxes)
        if (name == box.option) tick(box.setting);
    if (name == AutoCommitOption) tick(S::autocommit);
    for (const NumberOption& n : NumberOptions) {
        if (name != n.option) continue;
        const std::optional<qint32> number = decimalInteger(value);
        if (!number) throw DecodeError("option value is not a decimal integer");
        settings.set(n.setting, *number);
    }
}

QString CoreOptions::editItemText() const {
    const QList<int> rows = m_list.selectedRows();
    if (rows.isEmpty()) return QStringLiteral("-- nothing selected --");
    return EditPrefix + m_list.caption(rows.first());
}

bool CoreOptions::editItemEnabled() const { return !m_list.selectedRows().isEmpty(); }

// Only the first selected row is edited, the same one editItemText names.
void CoreOptions::editSelectedOption() {
    const QList<int> rows = m_list.selectedRows();
    if (rows.isEmpty()) return;
    const int row = rows.first();
    // Everything needed from the row is copied before the prompt opens, so the row number is not
    // used after the answer.
    const QByteArray name = m_list.rowData(row, ReportList::OwnerRole).toByteArray();
    const QByteArray rawValue = m_list.cellData(row, 1, ReportList::OwnerRole).toByteArray();
    const QString shown = m_list.text(row, 1);
    const QString title = EditPrefix + m_list.caption(row);
    // Cancel gives back the prefilled value, which is then sent again unchanged.
    const QString answer = m_prompter.askText(title, title, shown).value_or(shown);
    // An empty answer sends nothing, so an option cannot be emptied this way.
    if (answer.isEmpty()) return;
    // Unchanged text goes back as the original bytes, since encoding the displayed text might not
    // reproduce them.
    m_commands.SetCoreOption(name, answer == shown ? rawValue : answer.toUtf8());
}

// The kept bytes count only while the setting still shows them; once the name was changed there,
// the new text goes out as UTF-8.
QByteArray CoreOptions::clientNameBytes() const {
    const QString text = m_settings.get(S::curclientname);
    if (!m_clientNameBytes.isEmpty() && DisplayText(m_clientNameBytes) == text) return m_clientNameBytes;
    return text.toUtf8();
}

void CoreOptions::sendSettingsToCore() {
    const Settings& s = m_settings;
    Commands& c = m_commands;
    // Sorting pointers leaves the NetworkBoxes table in its own order, which the other loops use.
    std::vector<const NetworkBox*> boxes;
    for (const NetworkBox& box : NetworkBoxes) boxes.push_back(&box);
    std::sort(boxes.begin(), boxes.end(),
              [](const NetworkBox* a, const NetworkBox* b) { return a->sendPosition < b->sendPosition; });
    c.SetCoreOption("client_name", clientNameBytes());
    for (const NetworkBox* box : boxes) {
        // The name sent is sentAs, a separate field from the option name that incoming pairs are
        // matched against.
        c.SetCoreOption(box->sentAs, flagText(s.get(box->setting)));
        if (box->sendPosition == AutoCommitSentAfter) c.SetCoreOption(AutoCommitOption, flagText(s.get(S::autocommit)));
    }
    c.SetCoreOption("max_hard_upload_rate", QByteArray::number(s.get(S::maxupload)));
    c.SetCoreOption("max_opened_connections", QByteArray::number(s.get(S::maxcon)));
}

// Dropping the bytes as well keeps a name from the ended connection from being matched later.
void CoreOptions::clearBasicCoreFields() {
    m_clientNameBytes.clear();
    m_settings.set(S::curclientname, QStringLiteral("??"));
    m_settings.set(S::curip, QStringLiteral("??"));
}

// Boxes are both unticked and disabled; auto_commit and the two numbers keep their last values.
void CoreOptions::resetNetworkBoxes() {
    for (const NetworkBox& box : NetworkBoxes) {
        m_settings.set(box.setting, false);
        m_settings.setEnabled(box.setting, false);
    }
}

}  // namespace torvane
