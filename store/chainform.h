#pragma once

#include "store/sale.h"
#include "store/salereturn.h"
#include "store/shift.h"

#include <QByteArray>
#include <QString>

// The byte form of the journal's chain (README, "The chain of the journal"). Every finished
// record of the journal carries SHA-256(the previous record's hash ‖ its content), the
// content written in this form and nowhere else:
//
// - UTF-8 text, one line per part of the record, each line ended by a line feed (0x0A);
// - a line is its kind followed by its fields, each after one tab (0x09);
// - a text field as the journal holds it (an empty or missing text is empty), with a
//   backslash written "\\", a tab "\t", a line feed "\n" and a carriage return "\r";
// - a whole number (单号, 行号) in decimal digits; money kept to the cent (合计, 现金, 支票,
//   刷卡, 找零, a label's 金额) in the money format "0.00"; any other number (商品编号, 数量,
//   单价, 重量) as the till writes a goods number: at most 15 significant digits, no exponent
//   below 10^15 and no trailing zeros ("7", "12.5", "0.001", "1E+15");
// - the hash over the previous record's 32 bytes (32 zero bytes before the first record)
//   followed by the content's bytes, kept as 64 lowercase hexadecimal digits.
//
// A sale: "销售单" 单号, 时间 (as stored, "yyyy-MM-dd hh:mm:ss"), 日期, 操作员, 状态, 合计, 现金,
// 支票, 刷卡, 找零, 店名, 附言, 打印作业, 说明; then each line in the order of 行号: "明细" 行号,
// 商品编号, 商品名, 数量, 单价, and after a scale label's line "称重" 行号, 重量 (empty for a
// label without weight), 金额; then, for a sale with a discount or a round-off, "优惠" 优惠,
// 抹零; then each of its rows of 销售付款 in the order of 行号: "付款" 行号, 方式, 金额.
//
// A return: "退货单" 退货号, 原单号, 时间, 日期, 操作员, 状态, 合计, 现金, 支票, 刷卡, 打印作业,
// 说明; then each line in the order of 行号: "明细" 行号, 原行号, 商品编号, 商品名, 数量, 单价, 金额;
// then each of its rows of 退货付款 in the order of 行号: "付款" 行号, 方式, 金额. (A scale label's
// weight is the sale's, chained with the sale.)
//
// A shift handed over: "班次" 班次号, 操作员, 开始, 结束, 日期, 状态, 备用金, 应有现金, 实点现金, 差额,
// 此前单号, 此前退货号, 末单号, 末退货号, 打印作业, 备注.
//
// A cash movement or a drawer opening: "存取款" 号, 班次号, 时间, 日期, 操作员, 类别, 状态, 金额, 说明,
// 打印作业, 备注.
//
// The start of a database's chain, its first record: "起点", then for each kind of record
// "此前" 类别, the highest number of that kind finished before the chain began (0 for none),
// in the byte order of the kinds' UTF-8 names.
//
// A part that later records gain is written as lines of a kind of its own after those above,
// and only for the records that have it, so that every record keeps the content it was
// chained with.

// What a finished record gives the chain.
struct ChainEntry {
    // The record's table: 销售单, 退货单, 班次, 存取款, or 起点 for the chain's start.
    QString kind;
    qint64 number = 0;
    // The day the record belongs to (yyyymmdd): its takings go to that day's 业绩.
    QString dayKey;
    // The record's time as stored, to name it by.
    QString timeText;
    // What the record added to the takings of its day: a settled sale's amount due (its goods
    // total less its discount and round-off), a settled return's refund taken off, 0 for a
    // dropped one.
    double takings = 0;
    QByteArray content;
};

// The content of a record, written a line at a time.
class ChainContent {
public:
    // Starts a line of this kind.
    ChainContent& line(const QString& kind);
    ChainContent& text(const QString& value);
    ChainContent& whole(qint64 value);
    ChainContent& money(double value);
    ChainContent& number(double value);
    // The content, every line ended.
    QByteArray bytes() const;

private:
    void field(const QByteArray& value);

    QByteArray m_bytes;
    bool m_lineOpen = false;
};

namespace chain {

const auto startKind = QStringLiteral("起点");
const auto saleKind = QStringLiteral("销售单");
const auto returnKind = QStringLiteral("退货单");
const auto shiftKind = QStringLiteral("班次");
const auto cashMovementKind = QStringLiteral("存取款");

// A sale as read from the journal, settled or dropped.
ChainEntry entryOf(const SaleRecord& sale);
// A return likewise.
ChainEntry entryOf(const ReturnRecord& record);
// A shift handed over, and a cash movement settled or dropped: they add nothing to the takings.
ChainEntry entryOf(const Shift& shift);
ChainEntry entryOf(const CashMovement& movement);

// The start of a chain: each kind with the highest number of it finished before the chain.
ChainEntry startEntry(const QList<std::pair<QString, qint64>>& before, const QString& dayKey);

// The 32 zero bytes that stand before a chain's first record.
QByteArray origin();
// SHA-256 of the previous hash's 32 bytes and the content.
QByteArray hashOf(const QByteArray& previous, const QByteArray& content);

// The hash as it is stored and shown: 64 lowercase hexadecimal digits; and back, empty for a
// text that is not one.
QString hashText(const QByteArray& hash);
QByteArray hashFromText(const QString& text);

} // namespace chain
