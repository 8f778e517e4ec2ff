#pragma once
#include "foundation/prompter.h"

class QMessageBox;
class QWidget;

namespace torvane {

// Message, question, input and colour boxes as Qt dialogs, all captioned "Torvane".
class QtPrompter : public Prompter {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    void message(const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> askText(const QString& title, const QString& label, const QString& initial) override;
    std::optional<QColor> askColour(const QColor& initial) override;

    // The Yes/No box askYesNo shows, not yet shown.
    static QMessageBox* questionBox(QWidget* parent, const QString& text);

private:
    QWidget* m_parent = nullptr;
};

// Clipboard and "open this address" through Qt.
class QtDesktop : public Desktop {
public:
    void openUrl(const QString& url) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override;
};

}  // namespace torvane
