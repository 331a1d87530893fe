/*
 * Checks a span of days of the record chain and puts the result into words. checkChain first walks
 * the links, comparing each with its record and with the link before, and sums the records'
 * takings by day on the way. It then sets those sums against the takings the store keeps per day,
 * leaving out days the chain can't account for in full. chainCheckLines only reads the finished
 * ChainCheck and touches no store.
 */
#include "sales/chaincheck.h"

#include "core/money.h"

#include <QMap>
#include <QSet>

namespace {

// Why a link does not follow from the one before it, or from its record as it reads now;
// empty when it does. The record before the span's first is taken as it stands.
QString mismatchOf(const ChainLink& link, const std::optional<ChainEntry>& now,
                   const std::optional<ChainLink>& before) {
    // The first link has no predecessor to be held against, so it must carry the fixed origin hash
    // and the start kind.
    if (link.position == 1 && (link.kind != chain::startKind || link.previous != chain::hashText(chain::origin())))
        return QStringLiteral("校验链的开头不对");
    if (link.position > 1 && link.kind == chain::startKind)
        return QStringLiteral("校验链中间多了一个开头");
    // Gaps are looked for before hashes, as a missing link would otherwise read as a hash that
    // doesn't join. With position 4 before and 7 now, first is 5 and the text names 5 to 6; with 5
    // before, it names 6 alone. Without any link before, only the position just ahead is named.
    if (link.position > 1 && (!before || before->position != link.position - 1)) {
        const qint64 first = before ? before->position + 1 : link.position - 1;
        return first == link.position - 1
                   ? QStringLiteral("前面的第 %1 条记录不见了").arg(link.position - 1)
                   : QStringLiteral("前面的第 %1 至 %2 条记录不见了").arg(first).arg(link.position - 1);
    }
    if (before && link.previous != before->hash)
        return QStringLiteral("与前一条记录接不上 (前一条记录的校验值不是这里记下的)");
    if (!now)
        return QStringLiteral("记录已被删除");
    if (now->dayKey != link.dayKey)
        return QStringLiteral("日期与校验链中记下的不符");
    // The hash is worked out again from the previous hash and the record's content as it reads
    // now, then compared as text with the one in the link.
    if (chain::hashText(chain::hashOf(QByteArray::fromHex(link.previous.toLatin1()), now->content)) == link.hash)
        return {};
    // This only chooses the wording; the link has failed already.
    if (chain::hashFromText(link.hash).isEmpty())
        return QStringLiteral("校验值无效");
    return QStringLiteral("内容与校验值不符 (记录或校验值被改动过)");
}

QString recordName(const QString& kind, qint64 number) {
    return kind == chain::startKind ? QStringLiteral("校验链的开头") : kind + u' ' + QString::number(number);
}

} // namespace

ChainCheck checkChain(Store& store, const QString& fromDayKey, const QString& toDayKey) {
    ChainCheck check;
    check.fromDayKey = fromDayKey;
    check.toDayKey = toDayKey;
    check.start = store.chainStart();
    check.positions = store.chainPositionsOfDays(fromDayKey, toDayKey);
    QMap<QString, double> chainedByDay;
    if (check.positions) {
        // The link just ahead of the span is fetched so that the span's first can be held against
        // it. If it is gone, mismatchOf reports the gap.
        std::optional<ChainLink> before =
            check.positions->first > 1 ? store.chainLink(check.positions->first - 1) : std::nullopt;
        store.forEachChainLink(check.positions->first, check.positions->second,
                               [&](const ChainLink& link, const std::optional<ChainEntry>& now) {
                                   ++check.checked;
                                   // Only the first mismatch is kept, but the walk goes on, since
                                   // the count, the daily sums and the last link need the rest of
                                   // the span.
                                   if (!check.mismatch) {
                                       const QString reason = mismatchOf(link, now, before);
                                       if (!reason.isEmpty())
                                           check.mismatch = {link, now ? now->timeText : QString(), reason};
                                   }
                                   // Takings count under the day the record has now, not the day
                                   // in the link; a deleted record adds nothing.
                                   if (now && now->kind != chain::startKind)
                                       chainedByDay[now->dayKey] += now->takings;
                                   before = link;
                               });
        check.last = before;
    }

    QSet<QString> partlyBefore;
    // A record from before the chain is no fault, but its day's total can't be compared; the
    // others are reported as unchained.
    for (const UnchainedRecord& record : store.unchainedRecords(fromDayKey, toDayKey)) {
        if (record.beforeChain)
            partlyBefore.insert(record.dayKey);
        else
            check.unchained.append(record);
    }
    // 业绩 is compared from the chain's first day on, and on an earlier day whose sale was
    // decided after the chain began: before it, 业绩 may hold takings the chain never saw.
    const std::optional<ChainLink> first = store.chainLink(1);
    // Without a first link there is no day to compare from, so the takings are left unchecked.
    if (!first)
        return check;
    QMap<QString, std::optional<double>> days;
    const QMap<QString, double> takings = store.takingsByDay();
    for (auto day = takings.cbegin(); day != takings.cend(); ++day)
        days.insert(day.key(), day.value());
    // Days known only to the chain join the list with no value, which keeps a missing row apart
    // from a row of 0.
    for (auto day = chainedByDay.cbegin(); day != chainedByDay.cend(); ++day)
        days.insert(day.key(), takings.contains(day.key()) ? std::optional(takings.value(day.key())) : std::nullopt);
    for (auto day = days.cbegin(); day != days.cend(); ++day) {
        // Day keys are compared as text, and both ends of the span are included.
        if (day.key() < fromDayKey || day.key() > toDayKey ||
            (day.key() < first->dayKey && !chainedByDay.contains(day.key())))
            continue;
        if (partlyBefore.contains(day.key())) {
            check.daysPartlyBeforeChain.append(day.key());
            continue;
        }
        ++check.daysCompared;
        const double chained = chainedByDay.value(day.key());
        // A day whose every sale was dropped has no row in 业绩: nothing was taken.
        const double taken = day.value().value_or(0.0);
        // Amounts are compared as they print, so the rounding left by adding doubles makes no
        // difference by itself. A day without a row passes only if its chained sum is exactly 0.
        if ((!day.value() && chained != 0.0) || moneyText(taken) != moneyText(chained))
            check.takingsDiffer.append({day.key(), day.value(), chained});
    }
    return check;
}

QStringList chainCheckLines(const ChainCheck& check) {
    QStringList lines;
    if (!check.start) {
        lines << QStringLiteral("校验链中还没有记录: 收银程序结算或作废下一张销售单时开始");
    } else {
        QStringList before;
        // Each pair holds a kind and the last number it had reached before the chain: 120 gives "1
        // 至 120", and 0 is left out. When no pair is left, the chain covers the database from its
        // first record.
        for (const auto& [kind, number] : *check.start) {
            if (number > 0)
                before << QStringLiteral("%1 1 至 %2").arg(kind).arg(number);
        }
        if (before.isEmpty())
            lines << QStringLiteral("校验链从本数据库的第一条记录开始");
        else
            lines << QStringLiteral("校验链从之后的记录开始; 早于校验链、没有校验值的: ") +
                         before.join(QStringLiteral(", "));
    }
    // The count is of links visited, so a gap shows: positions 3 to 10 without link 5 make 7, not
    // 8.
    if (check.positions)
        lines << QStringLiteral("检查了 %1 条记录 (校验链第 %2 至 %3 条, %4 至 %5)")
                     .arg(check.checked)
                     .arg(check.positions->first)
                     .arg(check.positions->second)
                     .arg(check.fromDayKey, check.toDayKey);
    else
        lines << QStringLiteral("检查了 0 条记录 (%1 至 %2 在校验链中没有记录)").arg(check.fromDayKey, check.toDayKey);
    if (check.mismatch) {
        const ChainCheck::Mismatch& bad = *check.mismatch;
        QString named = recordName(bad.link.kind, bad.link.number);
        if (!bad.timeText.isEmpty())
            named += QStringLiteral(", ") + bad.timeText;
        // The name and the reason go in with one arg call, so a "%" sign in the first can't be
        // taken for the place of the second.
        lines << QStringLiteral("校验不符: 第 %1 条记录 (%2): %3").arg(bad.link.position).arg(named, bad.reason);
    }
    for (const UnchainedRecord& record : check.unchained)
        lines << QStringLiteral("不在校验链中: %1 (%2)").arg(recordName(record.kind, record.number), record.timeText);
    for (const ChainCheck::DayDifference& day : check.takingsDiffer)
        lines << QStringLiteral("业绩不符: %1 业绩 %2, 校验链中的记录 %3元")
                     .arg(day.dayKey,
                          day.takings ? moneyText(*day.takings) + QStringLiteral("元") : QStringLiteral("没有记录"),
                          moneyText(day.chained));
    if (!check.daysPartlyBeforeChain.isEmpty())
        lines << QStringLiteral("业绩未核对 (当天有早于校验链的销售): ") + check.daysPartlyBeforeChain.join(u' ');
    // Said only when at least one day was compared and none differs; days partly before the chain
    // aren't in the number.
    if (check.takingsDiffer.isEmpty() && check.daysCompared > 0)
        lines << QStringLiteral("业绩: %1 天与校验链中的记录相符").arg(check.daysCompared);
    // The first 16 characters of the hash stand for the whole.
    if (check.last)
        lines << QStringLiteral("链尾: 第 %1 条记录 (%2), 校验 %3")
                     .arg(check.last->position)
                     .arg(recordName(check.last->kind, check.last->number), check.last->hash.left(16));
    lines << (check.intact() ? QStringLiteral("校验结果: 完好") : QStringLiteral("校验结果: 不符"));
    return lines;
}
