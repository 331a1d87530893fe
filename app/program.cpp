#include "app/program.h"

#include "backup/backup.h"

#include "platform/failurerule.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "printing/printersettings.h"
#include "settings/configkeys.h"
#include "statistics/salesreport.h"
#include "statistics/salestotals.h"
#include "store/serveraddress.h"

#include <QApplication>

namespace {

QString operatorOf(const QString& folder) {
    const QString name = readConfig(ConfigKey::Operator, folder);
    return name.isEmpty() ? configDefault(ConfigKey::Operator, folder) : name;
}

} // namespace

Program::Program(Platform& platform, const QString& folder)
    : m_platform(platform), m_folder(folder), m_log(ProgramLog::pathIn(folder)), m_operatorName(operatorOf(folder)),
      m_store([&platform](const QString& databaseFile) {
          backupBeforeSchemaChange(databaseFile, platform.clock.now().date());
      }),
      m_main(std::make_unique<Main>(m_store, m_operatorName, m_folder, platform)),
      m_catalogue(std::make_unique<CatalogueCommands>(m_store, platform)),
      m_backups(std::make_unique<BackupScheduler>(
          [&platform](const QString& problem) {
              platform.dialogs.showMessage(problem, QStringLiteral("提示"), Dialogs::Icon::Critical);
          },
          [this] { return tillIsIdle(); })) {
    connectCommands();
}

Program::~Program() = default;

bool Program::start() {
    // A printer key with a value it does not take is reported now, not at the first sale.
    ExtensionSettings extensions;
    if (!runHandler(m_platform, [&] {
            readPrinterSettings(m_folder);
            extensions = readExtensionSettings(m_folder);
        }))
        return false;
    if (!m_main->startUp(extensions))
        return false;
    m_main->show();
    startBackups();
    return true;
}

// The background work starts once the window has been painted, so that it takes nothing from
// the start-up the cashier waits for.
void Program::startBackups() {
    const QString path = m_store.path();
    // A server's database has no file to hold; its dumps go into 备份 of the program folder.
    if (!isServerUri(path))
        m_tillLock = TillLock::holdShared(path);
    runAfterFirstPaint(m_main.get(), m_backups.get(),
                       [this, path] { m_backups->startUp(path, m_folder, m_platform.clock.now().date()); });
    QObject::connect(m_main.get(), &Main::settled, m_backups.get(),
                     [this] { m_backups->settled(m_platform.clock.now().date()); });
}

// A box shown between two scans would take the next scan's Enter; one shown over another box
// would stack on a handler that is waiting.
bool Program::tillIsIdle() const {
    return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
           m_main->isBetweenSales();
}

void Program::connectCommands() {
    Main* main = m_main.get();
    CatalogueCommands* catalogue = m_catalogue.get();
    // The catalogue windows close with the terminal window.
    QObject::connect(main, &Main::closed, catalogue, &CatalogueCommands::closeWindows);
    QObject::connect(main, &Main::addGoodsTriggered, catalogue,
                     [this] { runHandler(m_platform, [this] { m_catalogue->addGoods(); }); });
    QObject::connect(main, &Main::searchGoodsTriggered, catalogue,
                     [this] { runHandler(m_platform, [this] { m_catalogue->searchGoods(); }); });
    QObject::connect(main, &Main::editGoodsTriggered, catalogue,
                     [this] { runHandler(m_platform, [this] { m_catalogue->editGoods(); }); });
    QObject::connect(main, &Main::showTotalsTriggered, main, [this] {
        runHandler(m_platform, [this] { showSalesTotals(m_store, m_platform.clock, m_platform.dialogs); });
    });
    QObject::connect(main, &Main::printReportTriggered, main, [this] {
        runHandler(m_platform,
                   [this] { printSalesReport(m_store, m_platform.printer, m_platform.clock, m_operatorName); });
    });
}
