#pragma once

#include <QString>

#include <exception>

// A failure of a handler's step: a statement that fails, a value that is not a number,
// a printer that cannot be reached. It carries the text the failure message shows.
class Failure : public std::exception {
public:
    explicit Failure(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};
