/*
 * Mounts a size-limited tmpfs over a folder and unmounts it on destruction. Both constructors end
 * in mount(), which records any failure in m_skipReason, and mounted() is true exactly while that
 * text is empty.
 */
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

SmallFilesystem::SmallFilesystem(const QString& size) : m_ownFolder(std::in_place), m_path(m_ownFolder->path()) {
    mount(size);
}

SmallFilesystem::SmallFilesystem(const QString& folder, const QString& size) : m_path(folder) {
    QDir().mkpath(folder);
    mount(size);
}

// Unmounting happens before m_ownFolder is destroyed, since a folder cannot be removed while
// something is mounted on it.
SmallFilesystem::~SmallFilesystem() {
    // Detached, so that a file still open somewhere does not keep the mount.
    if (mounted())
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

void SmallFilesystem::mount(const QString& size) {
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("mounting a small filesystem needs root");
        return;
    }
    const QByteArray options = "size=" + size.toLatin1();
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0)
        m_skipReason =
            QStringLiteral("cannot mount a small filesystem: ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool SmallFilesystem::fill() const {
    // Unbuffered, so each write meets the size limit at once instead of succeeding in Qt's buffer.
    QFile filler(QDir(m_path).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) {
    }
    // The loop also ends on a short write, so one more byte must fail before the filesystem counts
    // as full.
    return filler.write("x", 1) != 1;
}
