#pragma once
// torvane.protocol: one debug line per packet in each direction (opcode and length only,
// never a payload: the password travels in one), and one warning line per record a
// decoder refused (opcode, length and what was wrong).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
