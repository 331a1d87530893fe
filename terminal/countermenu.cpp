#include "terminal/countermenu.h"

#include <array>

namespace {

// F1 stays the desktop's help and F10 its key for the menu bar.
constexpr std::array<CounterMenuEntry, 10> entries{{
    {CounterCommand::Quantity, u"数量", Qt::Key_F2},
    {CounterCommand::RemoveLine, u"删除行", Qt::Key_F3},
    {CounterCommand::Hold, u"挂单", Qt::Key_F4},
    {CounterCommand::Recall, u"取单", Qt::Key_F5},
    {CounterCommand::Return, u"退货", Qt::Key_F6},
    {CounterCommand::Discount, u"优惠", Qt::Key_F7},
    {CounterCommand::CashIn, u"存入", Qt::Key_F8},
    {CounterCommand::CashOut, u"取出", Qt::Key_F9},
    {CounterCommand::HandOver, u"交班", Qt::Key_F11},
    {CounterCommand::OpenDrawer, u"开钱箱", Qt::Key_F12},
}};

} // namespace

std::span<const CounterMenuEntry> counterMenuEntries() {
    return entries;
}
