#pragma once

#include <QString>

// True when the shared CUPS scheduler answers here.
bool cupsSchedulerRuns();

// A raw queue on the shared scheduler, named with a prefix and this process's id, sending what
// it is given unchanged to the device URI; removed at the end.
class RawQueue {
public:
    RawQueue(const QString& prefix, const QString& uri);
    ~RawQueue();
    RawQueue(const RawQueue&) = delete;
    RawQueue& operator=(const RawQueue&) = delete;

    bool added() const { return m_added; }
    // What lpadmin said when the queue could not be added (it needs root).
    QString failure() const { return m_failure; }
    QString name() const { return m_name; }

private:
    QString m_name;
    QString m_failure;
    bool m_added = false;
};
