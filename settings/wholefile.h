#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces the file's contents with the bytes, creating the file when it is missing. The bytes
// go into a new file beside it, which is flushed to the disk and checked before it takes the
// old one's place. False when any step fails; the old file then stays exactly as it was and
// the new one is gone.
bool replaceFileWhole(const QString& path, QByteArrayView bytes);
