/*
 * Picks the outcome of a start from two inputs; the first argument is classified as a link only
 * when the listener could not be opened.
 */
#include "links/startup_decision.h"

namespace torvane {

StartupDecision DecideStartup(bool listening, QByteArrayView firstArgument) {
    if (listening)
        return {firstArgument.isEmpty() ? StartupOutcome::NormalStart : StartupOutcome::FirstStartWithLink, {}};
    if (firstArgument.isEmpty()) return {StartupOutcome::AskForSecondCopy, {}};
    if (const auto kind = ClassifyLink(firstArgument)) return {StartupOutcome::ForwardLink, kind};
    return {StartupOutcome::EndSilently, {}};
}

}  // namespace torvane
