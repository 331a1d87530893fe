#include "platform/failurerule.h"

#include "core/failure.h"
#include "platform/platform.h"

namespace {

void reportAndEnd(Platform& platform, const QString& message) {
    platform.dialogs.showMessage(message, QStringLiteral("提示"), Dialogs::Icon::Critical);
    platform.exit.endProgram(1);
}

} // namespace

bool runHandler(Platform& platform, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const ServerUnreachable& unreachable) {
        // The store reconnects at its next operation: the program goes on, to work again once
        // the server is back.
        platform.dialogs.showMessage(unreachable.message(), QStringLiteral("提示"), Dialogs::Icon::Critical);
    } catch (const Failure& failure) {
        reportAndEnd(platform, failure.message());
    } catch (const std::exception& error) {
        reportAndEnd(platform, QStringLiteral("程序错误: ") + QString::fromUtf8(error.what()));
    }
    return false;
}
