/*
 * Drives the console strip, and two settings pages for the core, on a program without a main
 * window. The fixture builds the strip from the program, finds its widgets by object name and lets
 * the tests change settings, press keys or feed the program encoded core messages (a two-byte
 * opcode, then the payload) through its dispatcher; one test connects to a simulated core to see
 * what is sent. Console lines reach the text box when the event loop runs, so tests wait for new
 * text, and pump events before they assert that nothing came.
 */
#include "core_link/console_commands.h"
#include "settings/settings.h"
#include "core_link/core_options.h"
#include "fakecore/fake_core.h"
#include "foundation/clock.h"
#include "foundation/report_list/report_list.h"
#include "foundation/wire/wire_codec.h"
#include "program/program.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "ui/console/console_strip.h"
#include "ui/settings/core_pages.h"
#include "support/headless_program.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace torvane;

namespace {

// The program comes from a base class and the strip is a member, so the strip, which is built on
// that program, is created after it and destroyed before it.
class StripTest : public ::testing::Test, protected test::HeadlessProgram {
protected:
    StripTest() {
        strip.reset(createConsoleStrip(program, nullptr));
        box = strip->findChild<QPlainTextEdit*>("console");
        show = strip->findChild<QCheckBox*>("enableconsole");
    }

    // Connects to a simulated core and waits for the handshake.
    void connectCore() {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(core.listen());
        program.settings().set(S::host, "127.0.0.1");
        program.settings().set(S::port, QString::number(core.port()));
        program.connection().connectToCore();
        // Two messages from the program mark the handshake as done; they are then dropped so that
        // a test's own command is the first one received.
        ASSERT_TRUE(test::waitUntil([&] { return core.received().size() >= 2; }));
        core.clearReceived();
    }
    // Switches the console on and shows the strip: a hidden box takes no lines.
    void showBox() {
        program.settings().set(S::enableconsole, true);
        strip->show();
        ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));
    }
    // Puts the caret at the end of the last line that reads `text`; returns its number.
    int putCaretOn(const QString& text) {
        // Searched from the bottom, so of several equal lines the newest one is taken.
        for (QTextBlock b = box->document()->lastBlock(); b.isValid(); b = b.previous()) {
            if (b.text() != text) continue;
            QTextCursor c(b);
            c.movePosition(QTextCursor::EndOfBlock);
            box->setTextCursor(c);
            return b.blockNumber();
        }
        ADD_FAILURE() << "no line " << qPrintable(text);
        return -1;
    }

    fakecore::FakeCore core;
    std::unique_ptr<QWidget> strip;
    // Owned by the strip, like `show`; both stay valid when a test hands the strip to a splitter,
    // for as long as that splitter lives.
    QPlainTextEdit* box = nullptr;
    QCheckBox* show = nullptr;
};

}  // namespace

TEST_F(StripTest, ShowsTheLogAndItsControls) {
    ASSERT_TRUE(box && show);
    EXPECT_EQ(strip->objectName(), "consolepanel");
    EXPECT_EQ(box->toPlainText(), "Torvane Console\nInsert \"?\" for help or use \"cls\" to clear this console");
    EXPECT_EQ(show->toolTip(), "Show console");
    auto* button = strip->findChild<QToolButton*>("SpeedButton6");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), ">");
    auto* menu = strip->findChild<QMenu*>("PopupMenu10");
    ASSERT_TRUE(menu);
    QStringList captions;
    for (QAction* a : menu->actions()) captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions.size(), 10);
    EXPECT_EQ(captions.mid(0, 3), (QStringList{"Console", "Clear Console", "-"}));
    EXPECT_TRUE(menu->actions().at(0)->font().bold());
    showBox();
    program.console().addLine("later line");
    EXPECT_TRUE(test::waitUntil([&] { return box->toPlainText().endsWith("\nlater line"); }));
}

// The command is taken from the caret's line, not the last one: "vd" is sent although "last"
// stands below it.
TEST_F(StripTest, EnterOnAnEarlierLineSendsThatLine) {
    connectCore();
    box->appendPlainText("vd");
    box->appendPlainText("last");
    const int line = putCaretOn("vd");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !core.received().isEmpty(); }));
    EXPECT_EQ(core.received().first().opcode, 29);
    EXPECT_EQ(core.received().first().payload, WireWriter().string("vd").take());
    // The key was not swallowed: the line broke at the caret.
    EXPECT_EQ(box->document()->findBlockByNumber(line + 1).text(), "");
    // With "vd" on line n, the break makes line n + 1 empty and moves "last" from n + 1 to n + 2.
    EXPECT_EQ(box->document()->findBlockByNumber(line + 2).text(), "last");
}

TEST_F(StripTest, EnterOnClsEmptiesTheBoxWithoutALineBreak) {
    box->appendPlainText("cls");
    putCaretOn("cls");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), "");
    // An empty document still has one block, so a count of 1 shows that the key added no line
    // break after the box was cleared.
    EXPECT_EQ(box->document()->blockCount(), 1);
}

TEST_F(StripTest, EnterOnTrvnDebugAppendsTheNewValue) {
    showBox();
    box->appendPlainText("trvn_debug");
    putCaretOn("trvn_debug");
    // The keypad's Enter, where the other tests press Return; both must run the line.
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_TRUE(program.consoleCommands().debugMode());
    EXPECT_TRUE(test::waitUntil([&] { return box->toPlainText().endsWith("trvn_debug\nToggle Debug to: True\n"); }));
}

TEST_F(StripTest, AHugeAnswerReachesTheBoxInAFewBatchesKeepingTheNewestLines) {
    showBox();
    QByteArray text;
    const int lines = 25000;
    for (int i = 0; i < lines; ++i) text += "answer line " + QByteArray::number(i) + "\n";
    int changes = 0;
    QObject::connect(box->document(), &QTextDocument::contentsChanged, [&] { ++changes; });
    program.dispatcher().dispatch(EncodeInt(2, 19) + WireWriter().string(text).take());
    // The dispatch has returned but no events have run since, so the box must be untouched: the
    // lines are queued first.
    EXPECT_EQ(changes, 0) << "nothing is appended line by line";
    const QString last = QString("answer line %1").arg(lines - 1);
    ASSERT_TRUE(test::waitUntil([&] { return box->document()->lastBlock().text() == last; }));
    const int limit = program.console().maxLines();
    // With a limit of 10,000, for example, this allows 100 changes, far fewer than one per line.
    EXPECT_LE(changes, limit / 100) << "appended in pieces of many lines";
    EXPECT_EQ(box->document()->blockCount(), limit);
    EXPECT_EQ(box->document()->lastBlock().text(), QString("answer line %1").arg(lines - 1));
    EXPECT_EQ(box->document()->firstBlock().text(), QString("answer line %1").arg(lines - limit));

    // A smaller bound takes effect in the box as well; clearing empties both.
    program.console().setMaxLines(100);
    // No events run between the call and this check, so the box is trimmed at once rather than
    // with the next batch.
    EXPECT_EQ(box->document()->blockCount(), 100);
    EXPECT_EQ(box->document()->lastBlock().text(), QString("answer line %1").arg(lines - 1));
    program.console().addLine("pending");
    program.console().clear();
    // The cleared line was still waiting for the box; these passes give it the chance to turn up
    // if clearing missed it.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(box->toPlainText(), "");
}

// A huge answer that is one line shows as one line of the box: its start and the note.
TEST_F(StripTest, AHugeOneLineAnswerIsOneShortLineOfTheBox) {
    showBox();
    const int before = box->document()->blockCount();
    const QByteArray text = QByteArray(60 * 1024 * 1024, 'y');
    program.dispatcher().dispatch(EncodeInt(2, 19) + WireWriter().string(text).take());
    // 60 MiB are 62,914,560 bytes; the first 1,024 are shown, so the note counts 62,913,536.
    const QString shown = QString(1024, 'y') + QString(" [%1 more bytes not shown]").arg(text.size() - 1024);
    ASSERT_TRUE(test::waitUntil([&] { return box->document()->lastBlock().text() == shown; }));
    EXPECT_EQ(box->document()->blockCount(), before + 1);
}

TEST_F(StripTest, AHiddenBoxLaysOutNothingAndTakesTheNewestLinesWhenShown) {
    strip->show();  // with the console switched off, as it starts
    ASSERT_FALSE(box->isVisible());
    const QString before = box->toPlainText();
    int changes = 0;
    QObject::connect(box->document(), &QTextDocument::contentsChanged, [&] { ++changes; });
    const int limit = program.console().maxLines();
    QByteArray text;
    for (int i = 0; i < limit + 500; ++i) text += "hidden line " + QByteArray::number(i) + "\n";
    program.dispatcher().dispatch(EncodeInt(2, 19) + WireWriter().string(text).take());
    program.console().addLine("last hidden line");
    // There is no condition to wait for when nothing should happen, so a fixed number of passes
    // gives a stray append time to show.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box->toPlainText(), before);

    program.settings().set(S::enableconsole, true);
    ASSERT_TRUE(test::waitUntil([&] { return box->document()->lastBlock().text() == "last hidden line"; }));
    EXPECT_EQ(box->document()->blockCount(), limit);
    EXPECT_EQ(box->document()->firstBlock().text(), "hidden line 501");

    // Hidden again, a line waits for the next showing.
    program.settings().set(S::enableconsole, false);
    program.console().addLine("while hidden again");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(box->document()->lastBlock().text(), "last hidden line");
    program.settings().set(S::enableconsole, true);
    EXPECT_TRUE(test::waitUntil([&] { return box->document()->lastBlock().text() == "while hidden again"; }));
}

TEST_F(StripTest, ShowConsoleBoxHidesTheTextAndKeepsTheDraggedHeight) {
    QSplitter splitter(Qt::Vertical);
    auto* views = new QWidget(&splitter);
    splitter.addWidget(views);
    // The splitter becomes the strip's parent and deletes it, so the fixture has to give up
    // ownership or the strip would be deleted twice.
    splitter.addWidget(strip.release());
    QWidget* panel = splitter.widget(1);
    splitter.resize(600, 700);
    splitter.show();
    attachConsoleSplitter(program, &splitter, panel);
    // Console off: the panel shrinks to 42 pixels and the handle is hidden, so there is nothing to
    // drag.
    ASSERT_TRUE(test::waitUntil([&] { return panel->height() == 42; }));
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(splitter.handle(1)->isVisible());

    show->setChecked(true);
    EXPECT_TRUE(program.settings().get(S::enableconsole));
    ASSERT_TRUE(test::waitUntil([&] { return panel->height() == 200; })) << panel->height();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(splitter.handle(1)->isVisible());

    // The user drags the handle: the new height is remembered.
    splitter.setSizes({700 - 150 - splitter.handleWidth(), 150});
    // `setSizes` does not emit this signal, as a real drag would, so the test does. The position
    // is where the lower 150 pixels begin: 700 - 150 = 550.
    emit splitter.splitterMoved(700 - 150, 1);
    EXPECT_EQ(program.settings().get(S::lastconsolepanelheight), 150);

    program.settings().set(S::enableconsole, false);
    EXPECT_FALSE(show->isChecked());
    ASSERT_TRUE(test::waitUntil([&] { return panel->height() == 42; }));
    show->setChecked(true);
    // 150 is the dragged height, not the 200 it first opened with: the collapse to 42 must not
    // overwrite the remembered value.
    ASSERT_TRUE(test::waitUntil([&] { return panel->height() == 150; })) << panel->height();
    splitter.hide();
}

TEST_F(StripTest, StatusBarsGoBelowTheTextBox) {
    // No delete is needed: the strip becomes the label's parent, as the check below shows, and
    // deletes it.
    auto* bar = new QLabel("sbar");
    addConsoleStatusBar(strip.get(), bar);
    EXPECT_EQ(bar->parentWidget(), strip.get());
    strip->resize(500, 200);
    program.settings().set(S::enableconsole, true);
    strip->show();
    ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));
    EXPECT_GE(bar->geometry().top(), box->geometry().bottom());
}

TEST_F(StripTest, BasicCorePageIsBoundBothWays) {
    std::unique_ptr<QWidget> page(createBasicCorePage(program, nullptr));
    EXPECT_EQ(page->objectName(), "set_basiccore");
    QStringList groups;
    for (auto* g : page->findChildren<QGroupBox*>()) groups << g->title();
    EXPECT_EQ(groups, (QStringList{"Core Settings - only avialable when connected with core", "Connection settings",
                                   "Supported Networks:"}));
    auto* name = page->findChild<QLineEdit*>("curclientname");
    auto* ip = page->findChild<QLineEdit*>("curip");
    auto* maxcon = page->findChild<QSpinBox*>("maxcon");
    auto* gnutella = page->findChild<QCheckBox*>("egnutella");
    auto* overnet = page->findChild<QCheckBox*>("eovernet");
    auto* send = page->findChild<QPushButton*>("savesettingstocore");
    ASSERT_TRUE(name && ip && maxcon && gnutella && overnet && send);
    EXPECT_EQ(name->text(), "??");
    EXPECT_TRUE(ip->isReadOnly());
    EXPECT_EQ(gnutella->text(), "Gnutella (Limewire)");
    EXPECT_FALSE(gnutella->isEnabled());
    EXPECT_TRUE(overnet->isEnabled());
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->text(), "Send settings to core.");
    EXPECT_EQ(page->findChildren<QCheckBox*>().size(), 10);

    // From the core to the controls...
    program.dispatcher().dispatch(EncodeInt(2, 1) + WireWriter()
                                                       .int16(3)
                                                       .string("client_name")
                                                       .string("core")
                                                       .string("enable_gnutella")
                                                       .string("true")
                                                       .string("max_opened_connections")
                                                       .string("40")
                                                       .take());
    // No wait here: the controls follow within the dispatch, unlike the console's lines.
    EXPECT_EQ(name->text(), "core");
    EXPECT_TRUE(gnutella->isChecked());
    EXPECT_EQ(maxcon->value(), 40);
    // Enabling is set apart from the value, so the ticked box is unlocked by a call of its own.
    program.settings().setEnabled(S::egnutella, true);
    EXPECT_TRUE(gnutella->isEnabled());
    // ... and from the controls to the settings.
    QTest::keyClicks(name, "2");
    EXPECT_EQ(program.settings().get(S::curclientname), "core2");
    maxcon->setValue(-5);
    // A spin box clamps to its range, so getting -5 back shows that the range reaches below zero.
    EXPECT_EQ(program.settings().get(S::maxcon), -5);
    gnutella->setChecked(false);
    EXPECT_FALSE(program.settings().get(S::egnutella));
    program.shell().setSendSettingsEnabled(true);
    EXPECT_TRUE(send->isEnabled());
}

TEST_F(StripTest, OptionListPopupNamesTheSelectedOption) {
    std::unique_ptr<QWidget> page(createCoreOptionsPage(program, nullptr));
    auto* edit = page->findChild<QAction*>("editoption");
    ASSERT_TRUE(edit);
    auto* menu = qobject_cast<QMenu*>(edit->parent());
    ASSERT_TRUE(menu);
    program.dispatcher().dispatch(EncodeInt(2, 1) + WireWriter().int16(1).string("a").string("1").take());
    // Emitted by hand, so the caption is renewed without opening the popup.
    emit menu->aboutToShow();
    EXPECT_EQ(edit->text(), "-- nothing selected --");
    EXPECT_FALSE(edit->isEnabled());
    program.coreOptions().list().selectRow(0);
    emit menu->aboutToShow();
    EXPECT_EQ(edit->text(), "Edit value of a");
    EXPECT_TRUE(edit->isEnabled());
    // The answer must be in the script before the trigger; an empty script counts as a cancelled
    // input box.
    prompter.textAnswers = {QString("2")};
    edit->trigger();
    EXPECT_EQ(prompter.questions, QStringList{"Edit value of a"});
}
