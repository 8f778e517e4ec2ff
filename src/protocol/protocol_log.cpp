/*
 * Unless logging rules say otherwise, warnings of this category appear and its debug lines do not.
 */
#include "protocol/protocol_log.h"

Q_LOGGING_CATEGORY(lcProtocol, "torvane.protocol", QtWarningMsg)
