#include "app/program.h"

#include "platform/failurerule.h"
#include "platform/platform.h"
#include "settings/configkeys.h"
#include "settings/printersettings.h"
#include "statistics/salesreport.h"
#include "statistics/salestotals.h"

namespace {

QString operatorOf(const QString& folder) {
    const QString name = readConfig(ConfigKey::Operator, folder);
    return name.isEmpty() ? configDefault(ConfigKey::Operator, folder) : name;
}

} // namespace

Program::Program(Platform& platform, const QString& folder)
    : m_platform(platform), m_folder(folder), m_operatorName(operatorOf(folder)),
      m_main(std::make_unique<Main>(m_store, m_operatorName, m_folder, platform)),
      m_catalogue(std::make_unique<CatalogueCommands>(m_store, platform)) {
    connectCommands();
}

Program::~Program() = default;

bool Program::start() {
    // A printer key with a value it does not take is reported now, not at the first sale.
    if (!runHandler(m_platform, [this] { readPrinterSettings(m_folder); }))
        return false;
    if (!m_main->startUp())
        return false;
    m_main->show();
    return true;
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
