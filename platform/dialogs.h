#pragma once

#include <QString>

// Modal message and input boxes and the system beep. Windows call these, never the
// toolkit's boxes, so that tests can read what was shown and answer the questions.
class Dialogs {
public:
    enum class Icon { Information, Critical, Question };

    virtual ~Dialogs() = default;

    // A message box with a single OK button; returns when it is closed.
    virtual void showMessage(const QString& text, const QString& title, Icon icon) = 0;
    // A question box with the question icon and the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // A one-line input box; the text typed, or the empty text when it is cancelled.
    virtual QString askText(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual void beep() = 0;
};
