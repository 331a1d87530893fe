#include "terminal/countermenu.h"

#include <array>

namespace {

// F1 stays the desktop's help and F10 its key for the menu bar. F8, F9, F11 and F12 are kept
// for the counter's further commands (存入 F8, 取出 F9, 交班 F11, 开钱箱 F12), so that a key means
// the same on every till of a shop.
constexpr std::array<CounterMenuEntry, 6> entries{{
    {CounterCommand::Quantity, u"数量", Qt::Key_F2},
    {CounterCommand::RemoveLine, u"删除行", Qt::Key_F3},
    {CounterCommand::Hold, u"挂单", Qt::Key_F4},
    {CounterCommand::Recall, u"取单", Qt::Key_F5},
    {CounterCommand::Return, u"退货", Qt::Key_F6},
    {CounterCommand::Discount, u"优惠", Qt::Key_F7},
}};

} // namespace

std::span<const CounterMenuEntry> counterMenuEntries() {
    return entries;
}
