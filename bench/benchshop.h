#pragma once

#include "bareshop.h"

#include "app/program.h"
#include "store/store.h"
#include "support/recordingplatform.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

// Where generated databases are kept between runs; set from the command line.
QString& benchCacheFolder();

// A copy of a generated shop database in a temporary program folder.
class ShopFolder {
public:
    explicit ShopFolder(qint64 articles);
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    qint64 articles() const { return m_articles; }

private:
    qint64 m_articles;
    QTemporaryDir m_dir;
};

// The real program, started offscreen on a shop folder with the recording seams, beside a
// bare connection to the same database and a bare list widget for the floors.
class BenchShop : public RecordingPlatform {
public:
    explicit BenchShop(qint64 articles);
    ~BenchShop();

    // The one shop alive, made for this many articles when the current one is of another size.
    static BenchShop& of(qint64 articles);
    // Ends the shop alive, if any: its windows must go before the application object.
    static void closeCurrent();

    Main& main() { return program->main(); }
    qint64 articles() const { return folder.articles(); }
    // The operator's pending sale replaced by lineCount lines, and the list rebuilt.
    void arrangePendingSale(int lineCount);
    // Drops what the recording seams have kept.
    void forgetRecorded();

    ShopFolder folder;
    std::unique_ptr<Program> program;
    std::unique_ptr<BareShop> bare;
    // A connection of its own, for the windows the program makes on its connection.
    Store store;
    QTreeWidget bareList;
    QLabel bareTotal;
};
