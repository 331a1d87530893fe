#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a return window showed once the cashier's steps were done.
struct WindowSeen {
    QString title;
    QString sale;
    QList<QStringList> rows;
    QString refund;
    bool opened = false;
};

// Answers the next return window as a cashier with the keyboard: the number typed and Enter,
// then each step, "全部" (F2) or "L:Q" (to line L with Home and Down, Enter, Q typed, Enter);
// then F12 to confirm, or Escape; Escape too when F12 left the window open. before runs just
// before the F12.
void answerReturnWindow(WindowSeen* seen, const QString& number, const QStringList& steps, bool confirm = true,
                        std::function<void()> before = {});
