// fakecore: the core simulator by hand. Listens on 127.0.0.1, greets every connection,
// prints each packet the program sends and optionally plays a scenario file.

#include "fakecore/country_whois.h"
#include "fakecore/demo_core.h"
#include "fakecore/fake_core.h"
#include "fakecore/scenario.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>
#include <memory>

// Nearly everything is checked before the port opens: a bad option or file ends the program with
// 2, trouble with a port with 1. After that the event loop does the work through the lambdas
// below, which capture main's locals by reference and so rely on exec() running in this same
// scope.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("fakecore");

    QCommandLineParser cli;
    cli.setApplicationDescription("A simulated core GUI port for trying Torvane by hand.");
    cli.addHelpOption();
    const QCommandLineOption portOpt("port", "Port on 127.0.0.1 (0: any free port).", "port", "4001");
    const QCommandLineOption versionOpt(
        "version", "Protocol version in the greeting (below 26: the 6-byte form; else the 14-byte form).",
        "version", "41");
    const QCommandLineOption greetingOpt("greeting-hex", "Greet with these raw bytes instead.", "hex");
    const QCommandLineOption scenarioOpt("scenario", "Play this scenario file on each connection.", "file");
    const QCommandLineOption bigcoreOpt(
        "bigcore", "After the password, send the state of a very big core as fast as the program takes it, "
                   "then a few state changes every 100 ms.");
    const QCommandLineOption seedOpt("seed", "Seed of the big core's records.", "n", "1");
    // Has an effect only with --bigcore, whose scenario text it extends.
    const QCommandLineOption twiceOpt("twice", "Send every record of the big core twice (an early login).");
    const QCommandLineOption demoOpt(
        "demo", "After the password, a small believable core that keeps changing every second: downloads, "
                "servers, sources, uploads, chat, console lines; searches are answered.");
    const QCommandLineOption aheadOpt(
        "ahead", "Generate every big core burst before listening and send it from memory, so the program "
                 "never waits for the generator.");
    const QCommandLineOption replayOpt(
        "replay", "Replay a recording of a real core's connection (tests/data/recorded): its first frame is the "
                  "greeting, the rest follows the program's password as fast as the program takes it.",
        "file");
    cli.addOptions(
        {portOpt, versionOpt, greetingOpt, scenarioOpt, bigcoreOpt, seedOpt, twiceOpt, demoOpt, aheadOpt, replayOpt});
    cli.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    fakecore::FakeCore core;

    bool ok = false;
    const qint32 version = cli.value(versionOpt).toInt(&ok);
    if (!ok) {
        err << "fakecore: --version needs a number\n";
        return 2;
    }
    core.setGreetingVersion(version);
    // Set after the version's greeting, so the raw bytes win; --version must still be a number.
    if (cli.isSet(greetingOpt)) {
        QByteArray hex = cli.value(greetingOpt).toLatin1();
        hex.replace(' ', "");
        core.setGreetingRaw(QByteArray::fromHex(hex));
    }
    QString scenarioText;
    if (cli.isSet(scenarioOpt)) {
        QFile file(cli.value(scenarioOpt));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "fakecore: " << file.fileName() << ": " << file.errorString() << "\n";
            return 2;
        }
        scenarioText = QString::fromUtf8(file.readAll());
        // Parsed here only to refuse a bad file at the start; playScenario() parses the text again
        // for each connection.
        const auto parsed = fakecore::parseScenario(scenarioText);
        if (!parsed.ok()) {
            err << "fakecore: " << file.fileName() << ": " << parsed.error << "\n";
            return 2;
        }
    }
    const quint64 seed = cli.value(seedOpt).toULongLong(&ok);
    if (!ok) {
        err << "fakecore: --seed needs a number\n";
        return 2;
    }
    // Has to come before --bigcore writes its own scenarioText, which would otherwise be counted
    // as a second choice. An empty scenario file counts as no scenario.
    if (int(cli.isSet(bigcoreOpt)) + int(cli.isSet(demoOpt)) + int(!scenarioText.isEmpty())
            + int(cli.isSet(replayOpt)) > 1) {
        err << "fakecore: --bigcore, --demo, --scenario and --replay exclude each other\n";
        return 2;
    }
    // A recording: its greeting, and the rest for after the password.
    std::shared_ptr<const QByteArray> replay;
    if (cli.isSet(replayOpt)) {
        QFile file(cli.value(replayOpt));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "fakecore: " << file.fileName() << ": " << file.errorString() << "\n";
            return 2;
        }
        const QByteArray recorded = file.readAll();
        // A file starting with 0E 00 00 00 gives a greeting of 4 + 14 = 18 bytes. Widening to
        // qint64 before the sum keeps a huge length from wrapping, so it fails the size check. The
        // least is 6, a length and an opcode; a file under 4 bytes gives 0 and is refused too.
        const qint64 greeting = recorded.size() >= 4 ? 4 + qint64(qFromLittleEndian<quint32>(recorded.constData())) : 0;
        if (greeting < 6 || greeting > recorded.size()) {
            err << "fakecore: " << file.fileName() << ": does not start with a whole frame\n";
            return 2;
        }
        core.setGreetingRaw(recorded.first(greeting));
        // Each password streams from this one shared copy, with a position of its own.
        replay = std::make_shared<const QByteArray>(recorded.sliced(greeting));
    }
    if (cli.isSet(bigcoreOpt)) {
        // With --seed 7 --twice the second line becomes "bigcore seed=7 twice". The burst takes
        // the same path as a scenario file, so it starts again with each connection, and the
        // trickle waits until the stream has ended.
        scenarioText = QStringLiteral("wait-for 5\nbigcore seed=%1%2\ntrickle\n")
                           .arg(seed)
                           .arg(cli.isSet(twiceOpt) ? QStringLiteral(" twice") : QString());
    }
    // Placed after scenarioText is settled and before listen(), so no program can connect while
    // the bursts are still being generated.
    if (cli.isSet(aheadOpt)) {
        for (const fakecore::ScenarioStep& step : fakecore::parseScenario(scenarioText).steps)
            if (step.kind == fakecore::ScenarioStep::BigCore) core.prepareBigCore(step.shape);
    }
    const quint16 port = quint16(cli.value(portOpt).toUInt(&ok));
    if (!ok || !core.listen(port)) {
        err << "fakecore: cannot listen on 127.0.0.1:" << cli.value(portOpt) << "\n";
        return 1;
    }
    // Prints the port the server really has, since 0 lets the system choose; endl flushes, so a
    // script reading the output sees it at once.
    out << "listening on 127.0.0.1:" << core.port() << Qt::endl;

    // The demo core: each connection starts it afresh once the password has come.
    std::unique_ptr<fakecore::DemoCore> demo;
    QTimer demoTimer;
    demoTimer.setInterval(fakecore::DemoCore::IntervalMs);
    QObject::connect(&demoTimer, &QTimer::timeout, [&] {
        // The timer can outlive the connection. With no program connected second() is not called,
        // so the demo stands still until the next connection drops it.
        if (demo && core.hasClient()) core.sendRaw(demo->second());
    });
    QObject::connect(&core, &fakecore::FakeCore::clientConnected, [&] {
        out << "connected (#" << core.connectionCount() << ")" << Qt::endl;
        if (!scenarioText.isEmpty()) core.playScenario(scenarioText);
        // Dropping the demo lets the next opcode 5 build a new one from the same seed, and
        // stopping the timer keeps changes from going out before that login.
        demo.reset();
        demoTimer.stop();
    });
    // Beside the demo core, a whois server that knows every address's country.
    fakecore::CountryWhois whois;
    if (cli.isSet(demoOpt)) {
        if (!whois.listen()) {
            err << "fakecore: cannot listen for whois on 127.0.0.1\n";
            return 1;
        }
        out << "whois on 127.0.0.1:" << whois.port() << Qt::endl;
        QObject::connect(&whois, &fakecore::CountryWhois::answered, [&](const QByteArray& query, const QByteArray& country) {
            out << "whois " << query << " -> " << country << Qt::endl;
        });
        QObject::connect(&core, &fakecore::FakeCore::packetReceived, [&](const fakecore::Packet& p) {
            // A second password on the same connection does not restart the demo. The login goes
            // out before the timer starts, so the first changes follow about a second later.
            if (p.opcode == 5 && !demo) {
                demo = std::make_unique<fakecore::DemoCore>(seed);
                core.sendRaw(demo->login());
                demoTimer.start();
            } else if (p.opcode == 42 && demo) {
                core.sendRaw(demo->answerSearch(p.payload));
            }
        });
    }
    if (replay) {
        QObject::connect(&core, &fakecore::FakeCore::packetReceived, [&](const fakecore::Packet& p) {
            if (p.opcode == 5) core.stream(replay);
        });
    }
    // A program pushed out by a newer one is not reported here; only the next "connected" line
    // shows it.
    QObject::connect(&core, &fakecore::FakeCore::clientDisconnected, [&] { out << "disconnected" << Qt::endl; });
    QObject::connect(&core, &fakecore::FakeCore::scenarioFinished, [&] { out << "scenario done" << Qt::endl; });
    QObject::connect(&core, &fakecore::FakeCore::streamFinished, [&] {
        // A replay has no burst to count, so its own size is printed, without the greeting.
        if (replay) {
            out << "replay sent: " << replay->size() << " bytes" << Qt::endl;
            return;
        }
        const fakecore::BigCoreBurst* burst = core.lastBurst();
        if (!burst || !burst->atEnd()) return;
        out << "burst sent: " << burst->bytes() << " bytes;";
        for (auto it = burst->frames().begin(); it != burst->frames().end(); ++it)
            out << " opcode " << it.key() << " x" << it.value();
        out << Qt::endl;
    });
    QObject::connect(&core, &fakecore::FakeCore::packetReceived, [&](const fakecore::Packet& p) {
        // Adding 2 for the opcode gives the frame's length field: a payload of 4 bytes prints as
        // length 6.
        out << "<- opcode " << p.opcode << " length " << p.payload.size() + 2;
        if (!p.payload.isEmpty()) out << ": " << p.payload.toHex(' ');
        out << Qt::endl;
    });
    return app.exec();
}
