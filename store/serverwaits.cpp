#include "store/store.h"

namespace {

// The server's own answer to a statement it ended comes well within this after the statement
// timeout, so that a statement the server gave up on is told apart from a server that is gone.
constexpr int answerMargin = 3000;

int fromEnvironment(const char* name, int otherwise) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : otherwise;
}

} // namespace

ServerWaits ServerWaits::till() {
    ServerWaits waits;
    waits.statementMs = fromEnvironment("CORVANE_STATEMENT_TIMEOUT_MS", 5000);
    waits.answerMs = fromEnvironment("CORVANE_ANSWER_TIMEOUT_MS", waits.statementMs + answerMargin);
    return waits;
}

ServerWaits ServerWaits::tools() {
    ServerWaits waits;
    waits.statementMs = 10 * 60 * 1000;
    waits.answerMs = waits.statementMs + answerMargin;
    return waits;
}
