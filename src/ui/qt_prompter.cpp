/*
 * Asks and tells the user things through modal Qt dialogs and turns a cancelled input or colour
 * box into an empty optional, so callers can tell no answer from an answer. The desktop calls at
 * the end go straight to Qt.
 */
#include "ui/qt_prompter.h"

#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <memory>

namespace torvane {

namespace {
const QString Caption = QStringLiteral("Torvane");
}

void QtPrompter::message(const QString& text) {
    QString shown = text;
    // Carriage returns become line feeds, so "a\rb" shows as two lines.
    shown.replace(QChar('\r'), QChar('\n'));
    QMessageBox::information(m_parent, Caption, shown);
}

QMessageBox* QtPrompter::questionBox(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Question, Caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

bool QtPrompter::askYesNo(const QString& text) {
    std::unique_ptr<QMessageBox> box(questionBox(m_parent, text));
    // Blocks until answered; Escape counts as No, the only button with a rejecting role.
    return box->exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompter::askText(const QString& title, const QString& label, const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, initial, &ok);
    // An accepted empty text comes back as an empty string, not as nullopt.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QColor> QtPrompter::askColour(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, m_parent, Caption);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!c.isValid()) return std::nullopt;
    return c;
}

void QtDesktop::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }
void QtDesktop::setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString QtDesktop::clipboardText() const { return QGuiApplication::clipboard()->text(); }

}  // namespace torvane
