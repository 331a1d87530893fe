#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A progress line on a terminal, redrawn in place: the phase, the rows done, rows per second
// and a bar. It stays silent when the stream is not a terminal, and for work that ends
// within a moment.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream);
    ~ProgressLine();

    // done of total (bytes or rows) drives the bar.
    void show(const QString& phase, qint64 rows, qint64 done, qint64 total);
    // Ends the line, if one was drawn.
    void finish();

private:
    std::FILE* m_stream;
    bool m_terminal;
    bool m_drawn = false;
    QString m_phase;
    QElapsedTimer m_sincePhase;
    QElapsedTimer m_sinceDrawn;
};
