// Goods entry in Text1: digits and Backspace pass, Enter adds one unit of the article; with
// the extensions on, "*" passes too, "N*number" adds N units, and a scale label's code adds
// a line of its own.
#include "terminal/main.h"

#include "core/failure.h"
#include "core/numbers.h"
#include "core/quantity.h"
#include "core/scalelabel.h"
#include "platform/failurerule.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "store/store.h"
#include "terminal/counter.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The cashier must see the line just scanned, which may lie below the rows in view.
// There is one line per goods number, so its number text finds it.
void scrollToLine(QTreeWidget* list, double goodsNumber) {
    const QList<QTreeWidgetItem*> found =
        list->findItems(signedNumberText(goodsNumber), Qt::MatchExactly, keyedColumn(list, QStringLiteral("商品编号")));
    if (!found.isEmpty())
        list->scrollToItem(found.first());
}

// The number stays in the box, selected, with the focus: Enter again repeats it, the next
// scan replaces it.
void selectTheNumber(QLineEdit* box) {
    box->setSelection(0, int(box->text().size()));
    box->setFocus();
}

} // namespace

bool Main::goodsNumberKey(int code) {
    if (code == 13) {
        runHandler(m_platform, [this] { enterGoodsNumber(); });
        return false;
    }
    if (isNumberKey(code) || (m_extensions.on && code == '*'))
        return true;
    m_platform.dialogs.beep();
    return false;
}

// The one handler that carries on after a failure: a failed step is skipped, and a failed
// test counts as true. The number is read afresh from the box for every step that needs it.
// A server that cannot be reached is no missing article: it is said, the number stays selected
// for the scan to be repeated, and the steps after it are left.
void Main::enterGoodsNumber() {
    const auto unreachable = [this](const ServerUnreachable& failure) {
        selectTheNumber(Text1);
        reportUnreachable(failure);
    };
    if (m_extensions.on && conn.weighedLinesOn() && enterScaleLabel())
        return;
    // Without the extensions the whole text is the number, as the leading-number rule reads it.
    const auto entry = [this] { return m_extensions.on ? goodsEntry(Text1->text()) : GoodsEntry{1, Text1->text()}; };
    const std::optional<int> quantity = entry().quantity;
    if (!quantity) {
        m_platform.dialogs.showMessage(quantityRefusedMessage(1), QStringLiteral("提示"), Dialogs::Icon::Critical);
        Text1->clear();
        return;
    }
    const auto number = [&entry] { return leadingNumber(entry().number); };
    bool noArticle = true;
    try {
        noArticle = !conn.findArticle(number()).has_value();
    } catch (const ServerUnreachable& failure) {
        return unreachable(failure);
    } catch (const Failure&) {
    }
    if (noArticle) {
        m_platform.dialogs.showMessage(QStringLiteral("此商品不存在!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Critical);
        Text1->clear();
        return;
    }
    // Only this operator's line is counted up: on a shared database another till's line
    // belongs to another customer's sale.
    std::optional<Store::RowId> line;
    try {
        line = conn.findPendingLine(number(), Manager);
    } catch (const ServerUnreachable& failure) {
        return unreachable(failure);
    } catch (const Failure&) {
    }
    try {
        if (line)
            conn.countUpPendingLine(*line, *quantity);
        else
            conn.insertPendingLine(number(), Manager, *quantity);
    } catch (const ServerUnreachable& failure) {
        return unreachable(failure);
    } catch (const Failure&) {
    }
    selectTheNumber(Text1);
    try {
        ReList();
        scrollToLine(bg, number());
    } catch (const ServerUnreachable& failure) {
        reportUnreachable(failure);
    } catch (const Failure&) {
    }
}

// A code that fits one of the shop's label formats is a label: it adds a line of its own with
// the label's weight and amount, also when the same label was scanned before (two bags of
// apples are two lines). False when the box holds no label: it is a goods number then. Steps
// carry on after a failure as goods entry does.
bool Main::enterScaleLabel() {
    const QString text = Text1->text();
    const GoodsEntry entry = goodsEntry(text);
    const std::optional<ScaleLabel> label = m_extensions.scaleLabels.read(entry.number);
    if (!label)
        return false;
    auto refuse = [this](const QString& message) {
        m_platform.dialogs.showMessage(message, QStringLiteral("提示"), Dialogs::Icon::Critical);
        Text1->clear();
        return true;
    };
    if (entry.number != text)
        return refuse(weighedQuantityMessage());
    if (!label->checkDigitRight)
        return refuse(scaleCheckDigitMessage());
    const double number = m_extensions.scaleLabels.goodsNumber(*label);
    // As for a goods number: a server that cannot be reached is no missing article.
    const auto unreachable = [this](const ServerUnreachable& failure) {
        selectTheNumber(Text1);
        reportUnreachable(failure);
        return true;
    };
    std::optional<Article> article;
    try {
        article = conn.findArticle(number);
    } catch (const ServerUnreachable& failure) {
        return unreachable(failure);
    } catch (const Failure&) {
    }
    if (!article)
        return refuse(QStringLiteral("此商品不存在!"));
    try {
        conn.insertWeighedLine(number, Manager, {labelKilograms(*label), labelAmount(*label, article->price)});
    } catch (const ServerUnreachable& failure) {
        return unreachable(failure);
    } catch (const Failure&) {
    }
    selectTheNumber(Text1);
    try {
        ReList();
        // The label's line is the last of the list.
        if (const int rows = bg->topLevelItemCount(); rows > 0)
            bg->scrollToItem(bg->topLevelItem(rows - 1));
    } catch (const ServerUnreachable& failure) {
        reportUnreachable(failure);
    } catch (const Failure&) {
    }
    return true;
}
