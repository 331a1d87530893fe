/*
 * Draws a throttled progress bar by rewriting one terminal line. show starts a new line and clock
 * when the phase changes, and finish closes the line; the destructor calls finish too.
 */
#include "goodsfile/progressline.h"

#include <algorithm>

#include <unistd.h>

namespace {

// A phase shorter than this draws nothing.
constexpr qint64 quietMs = 500;
constexpr qint64 redrawMs = 100;
constexpr int barWidth = 30;

} // namespace

ProgressLine::ProgressLine(std::FILE* stream) : m_stream(stream), m_terminal(isatty(fileno(stream)) == 1) {}

ProgressLine::~ProgressLine() {
    finish();
}

void ProgressLine::show(const QString& phase, qint64 rows, qint64 done, qint64 total) {
    if (!m_terminal)
        return;
    if (phase != m_phase || !m_sincePhase.isValid()) {
        // Must come before the start below, since finish invalidates m_sincePhase.
        finish();
        m_phase = phase;
        m_sincePhase.start();
    }
    const qint64 elapsed = m_sincePhase.elapsed();
    // A call with done at total skips the redraw limit, so the bar can reach its end.
    if (elapsed < quietMs || (m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < redrawMs && done < total))
        return;
    m_sinceDrawn.start();
    // The cap keeps barWidth - filled from going negative. For 50 of 200 the fraction is 0.25,
    // giving 7 marks, 23 dashes and 25%.
    const double fraction = total > 0 ? std::min(1.0, double(done) / double(total)) : 0;
    const int filled = int(fraction * barWidth);
    const QString bar = QString(filled, u'#') + QString(barWidth - filled, u'-');
    const QString line = QStringLiteral("\r%1 %2 行, 每秒 %3 行 [%4] %5%")
                             .arg(m_phase)
                             .arg(rows)
                             .arg(qint64(double(rows) * 1000 / double(std::max<qint64>(elapsed, 1))))
                             .arg(bar)
                             .arg(int(fraction * 100));
    std::fputs(line.toLocal8Bit().constData(), m_stream);
    // The text ends without a newline, so a line-buffered stream would hold it back.
    std::fflush(m_stream);
    m_drawn = true;
}

void ProgressLine::finish() {
    // Clearing m_drawn makes a second call print nothing.
    if (m_drawn)
        std::fputs("\n", m_stream);
    m_drawn = false;
    m_sincePhase.invalidate();
}
