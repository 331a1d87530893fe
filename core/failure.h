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

// The database server could not be reached, or did not answer within its bound. Nothing of
// the operation is known to have been written unless the caller knows otherwise; the store
// reconnects at its next operation, so that the program can go on once the server is back.
class ServerUnreachable : public Failure {
public:
    using Failure::Failure;
};
