#pragma once

class Clock;
class Dialogs;
class Store;

// The 显示 command of 业绩: the period totals in one information box titled "销售额统计".
// Throws Failure, before any box is shown, when the totals cannot be summed.
void showSalesTotals(Store& conn, const Clock& clock, Dialogs& dialogs);
