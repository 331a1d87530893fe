#pragma once

#include "core/scalelabel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct Article;

// corvane-goods scale-test: what the till makes of each code a label scale printed. Returns
// the report's lines, a code and then its findings indented, and whether every code gives a
// weighed line at the till (a format, a right check digit, an article).
struct ScaleTestReport {
    QStringList lines;
    bool allGiveLines = true;
};

using ArticleLookup = std::function<std::optional<Article>(double goodsNumber)>;

ScaleTestReport scaleTest(const ScaleLabels& labels, const QStringList& codes, const ArticleLookup& findArticle);

// The formats as the tool's help lists them, one or two lines each.
QStringList scaleFormatLines(const ScaleLabels& labels);
