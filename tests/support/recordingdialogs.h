#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

// Records every box and beep; answers questions and input boxes from scripted queues.
class RecordingDialogs final : public Dialogs {
public:
    struct Shown {
        enum class Kind { Message, Question, Input } kind;
        QString text;
        QString title;
        Icon icon;
    };

    void showMessage(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& text, const QString& title) override;
    QString askText(const QString& prompt, const QString& title, const QString& defaultText) override;
    void beep() override { ++beeps; }

    // The texts of the message boxes shown, in order.
    QStringList messageTexts() const;
    void clear();

    QList<Shown> shown;
    int beeps = 0;
    QList<bool> yesNoAnswers;         // taken from the front; No when empty
    QStringList textAnswers;          // taken from the front; cancelled (empty) when empty
    std::function<void()> whileShown; // runs while a box is "open", if set
};
