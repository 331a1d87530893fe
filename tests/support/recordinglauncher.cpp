#include "support/recordinglauncher.h"

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments) {
    started.append({program, arguments});
    return !failing;
}
