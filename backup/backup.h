#pragma once

#include "backup/backupfiles.h"
#include "backup/carryover.h"
#include "core/failure.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>

// Verified copies of the shop database in the backup folder, and putting one back.

// A copy whose integrity_check failed: the database it was taken from is damaged.
class DamagedCopy : public Failure {
public:
    DamagedCopy(const QString& databasePath, QString details);
    // What the check found, in the engine's words.
    const QString& details() const { return m_details; }

private:
    QString m_details;
};

// Whether the copy is made by the till's own background work, beside its scans: then the
// copy goes to the disk straight after one of the till's commits when the till is at work
// (it has committed within the last second), and waits for that commit a second at most.
enum class BesideTheTill { No, Yes };

// Writes a copy of the database to finalPath: under a partial name first, written out to
// disk, checked with PRAGMA integrity_check, flushed to disk and renamed into place, and the
// folder flushed. A half-written or failing copy never carries the final name. Throws
// Failure (DamagedCopy when the check fails); a stop request ends it with a Failure and
// leaves nothing behind.
void writeVerifiedCopy(const QString& databasePath, const QString& finalPath, const std::atomic_bool* stop = nullptr,
                       BesideTheTill beside = BesideTheTill::No);

// The day's copy in the backup folder (made when missing), written now and replacing an
// earlier one of that day, then the old copies rotated. Returns its path; throws Failure.
QString makeDayCopy(const QString& databasePath, const QDate& today, const std::atomic_bool* stop = nullptr,
                    BesideTheTill beside = BesideTheTill::No);

// "ok" or what PRAGMA quick_check finds in a snapshot of the database, written under a
// partial name in the backup folder and removed again: the live file is never held for the
// whole check. Throws Failure when the snapshot cannot be written.
QString checkSnapshot(const QString& databasePath, const QDate& today, const std::atomic_bool* stop = nullptr);

// To be called before anything changes the shape of the database (a new table, a new
// column): the same verified copy, made first. Throws Failure, and then the shape must
// stay as it is.
QString backupBeforeSchemaChange(const QString& databasePath, const QDate& today);

// The newest copy that passes PRAGMA quick_check.
std::optional<BackupCopy> newestGoodCopy(const QString& databasePath, const std::atomic_bool* stop = nullptr);

// What a restore did: the current file kept beside it, and what was carried from it into the
// copy put in place (none when there was no current file).
struct RestoreOutcome {
    QString kept;
    std::optional<CarryOver> carried;
};

// A restore that would lose takings the current file holds and the copy does not, since
// nothing could be carried: it is done only when asked for by force.
class TakingsWouldBeLost : public Failure {
public:
    explicit TakingsWouldBeLost(CarryOver carried);
    const CarryOver& carried() const { return m_carried; }

private:
    CarryOver m_carried;
};

// Puts the copy in place of the database: checks the copy (integrity_check, the shop's
// tables), refuses while a till holds the database, removes what killed restores left, carries
// the journal's sales the copy lacks from the current file into it (carryover.h), keeps the
// current file beside it as <name>-恢复前-<yyyymmdd-hhmmss>.<ext>, and replaces it in one
// rename. Throws Failure, TakingsWouldBeLost without force, and changes nothing on error.
RestoreOutcome restoreCopy(const QString& databasePath, const QString& copyPath, const QDateTime& now, bool force);
