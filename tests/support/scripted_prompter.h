#pragma once
// Prompter and desktop for tests: answers come from a script, every question is recorded.

#include "foundation/prompter.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace torvane::test {

class ScriptedPrompter : public Prompter {
public:
    QStringList messages;           // every message box text, in order
    QStringList questions;          // every yes/no and input box label, in order
    QList<bool> yesNoAnswers;       // taken from the front; "No" when empty
    QList<std::optional<QString>> textAnswers;  // taken from the front; cancelled when empty
    QList<std::optional<QColor>> colourAnswers;

    void message(const QString& text) override { messages << text; }
    bool askYesNo(const QString& text) override {
        questions << text;
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
    }
    std::optional<QString> askText(const QString&, const QString& label, const QString&) override {
        questions << label;
        return textAnswers.isEmpty() ? std::nullopt : textAnswers.takeFirst();
    }
    std::optional<QColor> askColour(const QColor&) override {
        return colourAnswers.isEmpty() ? std::nullopt : colourAnswers.takeFirst();
    }
};

class RecordingDesktop : public Desktop {
public:
    QStringList opened;
    QString clipboard;
    void openUrl(const QString& url) override { opened << url; }
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() const override { return clipboard; }
};

}  // namespace torvane::test
