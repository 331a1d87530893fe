/*
 * Explains, code by code, what the till would do with a scale label, and describes the configured
 * formats. testCode follows one code through format, check digit and article, and stops at the
 * first step that fails, having written the reason into the shared list of lines. scaleTest
 * gathers those lines and turns the results into one overall verdict. The article lookup is passed
 * in by the caller, so nothing here opens a database.
 */
#include "goodsfile/scaletest.h"

#include "core/money.h"
#include "core/numbers.h"
#include "store/store.h"

namespace {

// The index counts from 0, the text from 1. The format's own text is filled in last, so a percent
// sign in it is not read as a placeholder.
QString formatName(const ScaleLabels& labels, qsizetype index) {
    return QStringLiteral("第 %1 个 %2").arg(index + 1).arg(labels.formats()[index].text);
}

// The findings for one code; false when the till would give it no weighed line.
bool testCode(const ScaleLabels& labels, const QString& code, const ArticleLookup& findArticle, QStringList& lines) {
    auto say = [&lines](const QString& text) { lines.append(QStringLiteral("  ") + text); };
    const std::optional<ScaleLabel> label = labels.read(code);
    if (!label) {
        say(QStringLiteral("不符合任何格式, 收银台按普通商品编号查找:"));
        // Gives a reason for every format, since the user may have meant any of them.
        for (qsizetype i = 0; i < labels.formats().size(); ++i)
            say(QStringLiteral("  ") + formatName(labels, i) + QStringLiteral(": ") +
                whyNotThisFormat(labels.formats()[i], code));
        return false;
    }
    say(QStringLiteral("格式: ") + formatName(labels, label->format));
    // Checked before the lookup, so findArticle is not called for a label the till rejects.
    if (!label->checkDigitRight) {
        say(QStringLiteral("校验位错误: 最后一位是 %1, 应为 %2; 收银台拒收这张标签")
                .arg(code.back())
                .arg(label->expectedCheckDigit));
        return false;
    }
    const double goodsNumber = labels.goodsNumber(*label);
    say(QStringLiteral("编号: %1, 商品编号 %2").arg(label->number, goodsNumberText(goodsNumber)));
    const std::optional<Article> article = findArticle(goodsNumber);
    if (!article) {
        say(QStringLiteral("商品: 此商品不存在!"));
        return false;
    }
    say(QStringLiteral("商品: %1, 单价 %2 元/千克").arg(article->name, moneyText(article->price)));
    // The weight line appears only when labelKilograms returns a value; its absence does not make
    // the code fail.
    if (const std::optional<double> kilograms = labelKilograms(*label))
        say(QStringLiteral("重量: ") + weightText(*kilograms));
    // labelAmount gives the amount in both branches; cents decides only whether the text credits
    // the label or weight times price.
    if (label->cents)
        say(QStringLiteral("金额: %1 元 (标签上的金额)").arg(moneyText(labelAmount(*label, article->price))));
    else
        say(QStringLiteral("金额: %1 元 (重量 × 单价)").arg(moneyText(labelAmount(*label, article->price))));
    return true;
}

} // namespace

ScaleTestReport scaleTest(const ScaleLabels& labels, const QStringList& codes, const ArticleLookup& findArticle) {
    ScaleTestReport report;
    for (const QString& code : codes) {
        report.lines.append(code);
        // A failing code clears the flag but does not end the loop, so later codes are reported
        // too. With no codes the flag stays true.
        if (!testCode(labels, code, findArticle, report.lines))
            report.allGiveLines = false;
    }
    return report;
}

QStringList scaleFormatLines(const ScaleLabels& labels) {
    QStringList lines;
    for (qsizetype i = 0; i < labels.formats().size(); ++i) {
        lines.append(QStringLiteral("  %1. %2").arg(i + 1).arg(labels.formats()[i].text));
        lines.append(QStringLiteral("     ") + formatExplanation(labels.formats()[i]));
    }
    // Both %1 in this text are replaced by the single arg call.
    if (!labels.numberPrefix().isEmpty())
        lines.append(QStringLiteral("  电子秤编号前缀 %1: 商品编号是 %1 加上标签上的编号").arg(labels.numberPrefix()));
    return lines;
}
