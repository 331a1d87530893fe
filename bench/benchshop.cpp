#include "benchshop.h"

#include "shopdata.h"

#include "support/pdftext.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

#include <map>
#include <stdexcept>

QString& benchCacheFolder() {
    static QString folder;
    return folder;
}

namespace {

// A shop's settings as a shop has them: a name and a footer note. Without them, every
// receipt would seed the two empty keys into Config.ini again, which no shop pays for.
void writeShopSettings(const QString& path, Extensions extensions) {
    QStringEncoder gbk("GBK");
    QString lines = QStringLiteral("[系统设置]\r\n商店名称=便民超市\r\n附言=谢谢惠顾\\n欢迎再次光临\r\n");
    if (extensions != Extensions::Off)
        lines += QStringLiteral("扩展功能=1\r\n");
    if (extensions == Extensions::WithNamedTenders)
        lines += QStringLiteral("付款方式=微信,支付宝,云闪付,数字人民币\r\n");
    const QByteArray text = gbk(lines);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write Config.ini");
}

} // namespace

ShopFolder::ShopFolder(qint64 articles, Extensions extensions) : m_articles(articles) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString cached = shopdata::cachedShopDatabase(benchCacheFolder(), articles);
    if (!QFile::copy(cached, databasePath()))
        throw std::runtime_error("cannot copy the shop database");
    QFile(databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeShopSettings(m_dir.filePath(QStringLiteral("Config.ini")), extensions);
}

QString ShopFolder::databasePath() const {
    return m_dir.filePath(QStringLiteral("数据库.mdb"));
}

BenchShop::BenchShop(qint64 articles, Printing printing, Extensions extensions)
    : folder(articles, extensions), floorFolder(articles, extensions), m_printing(printing),
      m_pdfPrinter(m_pdfFolder.filePath(QStringLiteral("receipt.pdf")), receiptRoll(80, 297)),
      m_seams{dialogs, printing == Printing::PdfFile ? static_cast<LinePrinter&>(m_pdfPrinter) : printer, clock,
              launcher, exit} {
    program = std::make_unique<Program>(m_seams, folder.path());
    if (!program->start())
        throw std::runtime_error("the terminal window did not start: " +
                                 dialogs.messageTexts().join(u'\n').toStdString());
    // The start-up's check and the day's copy run on their own thread; the cases time the
    // till once they are done (scan_during_backup times a scan beside a copy on purpose).
    while (program->backups().endedRuns() == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    bare = std::make_unique<BareShop>(floorFolder.databasePath());
    store.open(folder.databasePath());
    m_caseArranger = std::make_unique<BareShop>(folder.databasePath());
    m_floorArranger = std::make_unique<BareShop>(floorFolder.databasePath());
    dressFloorLikeCase();
    bareList.show();
    bareTotal.show();
    QApplication::processEvents();
}

BenchShop::~BenchShop() {
    program.reset();
}

// The floor's list and total as the cashier's: the same columns, widths, options, fonts and
// sizes, so that painting them costs the toolkit what painting the program's costs it.
void BenchShop::dressFloorLikeCase() {
    QTreeWidget* caseList = list();
    QTreeWidgetItem* header = caseList->headerItem();
    bareList.setColumnCount(caseList->columnCount());
    for (int column = 0; column < caseList->columnCount(); ++column)
        bareList.headerItem()->setText(column, header->text(column));
    bareList.setRootIsDecorated(caseList->rootIsDecorated());
    bareList.setUniformRowHeights(caseList->uniformRowHeights());
    bareList.setItemsExpandable(caseList->itemsExpandable());
    bareList.setSelectionBehavior(caseList->selectionBehavior());
    bareList.setAllColumnsShowFocus(caseList->allColumnsShowFocus());
    bareList.setFont(caseList->font());
    bareList.resize(caseList->size());
    bareList.header()->setStretchLastSection(caseList->header()->stretchLastSection());
    for (int column = 0; column < caseList->columnCount(); ++column) {
        bareList.header()->setSectionResizeMode(column, caseList->header()->sectionResizeMode(column));
        bareList.setColumnWidth(column, caseList->columnWidth(column));
    }
    bareTotal.setFont(total()->font());
    bareTotal.resize(total()->size());
}

QLineEdit* BenchShop::box(const char* name) {
    return main().findChild<QLineEdit*>(QString::fromLatin1(name));
}

QPushButton* BenchShop::button(const char* name) {
    return main().findChild<QPushButton*>(QString::fromLatin1(name));
}

QTreeWidget* BenchShop::list() {
    return main().findChild<QTreeWidget*>(QStringLiteral("bg"));
}

QLabel* BenchShop::total() {
    return main().findChild<QLabel*>(QStringLiteral("TotMoney"));
}

QString BenchShop::pdfPath() const {
    return m_pdfFolder.filePath(QStringLiteral("receipt.pdf"));
}

namespace {

// The shops alive: one per printing and extensions, all of the same size.
using ShopKind = std::pair<BenchShop::Printing, Extensions>;
std::map<ShopKind, std::unique_ptr<BenchShop>>& currentShops() {
    static std::map<ShopKind, std::unique_ptr<BenchShop>> shops;
    return shops;
}

} // namespace

void BenchShop::closeCurrent() {
    currentShops().clear();
}

BenchShop& BenchShop::of(qint64 articles, Printing printing, Extensions extensions) {
    auto& shops = currentShops();
    if (!shops.empty() && shops.begin()->second->articles() != articles)
        shops.clear();
    std::unique_ptr<BenchShop>& shop = shops[{printing, extensions}];
    if (!shop)
        shop = std::make_unique<BenchShop>(articles, printing, extensions);
    return *shop;
}

void BenchShop::arrangePendingSale(int lineCount) {
    QList<double> numbers;
    for (int line = 0; line < lineCount; ++line)
        numbers.append(shopdata::goodsNumber(shopdata::pendingArticle(articles(), lineCount, line)));
    m_caseArranger->replacePendingLines(operatorName(), numbers);
    m_floorArranger->replacePendingLines(operatorName(), numbers);
    main().ReList();
    bare->showPendingLines(operatorName(), &bareList, &bareTotal);
    QApplication::processEvents();
    paintCase();
    paintFloor();
}

void BenchShop::clearHeldSales() {
    m_caseArranger->clearHeldSales();
    m_floorArranger->clearHeldSales();
}

namespace {

// A list's rows are laid out when its viewport paints, not when the items change: painting
// the viewport lays them out and paints them. Each repaint also paints whatever else of its
// window is due, as the event loop would.
void paintListAndTotal(QTreeWidget* list, QLabel* total) {
    list->viewport()->repaint();
    total->repaint();
}

} // namespace

void BenchShop::paintCase() {
    paintListAndTotal(list(), total());
}

void BenchShop::paintFloor() {
    paintListAndTotal(&bareList, &bareTotal);
}

void BenchShop::forgetRecorded() {
    dialogs.clear();
    printer.documents.clear();
}

PendingScan::PendingScan(BenchShop& shop, int lines) : m_shop(shop) {
    shop.arrangePendingSale(lines);
    const qint64 article = shopdata::pendingArticle(shop.articles(), lines, lines / 2);
    m_digits = shopdata::goodsNumberDigits(article);
    m_number = shopdata::goodsNumber(article);
    m_goodsBox = shop.box("Text1");
    m_operatorName = BenchShop::operatorName();
}

void PendingScan::byProgram(const QString& prefix) const {
    QTest::keyClicks(m_goodsBox, prefix + m_digits);
    QTest::keyClick(m_goodsBox, Qt::Key_Return);
    m_shop.paintCase();
}

void PendingScan::byFloor() const {
    m_shop.bare->scan(m_number, m_operatorName, &m_shop.bareList, &m_shop.bareTotal);
    m_shop.paintFloor();
}
