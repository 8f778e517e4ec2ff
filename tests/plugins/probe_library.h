#pragma once
// The test plug-ins built beside the tests (modules/), and a way for a test to look into
// a loaded probe plug-in.

#include "plugins/modules/probe.h"

#include <QLibrary>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>

namespace torvane::test {

// The file of a test plug-in by its target name.
inline QString module(const char* name) {
    return QStringLiteral(TORVANE_TEST_PLUGINS "/%1.so").arg(QLatin1StringView(name));
}

// A loaded probe as the test sees it: the same library file, opened a second time, so the
// test reads the probe's own record of its calls and can make calls as the probe.
class Probe {
public:
    explicit Probe(const QString& path) : m_library(path) {
        if (!m_library.load()) ADD_FAILURE() << m_library.errorString().toStdString();
    }
    ~Probe() { m_library.unload(); }
    const probe_state& state() { return *resolve<probe_state_fn>("ProbeState")(); }
    void request(const char* list) { resolve<probe_request_fn>("ProbeRequest")(list); }
    void say(const char* line) { resolve<probe_say_fn>("ProbeSay")(line); }

private:
    QLibrary m_library;
    template <typename Fn>
    Fn resolve(const char* symbol) {
        auto fn = reinterpret_cast<Fn>(m_library.resolve(symbol));
        if (!fn) throw std::runtime_error(symbol);
        return fn;
    }
};

}  // namespace torvane::test
