#include "benchshop.h"

#include "shopdata.h"

#include "support/windowcontrols.h"

#include <QApplication>
#include <QFile>
#include <QStringEncoder>

#include <stdexcept>

QString& benchCacheFolder() {
    static QString folder;
    return folder;
}

namespace {

// A shop's settings as a shop has them: a name and a footer note. Without them, every
// receipt would seed the two empty keys into Config.ini again, which no shop pays for.
void writeShopSettings(const QString& path) {
    QStringEncoder gbk("GBK");
    const QByteArray text = gbk(QStringLiteral("[系统设置]\r\n商店名称=便民超市\r\n附言=谢谢惠顾\\n欢迎再次光临\r\n"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write Config.ini");
}

} // namespace

ShopFolder::ShopFolder(qint64 articles) : m_articles(articles) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString cached = shopdata::cachedShopDatabase(benchCacheFolder(), articles);
    if (!QFile::copy(cached, databasePath()))
        throw std::runtime_error("cannot copy the shop database");
    QFile(databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writeShopSettings(m_dir.filePath(QStringLiteral("Config.ini")));
}

QString ShopFolder::databasePath() const {
    return m_dir.filePath(QStringLiteral("数据库.mdb"));
}

BenchShop::BenchShop(qint64 articles) : folder(articles) {
    program = std::make_unique<Program>(platform, folder.path());
    if (!program->start())
        throw std::runtime_error("the terminal window did not start: " +
                                 dialogs.messageTexts().join(u'\n').toStdString());
    bare = std::make_unique<BareShop>(folder.databasePath());
    store.open(folder.databasePath());
    bareList.setColumnCount(5);
    bareList.setHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                              QStringLiteral("单价"), QStringLiteral("小计")});
    bareList.resize(TerminalControls(main()).bg->size());
    bareList.show();
    bareTotal.show();
    QApplication::processEvents();
}

BenchShop::~BenchShop() {
    program.reset();
}

namespace {

std::unique_ptr<BenchShop>& currentShop() {
    static std::unique_ptr<BenchShop> shop;
    return shop;
}

} // namespace

void BenchShop::closeCurrent() {
    currentShop().reset();
}

BenchShop& BenchShop::of(qint64 articles) {
    std::unique_ptr<BenchShop>& shop = currentShop();
    if (!shop || shop->articles() != articles) {
        shop.reset();
        shop = std::make_unique<BenchShop>(articles);
    }
    return *shop;
}

void BenchShop::arrangePendingSale(int lineCount) {
    QList<double> numbers;
    for (int line = 0; line < lineCount; ++line)
        numbers.append(shopdata::goodsNumber(shopdata::pendingArticle(articles(), lineCount, line)));
    bare->replacePendingLines(QStringLiteral("Default"), numbers);
    main().ReList();
    QApplication::processEvents();
}

void BenchShop::forgetRecorded() {
    dialogs.clear();
    printer.documents.clear();
}
