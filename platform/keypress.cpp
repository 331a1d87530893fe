/*
 * Reduces key presses to character codes and lets a judge decide which of them reach a line edit.
 * KeyPressFilter sits in front of the box as an event filter, where returning true stops an event
 * and false passes it on. Ordinary keys go through typedCharacterCode to the judge, while text
 * from an input method is judged and inserted by the filter itself.
 */
#include "platform/keypress.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Has to be asked before the event's text is read, because some of these keys carry text; Tab, for
// one, carries a tab character.
bool typesNoCharacter(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace

// Code 8 is Backspace. Ctrl+V arrives as 22 and Return as 13, so a judge made of this test alone
// refuses both.
bool isNumberKey(int code) {
    return code == 8 || (code >= '0' && code <= '9');
}

bool isPriceKey(int code) {
    return code == '.' || isNumberKey(code);
}

std::optional<int> typedCharacterCode(const QKeyEvent& event) {
    int key = event.key();
    if (typesNoCharacter(key))
        return std::nullopt;
    // These keys get fixed codes before the modifiers are looked at, so Ctrl+Backspace is still 8.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Backspace)
        return 8;
    if (key == Qt::Key_Escape)
        return 27;
    if (event.modifiers() & Qt::ControlModifier) {
        // Counts from A as 1, so Ctrl+V gives 22, and Ctrl+H gives 8, the same code as Backspace.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        return std::nullopt; // other Ctrl chords type nothing in a text box
    }
    QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    // This is the first UTF-16 unit; for a character beyond U+FFFF it is a surrogate, not the
    // whole character.
    return int(text.at(0).unicode());
}

KeyPressFilter::KeyPressFilter(QLineEdit* box, Judge judge) : QObject(box), m_judge(std::move(judge)) {}

void KeyPressFilter::install(QLineEdit* box, Judge judge) {
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The box is the filter's parent and deletes it, so the filter needs no other owner.
    box->installEventFilter(new KeyPressFilter(box, std::move(judge)));
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod) {
        // The box takes no composition; text committed to it anyway is judged character by
        // character as if typed, so that no digit is lost silently and no other gets in.
        auto* box = static_cast<QLineEdit*>(watched);
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        // Whole code points, so a surrogate pair is judged once. With isNumberKey as the judge, a
        // committed "1a2" inserts 1 and 2.
        for (char32_t c : committed.toUcs4()) {
            if (!m_judge(int(c)))
                continue;
            if (c == 8)
                box->backspace();
            else
                box->insert(QString::fromUcs4(&c, 1));
        }
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // A chord such as Ctrl+V would otherwise be taken as the box's own shortcut first.
        auto* key = static_cast<QKeyEvent*>(event);
        // The judge is not asked here: accepting makes Qt send the chord on as a KeyPress, which
        // is judged below, so a judge that beeps does so once.
        if (typedCharacterCode(*key).has_value()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    std::optional<int> code = typedCharacterCode(*key);
    if (!code)
        return false;
    // Inverted because the judge's true means let in, while the filter's true means swallow.
    return !m_judge(*code);
}
