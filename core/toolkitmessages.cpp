/*
 * Installs a Qt message handler that passes on the corvane category and fatal messages, writing
 * them to standard error in the local 8-bit encoding.
 */
#include "core/toolkitmessages.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(corvaneLog, "corvane")

namespace {

void ownMessagesOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool own = context.category != nullptr && std::strcmp(context.category, "corvane") == 0;
    if (!own && type != QtFatalMsg)
        return;
    const QByteArray text =
        (type == QtFatalMsg && !own ? QStringLiteral("程序无法继续: ") + message : message).toLocal8Bit();
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    // Qt ends the program once the handler returns from a fatal message, so the text is pushed out
    // first.
    std::fflush(stderr);
}

} // namespace

void keepToolkitMessagesOff() {
    qInstallMessageHandler(ownMessagesOnly);
}
