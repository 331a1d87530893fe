#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

// The terminal window's status line: one strip over the foot of the list, shown only while it
// has something to say, so that every other control keeps its place. What the till waits for
// comes first; otherwise the state of the database server: unreachable until it is back, and
// back for a few seconds.
class StatusLine final : public QObject {
    Q_OBJECT
public:
    // Placed on the parent over the given rectangle, in the given font.
    StatusLine(QWidget* parent, const QRect& geometry, const QFont& font);

    void setWaiting(const QString& text);
    void clearWaiting();
    // Shown until replaced; a notice clears itself after a few seconds.
    void setServerState(const QString& text);
    void setServerNotice(const QString& text);

    QString text() const;
    bool isShown() const;

private:
    void refresh();

    QLabel* m_label;
    QString m_waiting;
    QString m_server;
    QTimer m_noticeEnds;
};
