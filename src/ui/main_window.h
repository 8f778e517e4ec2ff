#pragma once
#include <QMainWindow>

class QPlainTextEdit;

namespace torvane {

class Program;

// The program's one main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Program& program, QWidget* parent = nullptr);

private:
    Program& m_program;
    QPlainTextEdit* m_console = nullptr;
};

}  // namespace torvane
