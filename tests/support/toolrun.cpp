/*
 * Gives a command two in-memory streams, then hands back its status and what it wrote.
 */
#include "support/toolrun.h"

#include <cstdlib>

ToolRun runToolInProcess(const std::function<int(std::FILE* out, std::FILE* err)>& command) {
    char* outBuffer = nullptr;
    char* errBuffer = nullptr;
    size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outBuffer, &outSize);
    std::FILE* err = open_memstream(&errBuffer, &errSize);
    ToolRun run;
    run.status = command(out, err);
    // Closing flushes the stream and settles its buffer and size, so both are read after this.
    std::fclose(out);
    std::fclose(err);
    run.out = QString::fromUtf8(outBuffer, qsizetype(outSize)).split(u'\n');
    // "a\n" splits into "a" and "", and no output into one "".
    if (!run.out.isEmpty() && run.out.last().isEmpty())
        run.out.removeLast();
    run.err = QString::fromUtf8(errBuffer, qsizetype(errSize));
    std::free(outBuffer);
    std::free(errBuffer);
    return run;
}
