/*
 * Turns finished records into the exact bytes that the journal's chain hashes, and computes and
 * converts the hashes. ChainContent builds those bytes a line at a time, and the entryOf overloads
 * and startEntry fill it in a fixed order of fields, returning the bytes with the number, day,
 * time and takings that name the record. The same functions serve when a record is chained and
 * when it is checked later, so one stored record must give the same bytes both times. Changing a
 * field, its order or its format therefore breaks the match with links already written.
 */
#include "store/chainform.h"

#include "core/money.h"
#include "core/numbers.h"
#include "store/recordstate.h"
#include "store/shiftsschema.h"

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Tabs and line feeds divide the content, so one inside a text must not pass as a divider: a note
// "a", tab, "b" would otherwise read as two fields. The backslash is escaped too, which keeps a
// typed "\t" apart from a real tab. Working byte by byte is sound in UTF-8, where these values
// never occur inside a longer character.
QByteArray escaped(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains('\\') && !bytes.contains('\t') && !bytes.contains('\n') && !bytes.contains('\r'))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (const char c : std::as_const(bytes)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// Ends the line before it, not its own, because fields are still to follow. bytes() supplies the
// last line feed.
ChainContent& ChainContent::line(const QString& kind) {
    if (m_lineOpen)
        m_bytes += '\n';
    m_bytes += escaped(kind);
    m_lineOpen = true;
    return *this;
}

// Appends the value as it is; a caller whose value could hold a tab or a line feed has to escape
// it first, as text() does.
void ChainContent::field(const QByteArray& value) {
    m_bytes += '\t';
    m_bytes += value;
}

ChainContent& ChainContent::text(const QString& value) {
    field(escaped(value));
    return *this;
}

ChainContent& ChainContent::whole(qint64 value) {
    field(QByteArray::number(value));
    return *this;
}

ChainContent& ChainContent::money(double value) {
    field(moneyText(value).toLatin1());
    return *this;
}

// As the till writes a goods number, printf's "%.15G", by to_chars, which rounds as printf does
// at a fraction of its cost; a zero is written without a sign.
ChainContent& ChainContent::number(double value) {
    // to_chars would write a negative zero as "-0", giving equal values different hashes, so zeros
    // and values that are not finite take the slower way.
    if (value == 0 || !std::isfinite(value)) {
        field(goodsNumberText(value).toLatin1());
        return *this;
    }
    // Fifteen digits with a sign, a point, leading zeros or an exponent stay well under 32
    // characters, so to_chars cannot run out of room.
    char buffer[32];
    char* const end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    // to_chars writes a small e: 10^15 comes out as "1e+15" and is stored as "1E+15".
    std::replace(buffer, end, 'e', 'E');
    field(QByteArray(buffer, end - buffer));
    return *this;
}

// Adds the last line feed to a copy, so the object itself can still take more fields. Content
// without a line stays empty.
QByteArray ChainContent::bytes() const {
    return m_lineOpen ? m_bytes + '\n' : m_bytes;
}

namespace chain {

ChainEntry entryOf(const SaleRecord& sale) {
    ChainContent content;
    content.line(saleKind)
        .whole(sale.number)
        .text(sale.timeText)
        .text(sale.dayKey)
        .text(sale.operatorName)
        .text(sql::stateText(sale.state))
        .money(sale.goodsTotal)
        .money(sale.cash)
        .money(sale.cheque)
        .money(sale.card)
        .money(sale.change)
        .text(sale.shopName)
        .text(sale.note)
        .text(sale.jobReference)
        .text(sale.remark);
    // The line number is the place in the list, counted from 1, so the lines must arrive in the
    // order of 行号.
    for (qsizetype i = 0; i < sale.lines.size(); ++i) {
        const SaleLine& line = sale.lines.at(i);
        content.line(QStringLiteral("明细"))
            .whole(i + 1)
            .number(line.goodsNumber)
            .text(line.name)
            .number(line.quantity)
            .number(line.price);
        if (line.weighing) {
            content.line(QStringLiteral("称重")).whole(i + 1);
            // A missing weight is written as an empty field: that keeps it apart from a weight of
            // 0 and leaves the amount in its place.
            if (line.weighing->kilograms)
                content.number(*line.weighing->kilograms);
            else
                content.text(QString());
            content.money(line.weighing->amount);
        }
    }
    // The discount and the round-off, and the tenders kept one by one, of a sale that has them.
    if (sale.discount != 0 || sale.roundOff != 0)
        content.line(QStringLiteral("优惠")).money(sale.discount).money(sale.roundOff);
    for (qsizetype i = 0; i < sale.tenderRows.size(); ++i)
        content.line(QStringLiteral("付款"))
            .whole(i + 1)
            .text(sale.tenderRows.at(i).name)
            .money(sale.tenderRows.at(i).amount);
    // The takings stand beside the content and are not hashed themselves. A dropped sale keeps its
    // amounts in the content but adds 0.
    return {saleKind,
            sale.number,
            sale.dayKey,
            sale.timeText,
            sale.state == SaleState::Settled ? sale.amountDue() : 0,
            content.bytes()};
}

ChainEntry entryOf(const ReturnRecord& record) {
    ChainContent content;
    content.line(returnKind)
        .whole(record.number)
        .whole(record.saleNumber)
        .text(record.timeText)
        .text(record.dayKey)
        .text(record.operatorName)
        .text(sql::stateText(record.state))
        .money(record.total)
        .money(record.cash)
        .money(record.cheque)
        .money(record.card)
        .text(record.jobReference)
        .text(record.remark);
    for (qsizetype i = 0; i < record.lines.size(); ++i) {
        // Two numbers lead each line: its place in the return, then the line of the sale it gives
        // back.
        const ReturnLine& line = record.lines.at(i);
        content.line(QStringLiteral("明细"))
            .whole(i + 1)
            .whole(line.saleLine)
            .number(line.goodsNumber)
            .text(line.name)
            .number(line.quantity)
            .number(line.price)
            .money(line.amount);
    }
    // What it gave back to each tender, kept one by one for a return that has them.
    for (qsizetype i = 0; i < record.refundRows.size(); ++i)
        content.line(QStringLiteral("付款"))
            .whole(i + 1)
            .text(record.refundRows.at(i).name)
            .money(record.refundRows.at(i).amount);
    // The refund lowers the day's takings: a settled return of 12.50 gives -12.50, a dropped one
    // 0.
    return {returnKind,
            record.number,
            record.dayKey,
            record.timeText,
            record.state == SaleState::Settled ? -record.total : 0,
            content.bytes()};
}

// The entry is named by the time the shift ended, which is also the time column chainedTables
// gives for this kind.
ChainEntry entryOf(const Shift& shift) {
    ChainContent content;
    content.line(shiftKind)
        .whole(shift.number)
        .text(shift.operatorName)
        .text(shift.startText)
        .text(shift.endText)
        .text(shift.dayKey)
        .text(sql::shiftStateText(shift.state))
        .money(shift.openingFloat)
        .money(shift.expectedCash)
        .money(shift.countedCash)
        .money(shift.difference)
        .whole(shift.salesBefore)
        .whole(shift.returnsBefore)
        .whole(shift.lastSale)
        .whole(shift.lastReturn)
        .text(shift.jobReference)
        .text(shift.remark);
    return {shiftKind, shift.number, shift.dayKey, shift.endText, 0, content.bytes()};
}

// The movement's own kind is a field of the content, while the entry's kind is the table's name.
ChainEntry entryOf(const CashMovement& movement) {
    ChainContent content;
    content.line(cashMovementKind)
        .whole(movement.number)
        .whole(movement.shiftNumber)
        .text(movement.timeText)
        .text(movement.dayKey)
        .text(movement.operatorName)
        .text(cashMovementKindText(movement.kind))
        .text(sql::stateText(movement.state))
        .money(movement.amount)
        .text(movement.reason)
        .text(movement.jobReference)
        .text(movement.remark);
    return {cashMovementKind, movement.number, movement.dayKey, movement.timeText, 0, content.bytes()};
}

// Sorts a copy, so the hash does not depend on whether the list came from chainedTables or from an
// unordered SELECT. The bytes put the kinds as 存取款, 班次, 退货单, 销售单.
ChainEntry startEntry(const QList<std::pair<QString, qint64>>& before, const QString& dayKey) {
    QList<std::pair<QString, qint64>> kinds = before;
    std::sort(kinds.begin(), kinds.end(),
              [](const auto& a, const auto& b) { return a.first.toUtf8() < b.first.toUtf8(); });
    ChainContent content;
    content.line(startKind);
    for (const auto& [kind, number] : kinds)
        content.line(QStringLiteral("此前")).text(kind).whole(number);
    return {startKind, 0, dayKey, QString(), 0, content.bytes()};
}

QByteArray origin() {
    return QByteArray(32, '\0');
}

// Feeding the two parts in turn equals hashing them joined. The previous hash has a fixed length,
// so the border between the parts is never in doubt.
QByteArray hashOf(const QByteArray& previous, const QByteArray& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(previous);
    hash.addData(content);
    return hash.result();
}

QString hashText(const QByteArray& hash) {
    return QString::fromLatin1(hash.toHex());
}

// Checks strictly because fromHex skips characters that are not digits and takes capitals, so a
// damaged text could still yield bytes.
QByteArray hashFromText(const QString& text) {
    if (text.size() != 64 || std::any_of(text.begin(), text.end(), [](QChar c) {
            return !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
        }))
        return {};
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace chain
