/*
 * Decides which columns of a catalogue hold the number, name and price. goodsColumns looks at the
 * first record: one caption that roleOf knows makes it a header, and headerColumns then maps the
 * whole record; otherwise the default positions stand. Captions are compared in a normalized form
 * but kept for messages nearly as written.
 */
#include "goodsfile/columns.h"

#include "core/failure.h"

#include <QRegularExpression>

namespace {

// The values index found in headerColumns, which reads them back as 0, 1 and 2, so the order
// matters.
enum class Role { Number, Name, Price };

// Header spellings seen in shops' spreadsheets and in other programs' exports, compared
// without letter case, blanks, '_', '-' and a unit in brackets ("单价(元)", "Price (¥)").
const char* const numberSpellings[] = {
    "商品编号",    "编号",   "商品编码", "编码",       "商品代码",   "代码",     "货号",        "商品货号",
    "条码",        "条形码", "商品条码", "商品条形码", "国际条码",   "barcode",  "code",        "number",
    "no",          "no.",    "itemno",   "itemno.",    "itemnumber", "itemcode", "productcode", "articlenumber",
    "goodsnumber", "sku",    "ean",      "upc",        "plu",
};
const char* const nameSpellings[] = {
    "商品名",      "商品名称", "名称",      "品名",        "货品名称", "产品名称", "商品",        "name",
    "productname", "itemname", "goodsname", "articlename", "product",  "item",     "description",
};
const char* const priceSpellings[] = {
    "单价",     "售价",     "价格",  "零售价",    "销售价",      "商品价格",  "零售单价",
    "销售单价", "商品单价", "price", "unitprice", "retailprice", "saleprice", "sellingprice",
};

QString normalized(const QString& caption) {
    static const QRegularExpression unit(QStringLiteral("[(（][^)）]*[)）]$"));
    // Trimmed first because the unit is matched only at the end of the text. "Unit_Price (¥)"
    // becomes "unitprice": the bracket goes, then the blank and the underscore.
    QString key = caption.trimmed().toLower();
    if (key.startsWith(QChar(0xFEFF)))
        key.remove(0, 1);
    key.remove(unit);
    key.remove(u' ').remove(u'_').remove(u'-').remove(QChar(0x3000));
    return key;
}

template <size_t N> bool isOneOf(const QString& key, const char* const (&spellings)[N]) {
    // Only the caption is normalized, so a spelling added to a table must already be in lower case
    // without blanks, '_' or '-'.
    for (const char* spelling : spellings)
        if (key == QString::fromUtf8(spelling))
            return true;
    return false;
}

std::optional<Role> roleOf(const QString& caption) {
    const QString key = normalized(caption);
    if (isOneOf(key, numberSpellings))
        return Role::Number;
    if (isOneOf(key, nameSpellings))
        return Role::Name;
    if (isOneOf(key, priceSpellings))
        return Role::Price;
    return std::nullopt;
}

QString roleCaption(Role role) {
    switch (role) {
    case Role::Number:
        return QStringLiteral("商品编号");
    case Role::Name:
        return QStringLiteral("商品名");
    case Role::Price:
        return QStringLiteral("单价");
    }
    return {};
}

GoodsColumns headerColumns(const QStringList& header) {
    GoodsColumns columns;
    columns.header = true;
    int found[3] = {-1, -1, -1};
    for (int i = 0; i < header.size(); ++i) {
        QString caption = header[i].trimmed();
        if (caption.startsWith(QChar(0xFEFF)))
            caption.remove(0, 1);
        // An empty caption gets its position as a name, which keeps captions in step with the
        // column indexes.
        columns.captions.append(caption.isEmpty() ? QStringLiteral("第 %1 列").arg(i + 1) : caption);
        const std::optional<Role> role = roleOf(caption);
        if (!role) {
            columns.ignored.append(columns.captions.last());
            continue;
        }
        int& slot = found[int(*role)];
        // Two different spellings can mean the same role: 编号 and 条码 side by side are both the
        // number, and the header is refused rather than one of them picked.
        if (slot >= 0)
            throw Failure(QStringLiteral("表头中有两列都是%1: “%2” 和 “%3”。")
                              .arg(roleCaption(*role), columns.captions[slot], caption));
        slot = i;
    }
    for (Role role : {Role::Number, Role::Name, Role::Price})
        if (found[int(role)] < 0)
            throw Failure(QStringLiteral("表头中找不到%1列 (表头: %2)。")
                              .arg(roleCaption(role), columns.captions.join(QStringLiteral(", "))));
    columns.number = found[0];
    columns.name = found[1];
    columns.price = found[2];
    return columns;
}

} // namespace

QString GoodsColumns::caption(int column) const {
    // A later record can have more fields than the first, and those columns are named by position.
    if (column < captions.size())
        return captions[column];
    return QStringLiteral("第 %1 列").arg(column + 1);
}

GoodsColumns goodsColumns(const QStringList& firstRecord) {
    // One known field is enough: "编号,a,b" counts as a header and then fails for the missing name,
    // while "1001,可乐,3.50" has none and is data.
    for (const QString& field : firstRecord)
        if (roleOf(field))
            return headerColumns(firstRecord);
    GoodsColumns columns;
    columns.captions = {roleCaption(Role::Number), roleCaption(Role::Name), roleCaption(Role::Price)};
    // A first record of five fields adds 第 4 列 and 第 5 列 as ignored.
    for (int i = 3; i < firstRecord.size(); ++i) {
        columns.captions.append(QStringLiteral("第 %1 列").arg(i + 1));
        columns.ignored.append(columns.captions.last());
    }
    return columns;
}
