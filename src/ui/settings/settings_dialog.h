#pragma once
// The Settings dialog: the "  Torvane / Core Settings" tab with its list of six pages
// and the "All MLDonkey Core Settings" tab, above a strip with the "Close" button.
// Every control shows and writes the one Settings object.

#include <QDialog>

class QListWidget;
class QStackedWidget;
class QTabWidget;

namespace torvane {

class Program;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 473;
    static constexpr int ClientHeight = 489;

    explicit SettingsDialog(Program& program, QWidget* parent = nullptr);

    // Entry captions of `settingslist`, in order, and their pages' names.
    static const QStringList& entries();
    static const QStringList& pageNames();

    QTabWidget* pageControl() const { return m_pages; }
    QListWidget* settingsList() const { return m_list; }
    QWidget* page(const QString& objectName) const;
    QWidget* currentPage() const;
    // Shows the page of entry `index` (the click in `settingslist`).
    void showEntry(int index);

private:
    QWidget* makeGeneralPage();
    QWidget* makeListPage();
    QWidget* makeAdvancedPage();
    QWidget* makeExperimentalPage();

    Program& m_program;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_list = nullptr;
    QStackedWidget* m_stack = nullptr;
};

}  // namespace torvane
