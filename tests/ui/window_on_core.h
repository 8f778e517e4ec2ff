#pragma once
// The main window, built offscreen, on a program linked to its own simulated core:
// handshake done, the handshake's packets forgotten.

#include "foundation/wire/wire_codec.h"
#include "support/program_on_core.h"
#include "support/test_support.h"
#include "ui/main_window.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace torvane::test {

class WindowOnCore : public ::testing::Test, public ProgramOnCore {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(build());
        // Column layouts go to this test's own folder: tests running side by side must not
        // read each other's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        program->settings().set(S::usemsgtimestamp, false);  // lines without the moment
        window = std::make_unique<MainWindow>(*program);
        window->resize(MainWindow::DefaultWidth, MainWindow::DefaultHeight);
        program->connection().connectToCore();
        ASSERT_TRUE(waitUntil([&] { return core.received().size() >= 2; }));
        core.clearReceived();
    }
    void TearDown() override {
        window.reset();
        program.reset();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    template <typename T>
    T* find(const QString& name) const {
        return window->findChild<T*>(name);
    }
    // The packets of one opcode the core has received once `count` of them arrived.
    QList<fakecore::Packet> received(quint16 op, int count) {
        EXPECT_TRUE(waitUntil([&] { return core.receivedWith(op).size() >= count; })) << "opcode " << op;
        return core.receivedWith(op);
    }
    // Sends a packet in the simulator's field form; the program gets it on its next read.
    void send(quint16 op, const QString& fields) { ASSERT_TRUE(core.sendFields(op, fields)) << fields.toStdString(); }

    // Where pictures of the window go: $TORVANE_SHOTS or the temporary folder.
    static QString shotPath(const QString& name) {
        const QString dir = qEnvironmentVariable("TORVANE_SHOTS", QDir::tempPath());
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    std::unique_ptr<MainWindow> window;
};

inline QByteArray int32Bytes(qint32 v) { return WireWriter().int32(v).take(); }

}  // namespace torvane::test
