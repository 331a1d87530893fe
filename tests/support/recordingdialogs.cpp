/*
 * Shows nothing: each box is recorded in `shown`, whileShown runs if set, and the call returns
 * with the next scripted answer, so no event loop waits for a user.
 */
#include "support/recordingdialogs.h"

void RecordingDialogs::showMessage(const QString& text, const QString& title, Icon icon) {
    shown.append({Shown::Kind::Message, text, title, icon});
    if (whileShown)
        whileShown();
}

bool RecordingDialogs::askYesNo(const QString& text, const QString& title) {
    shown.append({Shown::Kind::Question, text, title, Icon::Question});
    // Runs after the box is recorded and before an answer is taken, so the callback can still
    // queue the answer.
    if (whileShown)
        whileShown();
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
}

QString RecordingDialogs::askText(const QString& prompt, const QString& title, const QString& defaultText) {
    Q_UNUSED(defaultText);
    shown.append({Shown::Kind::Input, prompt, title, Icon::Question});
    if (whileShown)
        whileShown();
    return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
}

QStringList RecordingDialogs::messageTexts() const {
    QStringList texts;
    for (const Shown& box : shown) {
        if (box.kind == Shown::Kind::Message)
            texts.append(box.text);
    }
    return texts;
}

// Queued answers and whileShown stay in place.
void RecordingDialogs::clear() {
    shown.clear();
    beeps = 0;
}
