#pragma once
#include <QColor>
#include <QString>
#include <optional>

namespace torvane {

// Questions and messages for the user. The widgets layer shows Qt dialogs; tests use
// a scripted prompter. Every box carries the caption "Torvane".
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void message(const QString& text) = 0;
    virtual bool askYesNo(const QString& text) = 0;
    // std::nullopt when the box is cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& label,
                                           const QString& initial) = 0;
    virtual std::optional<QColor> askColour(const QColor& initial) = 0;
};

// Opens addresses and reaches the clipboard; the widgets layer does it for real.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void openUrl(const QString& url) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;
};

}  // namespace torvane
