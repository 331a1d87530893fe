/*
 * A clock that stands still at `time` until a test assigns another moment.
 */
#pragma once

#include "platform/clock.h"

class FakeClock final : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 1, 5), QTime(9, 5, 3)};
};
