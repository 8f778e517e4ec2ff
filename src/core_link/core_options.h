#pragma once
// The core's own options: every option the core reports is a row of the option list
// `options`; a few of them also fill the "Basic core" controls (kept in Settings), which
// "Send settings to core." sends back. Any option can be changed through "Edit value of".

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

namespace torvane {

class Commands;
class Dispatcher;
class LinkHooks;
class Prompter;
class ReportList;
class Settings;

class CoreOptions : public QObject {
    Q_OBJECT
public:
    CoreOptions(Settings& settings, Prompter& prompter, Commands& commands, Dispatcher& dispatcher, LinkHooks& hooks,
                QObject* parent = nullptr);

    ReportList& list() const { return m_list; }

    // OptionsInfo: name/value pairs to the end of the body. A record cut short, or with a
    // value that does not convert for its control, throws DecodeError and changes nothing.
    void decodeOptionsInfo(QByteArrayView body);

    // The option list's popup: its one item's text and whether it is usable.
    QString editItemText() const;
    bool editItemEnabled() const;
    // "Edit value of ...": asks for the selected option's value and sends it.
    void editSelectedOption();

    // "Send settings to core.": thirteen SetOption messages in a fixed order.
    void sendSettingsToCore();

    // The raw bytes of option `name` as the core sent them, empty if not reported.
    QByteArray optionValue(const QByteArray& name) const;

private:
    int findOption(const QByteArray& name) const;
    void applyPair(const QByteArray& name, const QByteArray& value);
    QByteArray clientNameBytes() const;
    void clearBasicCoreFields();
    void resetNetworkBoxes();

    Settings& m_settings;
    Prompter& m_prompter;
    Commands& m_commands;
    ReportList& m_list;
    QByteArray m_clientNameBytes;  // keeps bytes that are not valid UTF-8 exact on the way back
};

}  // namespace torvane
