#pragma once
// The whole program without a window or a socket, for the fuzz targets that drive its
// decoders: answers to its questions are "no", its program folder is made in memory when
// the machine has /dev/shm (every session creates and removes the server scratch file
// there), and country look-ups are off (the registries' replies have a target of their
// own, fuzz_whois_reply).

#include "foundation/clock.h"
#include "foundation/prompter.h"
#include "program/program.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace fuzz {

class SilentPrompter : public torvane::Prompter {
public:
    void message(const QString&) override {}
    bool askYesNo(const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> askColour(const QColor&) override { return std::nullopt; }
};

class SilentDesktop : public torvane::Desktop {
public:
    void openUrl(const QString&) override {}
    void setClipboardText(const QString&) override {}
    QString clipboardText() const override { return {}; }
};

inline QString ProgramFolderTemplate(const QString& target) {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/%1-XXXXXX").arg(target);
}

struct ProgramWorld {
    explicit ProgramWorld(const QString& target) : dir(ProgramFolderTemplate(target)) {
        if (!dir.isValid()) qFatal("%s: no program folder: %s", qPrintable(target), qPrintable(dir.errorString()));
        program = std::make_unique<torvane::Program>(prompter, desktop, clock, dir.path());
        program->settings().set(torvane::S::displayflags, false);
    }
    SilentPrompter prompter;
    SilentDesktop desktop;
    torvane::ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<torvane::Program> program;
};

// The application (offscreen) and a target's world, made once before the first input. The
// world goes when the run ends, before the application: its program folder with it.
template <class World>
World* StartWorld(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Nearly every input holds refused records; a warning line each would drown the
    // fuzzer's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("torvane.protocol.warning=false"));
    static World* world = nullptr;
    world = new World;
    std::atexit([] { delete world; });
    return world;
}

// What the program leaves for the event loop's next turn (a list's batched changes, a
// re-sort, the scratch file's gathered writes, deferred deletes) runs where the target
// calls this. Left waiting, it would never be fuzzed and would pile up.
inline void TurnEventLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fuzz
