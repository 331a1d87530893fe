#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// A tmpfs of a few KiB mounted on a folder for as long as the object lives, to be filled up.
// Mounting needs root; skipReason() says why it is not mounted.
class SmallFilesystem {
public:
    // On a temporary folder of its own.
    explicit SmallFilesystem(const QString& size = QStringLiteral("64k"));
    // Over the folder given, made when missing.
    SmallFilesystem(const QString& folder, const QString& size);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return m_skipReason.isEmpty(); }
    // Empty once mounted.
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }

    // Writes the file "filler" until the filesystem has no room left; true when it ran full.
    bool fill() const;

private:
    void mount(const QString& size);

    std::optional<QTemporaryDir> m_ownFolder;
    QString m_path;
    QString m_skipReason;
};
