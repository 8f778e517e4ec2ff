#pragma once
// A message body (opcode included) written in the simulator's field form.

#include "fakecore/scenario.h"
#include "foundation/wire/wire_codec.h"

#include <gtest/gtest.h>

namespace torvane::test {

inline QByteArray body(quint16 op, const QString& fields) {
    QString error;
    const std::optional<QByteArray> payload = fakecore::parseFields(fields, &error);
    EXPECT_TRUE(payload.has_value()) << error.toStdString();
    return WireWriter().int16(op).raw(payload.value_or(QByteArray())).take();
}

}  // namespace torvane::test
