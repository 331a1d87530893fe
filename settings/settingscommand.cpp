#include "settings/settingscommand.h"

#include "core/failure.h"
#include "core/launcher.h"
#include "settings/readini.h"

void openSettingsFile(Launcher& launcher, const QString& folder) {
    // The desktop's handler for the file stands in for the system text editor; the file
    // need not exist yet.
    const QString editor = QStringLiteral("xdg-open");
    const QString path = IniFile(folder);
    if (!launcher.startDetached(editor, {path}))
        throw Failure(QStringLiteral("无法启动文本编辑器: %1 \"%2\"").arg(editor, path));
}
