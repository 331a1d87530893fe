/*
 * Records what would have been started and runs nothing; a start made to fail is recorded too.
 */
#include "support/recordinglauncher.h"

#include <QFileInfo>

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments) {
    QStringList existingFiles;
    for (const QString& argument : arguments) {
        // Checked during the call, since a temporary file may be gone when the test looks.
        if (QFileInfo(argument).isFile())
            existingFiles.append(argument);
    }
    started.append({program, arguments, existingFiles});
    return !failing;
}
