/*
 * The UTF-8 copy is made at construction, from the m_message initialised before it, so that what()
 * can return a pointer that lasts as long as the exception.
 */
#include "core/failure.h"

Failure::Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

const char* Failure::what() const noexcept {
    return m_utf8.constData();
}
