#pragma once

#include <QDateTime>

// The local clock and calendar.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
