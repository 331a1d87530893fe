/*
 * Keeps two texts for one label, the waiting text and the server text, and lets refresh() choose
 * between them: the waiting text wins while it is not empty. Clearing it brings the server text
 * back if that still stands. A notice is a server text with a single-shot timer running, whose end
 * empties it.
 */
#include "terminal/statusline.h"

#include <QLabel>

namespace {

constexpr int noticeMs = 10000;

} // namespace

StatusLine::StatusLine(QWidget* parent, const QRect& geometry, const QFont& font)
    : QObject(parent), m_label(new QLabel(parent)) {
    m_label->setObjectName(QStringLiteral("statusLine"));
    m_label->setGeometry(geometry);
    m_label->setFont(font);
    m_label->setAutoFillBackground(true);
    m_label->setFrameShape(QFrame::Box);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: black; padding-left: 4px; }"));
    m_label->hide();
    m_noticeEnds.setSingleShot(true);
    m_noticeEnds.setInterval(noticeMs);
    connect(&m_noticeEnds, &QTimer::timeout, this, [this] {
        m_server.clear();
        refresh();
    });
}

void StatusLine::setWaiting(const QString& text) {
    m_waiting = text;
    refresh();
}

void StatusLine::clearWaiting() {
    setWaiting(QString());
}

void StatusLine::setServerState(const QString& text) {
    // A timer still running from an earlier notice would otherwise wipe this state when it ends.
    m_noticeEnds.stop();
    m_server = text;
    refresh();
}

void StatusLine::setServerNotice(const QString& text) {
    m_server = text;
    // Starting a running timer begins its interval again, so a second notice gets its full time.
    m_noticeEnds.start();
    refresh();
}

QString StatusLine::text() const {
    // isHidden() tells the label's own state, so the answer holds even while the parent window is
    // not on screen.
    return m_label->isHidden() ? QString() : m_label->text();
}

bool StatusLine::isShown() const {
    return !m_label->isHidden();
}

void StatusLine::refresh() {
    const QString& text = m_waiting.isEmpty() ? m_server : m_waiting;
    m_label->setText(text);
    m_label->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_label->raise();
}
