/*
 * Looks every 5 ms for an active modal window and hands the first one found to the callback, once.
 */
#include "support/modalwindow.h"

#include <QApplication>
#include <QTimer>

void whenModalOpens(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the answer runs, because an answer that spins an event loop would let
            // the timer fire again.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}
