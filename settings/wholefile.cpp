#include "settings/wholefile.h"

#include <QSaveFile>

#include <unistd.h>

bool replaceFileWhole(const QString& path, QByteArrayView bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails here: a buffered write that fails only
    // when commit() flushes it goes unnoticed, and the short new file replaces the old one (a
    // full disk left Config.ini at 0 bytes).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // commit() syncs the new file but does not look at the result.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
