#include "settings/settingscommand.h"

#include "core/failure.h"
#include "platform/launcher.h"
#include "settings/readini.h"

#include <QFile>

namespace {

// The desktop's opener refuses a path that does not exist, and before the first receipt there
// is no Config.ini: an empty one is made, which ReadIni reads as a missing one.
void makeSureTheFileExists(const QString& path) {
    if (QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Failure(QStringLiteral("无法创建设置文件: \"%1\" (%2)").arg(path, file.errorString()));
}

} // namespace

void openSettingsFile(Launcher& launcher, const QString& folder) {
    // The desktop's handler for the file stands in for the system text editor.
    const QString editor = QStringLiteral("xdg-open");
    const QString path = IniFile(folder);
    makeSureTheFileExists(path);
    if (!launcher.startDetached(editor, {path}))
        throw Failure(QStringLiteral("无法启动文本编辑器: %1 \"%2\"").arg(editor, path));
}
