#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;

// The code of the character a key press types, as a classic key-press handler sees it:
// none for keys that type no character (navigation, Delete, function keys), 1 to 26 for
// Ctrl+A to Ctrl+Z, 13 for Return and Enter, else the first character typed.
std::optional<int> typedCharacterCode(const QKeyEvent& event);

// Digits and Backspace: what a goods-number box lets in.
bool isNumberKey(int code);
// Digits, Backspace and the point, any number of points anywhere: what an amount box lets
// in; the leading-number rule reads what it can.
bool isPriceKey(int code);

// Judges each character typed into a box before the box sees it. The judge returns true
// to let the character in; otherwise the character is swallowed (the judge beeps where a
// refusal should be heard). Keys that type no character pass untouched. The box takes no
// input-method composition; text an input method commits anyway is judged character by
// character, as if each had been typed.
class KeyPressFilter final : public QObject {
    Q_OBJECT
public:
    using Judge = std::function<bool(int code)>;
    static void install(QLineEdit* box, Judge judge);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyPressFilter(QLineEdit* box, Judge judge);
    Judge m_judge;
};
