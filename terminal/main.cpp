#include "terminal/main.h"

#include "core/failure.h"
#include "core/money.h"
#include "platform/failurerule.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "printing/lineprinter.h"
#include "settings/configkeys.h"
#include "settings/settingscommand.h"
#include "store/store.h"
#include "terminal/counter.h"
#include "terminal/payments.h"
#include "terminal/pendinglist.h"
#include "terminal/recordedreturn.h"
#include "terminal/recordedsettlement.h"
#include "terminal/recordedshift.h"
#include "terminal/statusline.h"
#include "terminal/storewaits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QStringList listKeys = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                              QStringLiteral("单价"), QStringLiteral("小计")};

// The client area's size, and where the named tenders' row lies below the two rows of the
// documented controls: one row further down, as the second row lies below the first.
constexpr int clientWidth = 6975;
constexpr int clientHeight = 4215;
constexpr int tenderRowTop = 3720 + 480;
constexpr int tenderRowHeight = 480;
// Each named tender takes a caption and a box as wide as the other tender boxes.
constexpr int tenderPairLeft = 120;
constexpr int tenderPairWidth = 1710;
constexpr int tenderCaptionWidth = 855;
constexpr int tenderBoxLeft = 870;
constexpr int tenderBoxWidth = 735;

} // namespace

Main::Main(Store& conn, const QString& Manager, const QString& folder, Platform& platform, QWidget* parent)
    : QMainWindow(parent), conn(conn), Manager(Manager), m_folder(folder), m_platform(platform) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Corvane"));
    setFont(chineseFont(QStringLiteral("华文琥珀"), 9));
    createControls();
    createMenus();
    setTabOrder();
}

Main::~Main() {
    conn.setOperationWaits(nullptr);
    conn.setReconnected(nullptr);
}

void Main::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The opening size; runStartUp lifts the constraint so that the window can shrink.
    client->setFixedSize(twipsSize(clientWidth, clientHeight));
    setCentralWidget(client);
    const QFont song = chineseFont(QStringLiteral("宋体"), 9);

    bg = new QTreeWidget(client);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setAccessibleName(QStringLiteral("待结算商品"));
    bg->setGeometry(twips(0, 0, 6975, 3135));
    bg->setFont(song);

    Label1 = makeLabel(client, "Label1", QStringLiteral("商品编号"), twips(120, 3240, 855, 255), song);
    Text1 = makeBox(client, "Text1", QStringLiteral("商品编号"), twips(960, 3240, 1575, 360), song);
    Label3 = makeLabel(client, "Label3", QStringLiteral("合计(元): "), twips(2640, 3240, 975, 255), song);
    TotMoney = makeLabel(client, "TotMoney", QString(), twips(3480, 3240, 975, 255), song);
    Command2 = makeButton(client, "Command2", QStringLiteral("取消"), twips(4440, 3240, 615, 375), song);
    Command1 = makeButton(client, "Command1", QStringLiteral("结算"), twips(5160, 3240, 1695, 855),
                          chineseFont(QStringLiteral("宋体"), 26.25));
    Label2 = makeLabel(client, "Label2", QStringLiteral("现金 支票 刷卡"), twips(120, 3720, 1575, 255), song);
    Text2 = makeBox(client, "Text2", QStringLiteral("现金"), twips(1440, 3720, 735, 360), song);
    Text3 = makeBox(client, "Text3", QStringLiteral("支票"), twips(2280, 3720, 735, 360), song);
    Text4 = makeBox(client, "Text4", QStringLiteral("刷卡"), twips(3120, 3720, 735, 360), song);
    Label4 = makeLabel(client, "Label4", QStringLiteral("打印机字体"), twips(3960, 3720, 1095, 255),
                       chineseFont(QStringLiteral("华文中宋"), 9));
    // Over the foot of the list, shown only while there is something to say.
    m_statusLine = new StatusLine(client, twips(0, 2850, 6975, 285), song);
    m_storeWaits = std::make_unique<StoreWaits>(*m_statusLine);
    Label1->setBuddy(Text1);
    // A screen reader reads a label's name: the total's name stays its amount, and its
    // caption reaches it as the label that labels it.
    Label3->setBuddy(TotMoney);

    KeyPressFilter::install(Text1, [this](int code) { return goodsNumberKey(code); });
    for (QLineEdit* box : {Text2, Text3, Text4})
        KeyPressFilter::install(box, [this](int code) { return tenderKey(code); });
    connect(Command1, &QPushButton::clicked, this, [this] { runHandler(m_platform, [this] { Settle(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { runHandler(m_platform, [this] { Cancel(); }); });
}

void Main::createMenus() {
    // The window's own face is for no control, and the menu bar is the system's.
    QFont systemFont = QApplication::font(menuBar());
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    menuBar()->setFont(systemFont);
    auto addMenu = [this](const QString& name) {
        QMenu* menu = menuBar()->addMenu(name);
        menu->setObjectName(name);
        return menu;
    };
    auto addCommand = [](QMenu* menu, const QString& name) {
        QAction* action = menu->addAction(name);
        action->setObjectName(name);
        return action;
    };
    QMenu* goods = addMenu(QStringLiteral("商品"));
    connect(addCommand(goods, QStringLiteral("添加")), &QAction::triggered, this, &Main::addGoodsTriggered);
    connect(addCommand(goods, QStringLiteral("查号")), &QAction::triggered, this, &Main::searchGoodsTriggered);
    connect(addCommand(goods, QStringLiteral("编辑")), &QAction::triggered, this, &Main::editGoodsTriggered);
    QMenu* takings = addMenu(QStringLiteral("业绩"));
    connect(addCommand(takings, QStringLiteral("显示")), &QAction::triggered, this, &Main::showTotalsTriggered);
    connect(addCommand(takings, QStringLiteral("打印")), &QAction::triggered, this, &Main::printReportTriggered);
    QMenu* system = addMenu(QStringLiteral("系统"));
    connect(addCommand(system, QStringLiteral("设置")), &QAction::triggered, this,
            [this] { runHandler(m_platform, [this] { openSettingsFile(m_platform.launcher, m_folder); }); });
    connect(addCommand(system, QStringLiteral("关于")), &QAction::triggered, this,
            [this] { runHandler(m_platform, [this] { about(); }); });
}

void Main::setTabOrder() {
    QWidget::setTabOrder(bg, Text1);
    QWidget::setTabOrder(Text1, Text2);
    QWidget::setTabOrder(Text2, Text3);
    QWidget::setTabOrder(Text3, Text4);
    QWidget::setTabOrder(Text4, Command1);
    QWidget::setTabOrder(Command1, Command2);
}

// The named tenders of 付款方式, in a row of their own below the documented controls, which keep
// their places: the window grows by that row. They come last in the tab order, after 取消.
void Main::createTenderBoxes() {
    const QStringList& names = m_extensions.tenderNames;
    if (names.isEmpty())
        return;
    QWidget* client = centralWidget();
    client->setFixedSize(twipsSize(clientWidth, clientHeight + tenderRowHeight));
    const QFont song = chineseFont(QStringLiteral("宋体"), 9);
    QWidget* before = Command2;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int left = tenderPairLeft + int(i) * tenderPairWidth;
        const QByteArray number = QByteArray::number(5 + i);
        QLabel* caption = makeLabel(client, ("Label" + number).constData(), names.at(i),
                                    twips(left, tenderRowTop, tenderCaptionWidth, 255), song);
        QLineEdit* box = makeBox(client, ("Text" + number).constData(), names.at(i),
                                 twips(left + tenderBoxLeft, tenderRowTop, tenderBoxWidth, 360), song);
        caption->setBuddy(box);
        KeyPressFilter::install(box, [this](int code) { return tenderKey(code); });
        QWidget::setTabOrder(before, box);
        before = box;
        m_tenderBoxes.append(box);
    }
}

bool Main::paymentsOn() const {
    return m_extensions.on && conn.paymentsOn();
}

bool Main::startUp(const ExtensionSettings& extensions) {
    m_extensions = extensions;
    return runHandler(m_platform, [this] { runStartUp(); });
}

void Main::runStartUp() {
    m_platform.printer.setFontFace(Label4->font().family());
    setUpReportList(bg, listKeys);
    m_pendingList = std::make_unique<PendingList>(bg);
    fitColumnsToList();
    conn.open(readConfig(ConfigKey::DatabasePath, m_folder), Store::Access::ReadWrite, ServerWaits::till());
    conn.setOperationWaits(m_storeWaits.get());
    // Called on the thread of the store's operation; the status line is the window's.
    conn.setReconnected([line = QPointer<StatusLine>(m_statusLine)](const QString& server) {
        QMetaObject::invokeMethod(
            line, [line, server] { line->setServerNotice(QStringLiteral("数据库服务器已恢复连接: ") + server); },
            Qt::QueuedConnection);
    });
    settleLeftSales(conn, m_platform.printer, m_platform.dialogs, Manager);
    if (m_extensions.on && conn.heldSalesOn())
        holdLeftPendingSale();
    else
        conn.deletePendingLines(Manager);
    // Said once a start-up has got this far: a file that cannot be written fails just above.
    if (!conn.journalOn())
        m_platform.dialogs.showMessage(journalOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
    if (m_extensions.on) {
        if (!conn.heldSalesOn())
            m_platform.dialogs.showMessage(heldSalesOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        if (!conn.weighedLinesOn() && !m_extensions.scaleLabels.isEmpty())
            m_platform.dialogs.showMessage(weighedLinesOffMessage(), QStringLiteral("提示"),
                                           Dialogs::Icon::Information);
        if (conn.paymentsOn())
            createTenderBoxes();
        else
            m_platform.dialogs.showMessage(paymentsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        // Without the journal there is no sale to return from, which its own message says.
        if (conn.journalOn() && !conn.returnsOn())
            m_platform.dialogs.showMessage(returnsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        if (conn.journalOn() && !conn.shiftsOn())
            m_platform.dialogs.showMessage(shiftsOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
        createCounterMenu();
        if (conn.shiftsOn())
            openShiftAtStartUp();
    }
    ReList();
    adjustSize();
    // Sizable from its opening size down as well as up: nothing moves, smaller cuts off.
    centralWidget()->setMinimumSize(0, 0);
    centralWidget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    centreOnScreen(this);
    bg->setFocus();
}

// Column widths that fit the list's width, so a cashier sees every column without scrolling:
// the name takes what the others leave, less when the vertical scroll bar shows.
void Main::fitColumnsToList() {
    const int widths[] = {105, 150, 50, 70, 80};
    for (int column = 0; column < bg->columnCount(); ++column)
        bg->setColumnWidth(column, widths[column]);
    bg->header()->setStretchLastSection(false);
    bg->header()->setSectionResizeMode(keyedColumn(bg, QStringLiteral("商品名称")), QHeaderView::Stretch);
}

void Main::ReList() {
    const QList<PendingLine> lines = conn.pendingLines(Manager);
    const double goodsTotal = m_pendingList->show(lines);
    if (!paymentsOn()) {
        TotMoney->setText(moneyText(goodsTotal));
        return;
    }
    // The discount and 抹零 of a sale that has lines; the total shows what is due in cash.
    m_shown = {goodsTotal, lines.isEmpty() ? std::nullopt : conn.pendingDiscount(Manager)};
    const AmountDue amount =
        amountDue(goodsTotal, m_shown.discount, lines.isEmpty() ? RoundOff::None : m_extensions.roundOff);
    QList<PendingList::TakenOff> takenOff;
    if (amount.discount > 0)
        takenOff.append({QStringLiteral("优惠"), amount.discount});
    if (amount.roundOff > 0)
        takenOff.append({QStringLiteral("抹零"), amount.roundOff});
    m_pendingList->showTakenOff(takenOff);
    TotMoney->setText(moneyText(amount.due()));
}

bool Main::isBetweenSales() const {
    return !m_storeWaits->settling() && bg->topLevelItemCount() == 0;
}

void Main::reportUnreachable(const ServerUnreachable& unreachable) {
    m_statusLine->setServerState(unreachable.message().section(u'\n', 0, 0));
    m_platform.dialogs.showMessage(unreachable.message(), QStringLiteral("提示"), Dialogs::Icon::Critical);
}

void Main::closeEvent(QCloseEvent* event) {
    // A settlement waiting on the server keeps its window: the sale is not decided yet.
    if (m_storeWaits->settling()) {
        event->ignore();
        return;
    }
    // With the extensions on, the customer's sale outlasts the window: the next start-up holds it.
    runHandler(m_platform, [this] {
        if (conn.isOpen() && !m_extensions.on)
            conn.deletePendingLines(Manager);
    });
    event->accept();
    emit closed();
}

void Main::about() {
    m_platform.dialogs.showMessage(QStringLiteral("hello, world"), QStringLiteral("关于"), Dialogs::Icon::Information);
}
