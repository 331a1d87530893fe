/*
 * Puts the platform interfaces on Qt: modal message and input boxes, the system clock, detached
 * processes and the event loop's exit. The dialog methods build their box on the stack and block
 * in exec() until the user answers.
 */
#include "platform/qtplatform.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

QMessageBox::Icon toolkitIcon(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtDialogs::showMessage(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(toolkitIcon(icon), title, text, QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    // Qt's Chinese texts carry access keys ("是(&Y)"); the till's question reads 是 and 否.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // New captions leave the buttons' standard identity alone, so exec() still returns Yes for the
    // first; closing the box counts as No.
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::askText(const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog dialog;
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // Cancelling gives a null string; an accepted empty box is empty too, so isEmpty() cannot tell
    // them apart.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtDialogs::beep() {
    QApplication::beep();
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

void EventLoopExit::endProgram(int status) {
    // The status is kept because exit() only tells a running event loop to return.
    m_status = status;
    QCoreApplication::exit(status);
}
