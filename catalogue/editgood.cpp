#include "catalogue/editgood.h"

#include "catalogue/controls.h"
#include "catalogue/keyfilters.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/failurerule.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "platform/windowactivation.h"
#include "store/store.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <tuple>

EditGood::EditGood(Store& conn, Platform& platform, WindowActivation& activation)
    : QWidget(nullptr), m_conn(conn), m_platform(platform) {
    setObjectName(QStringLiteral("EditGood"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("编辑商品"));
    makeFixedDialogWindow(this, twipsSize(2655, 3060));
    createControls();
    centreOnScreen(this);
    connect(&activation, &WindowActivation::activated, this, &EditGood::activated);
}

void EditGood::createControls() {
    std::tie(Label1, Text1) = makeGoodsRow(this, GoodsRow::Number);
    Text1->setEnabled(false);
    std::tie(Label2, Text2) = makeGoodsRow(this, GoodsRow::Name);
    std::tie(Label3, Text3) = makeGoodsRow(this, GoodsRow::Price);
    Command1 = makeButton(this, "Command1", QStringLiteral("修改"), twips(120, 1560, 2415, 375), catalogueFont());
    Command3 = makeButton(this, "Command3", QStringLiteral("删除"), twips(120, 2040, 2415, 375), catalogueFont());
    Command2 = makeButton(this, "Command2", QStringLiteral("取消"), twips(120, 2520, 2415, 375), catalogueFont());

    // 删除 comes last although it stands between the other two buttons.
    QWidget::setTabOrder(Text2, Text3);
    QWidget::setTabOrder(Text3, Command1);
    QWidget::setTabOrder(Command1, Command2);
    QWidget::setTabOrder(Command2, Command3);
    Text2->setFocus();

    KeyPressFilter::install(Text3, [this](int code) { return acceptKey(isPriceKey(code), m_platform); });
    connect(Command1, &QPushButton::clicked, this, [this] { runHandler(m_platform, [this] { storeChanges(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { runHandler(m_platform, [this] { deleteArticle(); }); });
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

void EditGood::showAndLookUp(const QString& goodsNumber) {
    Text1->setText(goodsNumber);
    const bool activeAlready = isVisible() && windowHandle() == QGuiApplication::focusWindow();
    showInFront(this);
    if (activeAlready)
        queueLookUp();
    else
        m_lookUpWhenActive = true;
}

void EditGood::activated(QWindow* window, bool fromAnotherWindow) {
    if (window != windowHandle() || !(fromAnotherWindow || m_lookUpWhenActive))
        return;
    m_lookUpWhenActive = false;
    queueLookUp();
}

// The lookup may open a message box; it runs after the focus change has been delivered
// rather than inside it.
void EditGood::queueLookUp() {
    QMetaObject::invokeMethod(
        this, [this] { runHandler(m_platform, [this] { lookUpArticle(); }); }, Qt::QueuedConnection);
}

// Never enables the buttons: once a lookup has failed they stay disabled until the window
// is closed. The boxes are overwritten, so unsaved changes are lost.
void EditGood::lookUpArticle() {
    const std::optional<Article> article = m_conn.findArticle(leadingNumber(Text1->text()));
    if (!article) {
        m_platform.dialogs.showMessage(QStringLiteral("此商品不存在!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Critical);
        Command1->setEnabled(false);
        Command3->setEnabled(false);
        return;
    }
    Text2->setText(article->name);
    Text3->setText(moneyText(article->price));
}

// An article removed since the lookup is passed over in silence.
void EditGood::storeChanges() {
    if (!m_conn.updateArticle(leadingNumber(Text1->text()), Text2->text(), leadingNumber(Text3->text())))
        return;
    m_platform.dialogs.showMessage(QStringLiteral("修改成功!"), QStringLiteral("提示"), Dialogs::Icon::Information);
}

// Every article with the number goes; pending lines that carry it stay.
void EditGood::deleteArticle() {
    m_conn.deleteArticles(leadingNumber(Text1->text()));
    m_platform.dialogs.showMessage(QStringLiteral("删除成功!"), QStringLiteral("提示"), Dialogs::Icon::Information);
    close();
}
