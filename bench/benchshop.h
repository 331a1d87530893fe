#pragma once

#include "bareshop.h"

#include "app/program.h"
#include "printing/qtprinter.h"
#include "store/store.h"
#include "support/recordingplatform.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

class QLineEdit;
class QPushButton;

// Where generated databases are kept between runs; set from the command line.
QString& benchCacheFolder();

// Whether a shop runs with the shop extensions (扩展功能=1 in its Config.ini), and with four
// named tenders of 付款方式 beside them.
enum class Extensions { Off, On, WithNamedTenders };

// A copy of a generated shop database in a temporary program folder.
class ShopFolder {
public:
    explicit ShopFolder(qint64 articles, Extensions extensions = Extensions::Off);
    QString path() const { return m_dir.path(); }
    QString databasePath() const;
    qint64 articles() const { return m_articles; }

private:
    qint64 m_articles;
    QTemporaryDir m_dir;
};

// The real program, started offscreen on a shop folder with the recording seams, beside the
// floors' bare connection and bare list. Case and floor share nothing: each works on its own
// copy of the shop file through its own connection, so neither's commits flush the other's
// cache or share its disk work.
class BenchShop : public RecordingPlatform {
public:
    // Where receipts go: the recording printer, or the real printer back end writing a PDF file.
    enum class Printing { Recorded, PdfFile };

    BenchShop(qint64 articles, Printing printing, Extensions extensions = Extensions::Off);
    ~BenchShop();

    // The shop of this size, printing and extensions, made when there is none; shops of
    // another size are ended first.
    static BenchShop& of(qint64 articles, Printing printing = Printing::Recorded,
                         Extensions extensions = Extensions::Off);
    // Ends the shops alive, if any: its windows must go before the application object.
    static void closeCurrent();

    Main& main() { return program->main(); }
    QLineEdit* box(const char* name);
    QPushButton* button(const char* name);
    QTreeWidget* list();
    QLabel* total();
    // The till's one operator, whose pending lines the program lists.
    static QString operatorName() { return QStringLiteral("Default"); }
    qint64 articles() const { return folder.articles(); }
    Printing printing() const { return m_printing; }
    QString pdfPath() const;

    // The operator's pending sale replaced by lineCount lines in both shop files, each
    // through a connection of its own, and both lists rebuilt and painted.
    void arrangePendingSale(int lineCount);
    // No held sale left in either shop file.
    void clearHeldSales();
    // Paints now, synchronously, what the cashier looks at after a scan: the list and the
    // total of the program, or those of the floor.
    void paintCase();
    void paintFloor();
    // Drops what the recording seams have kept.
    void forgetRecorded();

    ShopFolder folder;
    ShopFolder floorFolder;
    std::unique_ptr<Program> program;
    std::unique_ptr<BareShop> bare;
    // A connection of its own to the program's file, for the windows the program makes on
    // its connection.
    Store store;
    QTreeWidget bareList;
    QLabel bareTotal;

private:
    void dressFloorLikeCase();

    Printing m_printing;
    QTemporaryDir m_pdfFolder;
    QtLinePrinter m_pdfPrinter;
    Platform m_seams;
    std::unique_ptr<BareShop> m_caseArranger;
    std::unique_ptr<BareShop> m_floorArranger;
};

// The scan of the middle line of a pending sale of so many lines, by the program through its
// goods box or by the floor, each until what the cashier looks at is painted. The article is
// already pending, so every scan counts it up and the sale keeps its number of lines.
class PendingScan {
public:
    PendingScan(BenchShop& shop, int lines);
    // prefix is typed before the digits, as "6*" is for six units.
    void byProgram(const QString& prefix = QString()) const;
    void byFloor() const;

private:
    BenchShop& m_shop;
    QString m_digits;
    double m_number;
    QLineEdit* m_goodsBox;
    QString m_operatorName;
};
