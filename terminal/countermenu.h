#pragma once

#include <Qt>

#include <span>

// The commands of the 收银 menu, which the terminal window carries with the shop extensions on.
enum class CounterCommand {
    Quantity,   // 数量: the quantity of the selected line
    RemoveLine, // 删除行: the selected line off the sale
    Hold,       // 挂单: the pending sale put aside as a held sale
    Recall,     // 取单: a held sale made the pending sale again
    Return,     // 退货: goods taken back against their receipt, with the money
    Discount,   // 优惠: a discount on the whole pending sale
    CashIn,     // 存入: cash put into the drawer, with its slip
    CashOut,    // 取出: cash taken out of the drawer, with its slip
    HandOver,   // 交班: the shift's figures, the counted cash and the 交班单
    OpenDrawer, // 开钱箱: the drawer opened without a sale, recorded
};

// One entry of the menu: its caption, which is also its object name, and its function key,
// shown beside it in the menu.
struct CounterMenuEntry {
    CounterCommand command;
    const char16_t* caption;
    Qt::Key key;
};

// The entries in the menu's order. The README's table of the 收银 menu lists the same.
std::span<const CounterMenuEntry> counterMenuEntries();
