#include "ui/console/console_strip.h"

#include "core_link/console_commands.h"
#include "program/program.h"

#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvane {

namespace {

constexpr auto ShowSetting = S::enableconsole;
constexpr int SideColumnWidth = 18;

class ConsoleStrip : public QFrame {
public:
    ConsoleStrip(ConsoleCommands& commands, QWidget* parent) : QFrame(parent), m_commands(commands) {}
    QSize sizeHint() const override { return {QFrame::sizeHint().width(), m_commands.stripHeight()}; }
    QVBoxLayout* bars = nullptr;

private:
    ConsoleCommands& m_commands;
};

// Enter on the caret's line: local commands swallow the key, other lines go to the core
// and the text box breaks the line as usual.
class EnterFilter : public QObject {
public:
    EnterFilter(ConsoleCommands& commands, QPlainTextEdit* box) : QObject(box), m_commands(commands), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_box || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        return m_commands.enterPressed(m_box->textCursor().block().text());
    }

private:
    ConsoleCommands& m_commands;
    QPlainTextEdit* m_box;
};

// Brings the log's lines into the text box in batches, a few milliseconds of them per
// event-loop turn: a console answer of a million lines costs appends of the newest few
// thousand, not a million appends, and the window keeps painting meanwhile. The box keeps
// as many lines as the log does; older ones fall off its top. While the box is hidden (the
// console is switched off, as it starts, or the window is in the tray) the lines wait,
// no more than the box would keep, and come in when it shows: laying out a login's long
// console answer took a tenth of the login, for a box nobody saw.
class ConsoleFeed : public QObject {
public:
    static constexpr int FlushSliceMs = 4;
    static constexpr qsizetype FlushPieceLines = 500;

    ConsoleFeed(Console& console, QPlainTextEdit* box) : QObject(box), m_console(console), m_box(box) {
        m_flush.setObjectName(QStringLiteral("consoleFlush"));
        m_flush.setSingleShot(true);
        m_flush.setInterval(0);
        connect(&m_flush, &QTimer::timeout, this, [this] {
            if (m_box->isVisible()) flush(FlushSliceMs);
        });
        m_box->setMaximumBlockCount(console.maxLines());
        m_box->installEventFilter(this);
        m_pending = console.lines();
        flush();
        connect(&console, &Console::lineAdded, this, &ConsoleFeed::add);
        connect(&console, &Console::cleared, this, [this] {
            m_pending.clear();
            m_box->clear();
        });
        connect(&console, &Console::maxLinesChanged, this, [this](int maxLines) {
            keepNewest(maxLines);
            m_box->setMaximumBlockCount(maxLines);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::Show && !m_pending.isEmpty()) m_flush.start();
        return false;
    }

private:
    void add(const QString& line) {
        m_pending.append(line);
        keepNewest(m_console.maxLines());
        if (m_box->isVisible() && !m_flush.isActive()) m_flush.start();
    }
    // What would fall off the box's top at once is not worth keeping meanwhile.
    void keepNewest(int limit) {
        if (m_pending.size() > limit) m_pending.remove(0, m_pending.size() - limit);
    }
    // Appends the pending lines in pieces until `sliceMs` have passed (0: all of them) and
    // leaves the rest for the next turn: laying out ten thousand lines at once would keep
    // the window from painting for longer than a frame.
    void flush(int sliceMs = 0) {
        m_flush.stop();
        QElapsedTimer spent;
        spent.start();
        qsizetype done = 0;
        while (done < m_pending.size()) {
            const qsizetype n = std::min<qsizetype>(FlushPieceLines, m_pending.size() - done);
            m_box->appendPlainText(QStringList(m_pending.sliced(done, n)).join(QLatin1Char('\n')));
            done += n;
            if (sliceMs > 0 && spent.elapsed() >= sliceMs) break;
        }
        m_pending.remove(0, done);
        if (!m_pending.isEmpty()) m_flush.start();
    }

    Console& m_console;
    QPlainTextEdit* m_box;
    QStringList m_pending;
    QTimer m_flush;
};

QMenu* createConsoleMenu(ConsoleCommands& commands, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupMenu10"));
    for (const ConsoleMenuItem& item : ConsoleCommands::menuItems()) {
        if (item.kind == ConsoleMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.caption);
        if (item.kind == ConsoleMenuItem::Kind::Title) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            continue;
        }
        QObject::connect(action, &QAction::triggered, menu, [&commands, item] { commands.runMenuItem(item); });
    }
    return menu;
}

}  // namespace

QWidget* createConsoleStrip(Program& program, QWidget* parent) {
    ConsoleCommands& commands = program.consoleCommands();
    Settings& settings = program.settings();

    auto* strip = new ConsoleStrip(commands, parent);
    strip->setObjectName(QStringLiteral("consolepanel"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);

    auto* menuButton = new QToolButton(strip);
    menuButton->setObjectName(QStringLiteral("SpeedButton6"));
    menuButton->setText(QStringLiteral(">"));
    menuButton->setAutoRaise(true);
    menuButton->setFixedWidth(SideColumnWidth);
    menuButton->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* menu = createConsoleMenu(commands, menuButton);
    QObject::connect(menuButton, &QToolButton::clicked, menu, [menu] { menu->popup(QCursor::pos()); });
    QObject::connect(menuButton, &QWidget::customContextMenuRequested, menu,
                     [menu, menuButton](const QPoint& at) { menu->popup(menuButton->mapToGlobal(at)); });
    row->addWidget(menuButton, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* box = new QPlainTextEdit(strip);
    box->setObjectName(QStringLiteral("console"));
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    box->setFont(font);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    new ConsoleFeed(program.console(), box);
    box->installEventFilter(new EnterFilter(commands, box));
    middle->addWidget(box, 1);
    strip->bars = new QVBoxLayout;
    strip->bars->setContentsMargins(0, 0, 0, 0);
    strip->bars->setSpacing(0);
    middle->addLayout(strip->bars);
    row->addLayout(middle, 1);

    auto* show = new QCheckBox(strip);
    show->setObjectName(Settings::nameOf(ShowSetting));
    show->setToolTip(QStringLiteral("Show console"));
    show->setFixedWidth(SideColumnWidth);
    row->addWidget(show, 0, Qt::AlignBottom);

    auto apply = [strip, box, show, &settings] {
        const bool on = settings.get(ShowSetting);
        show->setChecked(on);
        box->setVisible(on);
        if (on) {
            strip->setMinimumHeight(ConsoleCommands::CollapsedHeight);
            strip->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            strip->setFixedHeight(ConsoleCommands::CollapsedHeight);
        }
        strip->updateGeometry();
    };
    apply();
    QObject::connect(show, &QCheckBox::toggled, strip, [&settings](bool on) { settings.set(ShowSetting, on); });
    QObject::connect(&settings, &Settings::changed, strip, [apply](SettingId name) {
        if (name == ShowSetting) apply();
    });
    return strip;
}

void addConsoleStatusBar(QWidget* strip, QWidget* bar) {
    if (auto* s = dynamic_cast<ConsoleStrip*>(strip)) s->bars->addWidget(bar);
}

void attachConsoleSplitter(Program& program, QSplitter* splitter, QWidget* strip) {
    ConsoleCommands& commands = program.consoleCommands();
    const int index = splitter->indexOf(strip);
    if (index <= 0) return;
    splitter->setCollapsible(index, false);
    auto place = [splitter, strip, index, &program](int height) {
        const bool shown = program.settings().get(ShowSetting);
        splitter->handle(index)->setVisible(shown);
        // The strip may hear of the change after us; its height limits must allow this one.
        if (shown) {
            strip->setMinimumHeight(ConsoleCommands::CollapsedHeight);
            strip->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            strip->setFixedHeight(ConsoleCommands::CollapsedHeight);
        }
        QList<int> sizes = splitter->sizes();
        // The room to share is the splitter less its visible handles (this one just changed).
        int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
        for (int i = 1; i < splitter->count(); ++i)
            if (!splitter->handle(i)->isHidden()) total -= splitter->handleWidth();
        if (total <= 0) return;
        const int others = sizes.size() - 1;
        const int rest = std::max(0, total - height);
        for (int i = 0; i < sizes.size(); ++i) sizes[i] = i == index ? height : rest / std::max(1, others);
        splitter->setSizes(sizes);
        strip->updateGeometry();
    };
    place(commands.stripHeight());
    QObject::connect(&commands, &ConsoleCommands::stripHeightChanged, splitter, place);
    QObject::connect(splitter, &QSplitter::splitterMoved, strip,
                     [strip, &commands](int, int) { commands.stripResized(strip->height()); });
}

}  // namespace torvane
