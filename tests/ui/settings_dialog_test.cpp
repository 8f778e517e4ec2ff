/*
 * Compares the settings dialog with tables of expected pages, widgets and captions, and checks
 * that widgets and the program's settings follow each other. A table row's name finds the widget
 * on its page and, through Settings::find, the setting behind it. Changes are then made from both
 * ends: through the widget, read back from the settings, and through setValue, read back from the
 * widget. The fixture builds a new program and window for each test, so changed settings don't
 * carry over through those objects.
 */
#include "shell_fixture.h"
#include "settings/settings.h"
#include "ui/settings/settings_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace torvane;
using torvane::test::ShellTest;

namespace {

struct BoxCase {
    const char* page;
    // Serves as both the widget's object name and the settings key, so the two must stay equal for
    // the lookups to work.
    const char* name;
    // Read as UTF-8 and compared character for character, so the double space in the sended2k
    // caption counts.
    const char* caption;
};

// Every check box of the pages the shell builds, with its page and exact caption.
const BoxCase Boxes[] = {
    {"set_gen", "usepw", "Use Password (recommend)"},
    {"set_gen", "recon", "Reconnect when disconnect from core"},
    {"set_gen", "autotray", "Go automaticly in tray on startup"},
    {"set_gen", "closetotray", "Goto tray on close"},
    {"set_gen", "privmsginfriends", "Display new chat messages in friends tab"},
    {"set_gen", "usemsgtimestamp", "Print timstamp when receiving chat message"},
    {"set_gen", "notifydone", "Notify the desktop when a download is complete"},
    {"set_gen", "sended2k", "Automatically  send ed2k link to core"},
    {"set_list", "sizeinbyte", "Show file size in all lists in byte"},
    {"set_list", "displaygrids", "Show gridlines in lists"},
    {"set_list", "shownetico", "Display icons instead of Networknames in lists"},
    {"set_list", "onlygoodusersinlist", "Don't display users with \"Not Connected\" state"},
    {"set_list", "userelav", "Use relative availability of files"},
    {"set_list", "displayflags", "Display Country flags of the servers"},
    {"set_list", "colorlists", "Draw colors for different states in the download list"},
    {"set_list", "usechunkbars", "Display relative availability in bars (Chunk graph)"},
    {"set_list", "usefadeeffect", "Draw Chunk graph with fade effect"},
    {"set_adv", "doautoupdate", "Enable autoupdate"},
    {"set_adv", "doautoreconnectall", "Enable autoreconnect all"},
    {"set_adv", "autoverifyallchunks", "Enable auto verify all chunks"},
    {"set_exp", "autoclearservers", "Enable autoremove server"},
    {"set_exp", "lowercpuondlqueue", "Using lower CPU when using big Downloadqueues"},
};

struct FieldCase {
    const char* page;
    const char* name;
    // Looked for anywhere among the page's texts; the test does not tie the label to its field's
    // position.
    const char* label;
    QVariant typed;  // what the user enters
};

// The variant's type matches the editor: strings for line edits, integers for spin boxes. The
// integers must lie inside the spin box's range, because QSpinBox clamps what it is given.
const FieldCase Fields[] = {
    {"set_gen", "host", "MLDonkey Host:", QString("core.lan")},
    {"set_gen", "port", "MLDonkey Port:", QString("4080")},
    {"set_gen", "pass", "MLDonkey Password:", QString("s3cret")},
    {"set_adv", "updateinterval", "Autoupdate interval:", 240},
    {"set_adv", "reconnectallinterval", "Auto reconnect all interval:", 25},
};

// Searches all levels below the page and puts label texts, group titles and push button captions
// in one list, so a match does not tell which kind of widget carried it. Check box captions are
// not included. The page is dereferenced at once and must not be null.
QStringList texts(QWidget* page) {
    QStringList out;
    for (auto* l : page->findChildren<QLabel*>()) out << l->text();
    for (auto* g : page->findChildren<QGroupBox*>()) out << g->title();
    for (auto* b : page->findChildren<QPushButton*>()) out << b->text();
    return out;
}

}  // namespace

TEST_F(ShellTest, SettingsDialogHasBothTabsAndSixPagesInOrder) {
    SettingsDialog* d = window->settingsDialog();
    QTabWidget* tabs = d->pageControl();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "  Torvane / Core Settings");
    EXPECT_EQ(tabs->tabText(1), "All MLDonkey Core Settings");
    EXPECT_EQ(tabs->currentIndex(), 0);
    QListWidget* list = d->settingsList();
    const QStringList entries{"General", "Basic core", "Listsettings", "Statistic-Display", "Advanced", "Experimental"};
    const QStringList pages{"set_gen", "set_basiccore", "set_list", "set_stats", "set_adv", "set_exp"};
    ASSERT_EQ(list->count(), entries.size());
    EXPECT_EQ(d->currentPage()->objectName(), "set_gen");
    // Runs from the last row to the first because the dialog opens on General: going down, row 0
    // is reached by a real change from row 1 instead of being selected while already showing.
    for (int i = entries.size() - 1; i >= 0; --i) {
        EXPECT_EQ(list->item(i)->text(), entries[i]);
        list->setCurrentRow(i);
        EXPECT_EQ(d->currentPage()->objectName(), pages[i]);
    }
}

TEST_F(ShellTest, EveryCheckBoxIsOnItsPageAndBoundBothWays) {
    SettingsDialog* d = window->settingsDialog();
    Settings& s = program->settings();
    for (const BoxCase& c : Boxes) {
        SCOPED_TRACE(c.name);
        QWidget* page = d->page(c.page);
        ASSERT_TRUE(page);
        auto* box = page->findChild<QCheckBox*>(c.name);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.caption));
        const std::optional<SettingId> id = Settings::find(QString::fromLatin1(c.name));
        ASSERT_TRUE(id);
        // Compares the opening state first, before either side has been changed.
        EXPECT_EQ(box->isChecked(), s.value(*id).toBool());
        int changes = 0;
        // The comparison adds 1 only for this setting, so signals for other settings don't disturb
        // the count.
        auto conn = QObject::connect(&s, &Settings::changed, [&](SettingId n) { changes += n == *id; });
        const bool was = box->isChecked();
        // Unlike setChecked, click also emits clicked, as a user's press does.
        box->click();  // the user
        EXPECT_EQ(s.value(*id).toBool(), !was);
        s.setValue(*id, was);  // the program
        EXPECT_EQ(box->isChecked(), was);
        // One signal comes from the click and one from setValue. A box that wrote the value back
        // and signalled again would raise the count to 3.
        EXPECT_EQ(changes, 2);
        // The lambda holds references to this round's changes and id, while the settings object
        // outlives them. Left connected, it would use dead variables in the next round.
        QObject::disconnect(conn);
    }
}

TEST_F(ShellTest, EveryFieldIsLabelledAndBoundBothWays) {
    SettingsDialog* d = window->settingsDialog();
    Settings& s = program->settings();
    for (const FieldCase& c : Fields) {
        SCOPED_TRACE(c.name);
        QWidget* page = d->page(c.page);
        ASSERT_TRUE(page);
        EXPECT_TRUE(texts(page).contains(c.label));
        const std::optional<SettingId> id = Settings::find(QString::fromLatin1(c.name));
        ASSERT_TRUE(id);
        // A QSpinBox contains a line edit of its own; the parent check keeps such an inner edit
        // from being tested as a text field.
        if (auto* edit = page->findChild<QLineEdit*>(c.name); edit && !qobject_cast<QSpinBox*>(edit->parent())) {
            EXPECT_EQ(edit->text(), s.value(*id).toString());
            edit->setText(c.typed.toString());
            EXPECT_EQ(s.value(*id).toString(), c.typed.toString());
            // The same text goes to host, port and password, so the port too has to be kept and
            // shown as a plain string.
            s.setValue(*id, QString("from program"));
            EXPECT_EQ(edit->text(), "from program");
        } else if (auto* spin = page->findChild<QSpinBox*>(c.name)) {
            EXPECT_EQ(spin->value(), s.value(*id).toInt());
            spin->setValue(c.typed.toInt());
            EXPECT_EQ(s.value(*id).toInt(), c.typed.toInt());
            // 7 differs from both typed values, 240 and 25, so the spin box has to move to pass.
            s.setValue(*id, 7);
            EXPECT_EQ(spin->value(), 7);
        } else {
            // Not fatal, so the remaining fields are still tested.
            ADD_FAILURE() << "no field";
        }
    }
    EXPECT_EQ(d->page("set_gen")->findChild<QLineEdit*>("pass")->echoMode(), QLineEdit::Password);
}

TEST_F(ShellTest, PagesCarryTheirGroupsButtonsAndNotes) {
    SettingsDialog* d = window->settingsDialog();
    const QStringList gen = texts(d->page("set_gen"));
    for (const char* t : {"Settings to connect to core (required)", "Basic other settings", "File Associations",
                          "Take fha links", "Take ed2k links", "or use link manager (CTRL + L)"})
        EXPECT_TRUE(gen.contains(t)) << t;
    const QStringList list = texts(d->page("set_list"));
    for (const char* t : {"Global", "Userlist", "Serverlist", "Downloadlist"}) EXPECT_TRUE(list.contains(t)) << t;
    EXPECT_TRUE(texts(d->page("set_exp")).contains("That means a slower receiving of data from core"));
    EXPECT_TRUE(d->page("set_gen")->findChild<QPushButton*>("Button1"));
    EXPECT_TRUE(d->page("set_gen")->findChild<QPushButton*>("Button2"));
}

TEST_F(ShellTest, UntickingUsePasswordEmptiesThePasswordAndTickingKeepsIt) {
    auto* usepw = window->settingsDialog()->findChild<QCheckBox*>("usepw");
    auto* pass = window->settingsDialog()->findChild<QLineEdit*>("pass");
    pass->setText("secret");
    // Ticking first makes the next line a real change whatever the box's starting state;
    // setChecked signals nothing when the state stays the same.
    usepw->setChecked(true);
    usepw->setChecked(false);
    // The setting and the field are checked separately, since clearing one alone would leave the
    // other holding "secret".
    EXPECT_EQ(program->settings().get(S::pass), "");
    EXPECT_EQ(pass->text(), "");
    pass->setText("again");
    usepw->setChecked(true);
    EXPECT_EQ(pass->text(), "again");
}
