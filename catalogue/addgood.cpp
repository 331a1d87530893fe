/*
 * Builds the window for adding articles and handles its buttons. Keys typed into the number and
 * price boxes pass through a filter first. A click on Command1 then runs addArticle through
 * runHandler: it looks the number up, and either refuses a duplicate or inserts the article and
 * empties the boxes for the next one.
 */
#include "catalogue/addgood.h"

#include "catalogue/controls.h"
#include "catalogue/keyfilters.h"
#include "core/numbers.h"
#include "platform/failurerule.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "store/store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

AddGood::AddGood(Store& conn, Platform& platform) : QWidget(nullptr), m_conn(conn), m_platform(platform) {
    setObjectName(QStringLiteral("AddGood"));
    // Closing deletes the window, so it has to be created with new, and a pointer kept elsewhere
    // must notice the deletion, as QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("添加商品"));
    makeFixedDialogWindow(this, twipsSize(2655, 2535));
    createControls();
    centreOnScreen(this);
}

void AddGood::createControls() {
    std::tie(Label1, Text1) = makeGoodsRow(this, GoodsRow::Number);
    std::tie(Label2, Text2) = makeGoodsRow(this, GoodsRow::Name);
    std::tie(Label3, Text3) = makeGoodsRow(this, GoodsRow::Price);
    Command1 = makeButton(this, "Command1", QStringLiteral("加入"), twips(120, 1560, 2415, 375), catalogueFont());
    Command2 = makeButton(this, "Command2", QStringLiteral("取消"), twips(120, 2040, 2415, 375), catalogueFont());

    QWidget::setTabOrder(Text1, Text2);
    QWidget::setTabOrder(Text2, Text3);
    QWidget::setTabOrder(Text3, Command1);
    QWidget::setTabOrder(Command1, Command2);
    Text1->setFocus();

    KeyPressFilter::install(Text1, [this](int code) { return acceptKey(isNumberKey(code), m_platform); });
    KeyPressFilter::install(Text3, [this](int code) { return acceptKey(isPriceKey(code), m_platform); });
    connect(Command1, &QPushButton::clicked, this, [this] { runHandler(m_platform, [this] { addArticle(); }); });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

// Nothing is checked but the number: an empty name and a price of 0 are stored as they are.
void AddGood::addArticle() {
    if (m_conn.findArticle(leadingNumber(Text1->text()))) {
        m_platform.dialogs.showMessage(QStringLiteral("已经有此编号的商品!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Critical);
        // The whole number is selected so that the next one typed replaces it; name and price stay
        // as entered.
        Text1->setSelection(0, int(Text1->text().size()));
        Text1->setFocus();
        return;
    }
    m_conn.insertArticle({leadingNumber(Text1->text()), Text2->text(), leadingNumber(Text3->text())});
    // The boxes are emptied only after the insert has returned, so an exception from it leaves the
    // entries in place.
    Text1->clear();
    Text2->clear();
    Text3->clear();
    m_platform.dialogs.showMessage(QStringLiteral("添加成功!"), QStringLiteral("提示"), Dialogs::Icon::Information);
}
