#pragma once

#include "core/amountdue.h"
#include "store/chainform.h"
#include "store/sale.h"
#include "store/salereturn.h"
#include "store/shift.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
namespace sql {
class ShopConnection;
}

// One row of the goods table 商品.
struct Article {
    double number = 0;
    QString name;
    double price = 0;
};

// A pending line's identity: its table (临时, or 称重临时 for a scale label's line) and its row
// there. The same line keeps it from one reading to the next; 临时's lines come first.
struct PendingLineId {
    bool weighed = false;
    qint64 row = 0;
    auto operator<=>(const PendingLineId&) const = default;
};

// One pending line of 临时 with the article it names, when the article still exists; or a
// scale label's line of 称重临时, whose quantity is its weight in kilograms or 1.
struct PendingLine {
    PendingLineId line;
    double number = 0;
    double quantity = 0;
    std::optional<Article> article;
    std::optional<Weighing> weighing{};
};

// A sale put aside (挂单 with its lines in 挂单明细), to be made a pending sale again on any
// till of the database.
struct HeldSale {
    int number = 0;
    QDateTime time; // to the second
    QString operatorName;
    // The total the till showed when the sale was held.
    double total = 0;
    int lineCount = 0;
    // What the till noted of it: 中断 for the lines a run left behind, held by a start-up.
    QString remark;
    // The sale, still being printed, whose lines these are: a run ended while printing its
    // receipt, and the start-up could not tell whether it came out. Given when the held sale
    // is made, never later; it cannot be recalled until that sale is decided.
    std::optional<int> waitsOnSale{};
};

// One record of the journal's chain 校验链 as stored: its place, the record it stands for, and
// the hash before it and its own (64 hexadecimal digits each, as stored).
struct ChainLink {
    qint64 position = 0;
    QString kind;
    qint64 number = 0;
    QString dayKey;
    QString previous;
    QString hash;
};

// A finished record that the chain does not hold.
struct UnchainedRecord {
    QString kind;
    qint64 number = 0;
    QString dayKey;
    QString timeText;
    // Finished before the chain began (an older database's): it was never chained.
    bool beforeChain = false;
};

// A day's chained records: how many, and the hash of the last of them in the chain's order.
struct ChainDay {
    int records = 0;
    QString lastHash;
};

// Whether the shop database carries a set of tables that an older one may lack.
enum class TablesState {
    Present,
    // It lacked them and has just been given them.
    Added,
    // It lacks them and cannot be given them: the till runs without.
    Off,
};
using JournalState = TablesState;

// How long the store waits on a database server. The server ends any statement of the session
// after statementMs (a lock waited for, a slow plan); the program gives up on an operation whose
// answers have not all come after answerMs and drops the connection (a server or a network that
// stalls, which no timeout of the server's can catch). On a database file, statementMs is how
// long a statement waits for a lock that another connection holds.
struct ServerWaits {
    int statementMs = 0;
    int answerMs = 0;
    // The till's, a few seconds: a cashier waits. CORVANE_STATEMENT_TIMEOUT_MS and
    // CORVANE_ANSWER_TIMEOUT_MS, when set to a number, replace them (the tests' short waits).
    static ServerWaits till();
    // The companion tools', minutes: bulk work on the whole catalogue or journal.
    static ServerWaits tools();
};

// Where the store's caller waits while an operation runs: the till's settlement keeps its window
// painted; by default the caller simply waits.
class OperationWaits {
public:
    virtual ~OperationWaits() = default;
    // Runs the operation, named as messages name it, to its end before returning; it may run it
    // on another thread. The store runs one operation at a time.
    virtual void run(const QString& name, const std::function<void()>& operation) = 0;
};

// The shop database, reached through one connection. Every operation throws Failure when
// its statement fails; values are always passed as bound parameters. On a server, a lost
// connection is opened again at the next operation, and a read, or a write whose transaction had
// not begun, is run again once on the new connection; an operation that cannot reach the server,
// or gets no answer within its bound, throws ServerUnreachable naming the server and itself.
class Store {
public:
    using RowId = qint64;

    // Run before the store changes the shape of a database file (the journal's tables added
    // to a database from before them) to keep a verified copy of the file; a Failure it throws
    // leaves the shape as it was. Without one the shape changes without a copy. A server's
    // database gets no such step: it is copied with the server's own tools, and its change is
    // one transaction that a failure undoes whole.
    using BeforeSchemaChange = std::function<void(const QString& databaseFile)>;

    explicit Store(BeforeSchemaChange beforeSchemaChange = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens the shop database at path, a file or a PostgreSQL URI. Refuses (Failure) a path that names no file, a
    // folder, or a file without the three tables, and then creates and changes nothing.
    // A shop database without the sales journal, the held sales or the weighed lines is given
    // them (their tables added in one transaction after the copy of a file that
    // beforeSchemaChange keeps, nothing else touched); one that cannot be written, or whose copy
    // fails, runs without them.
    // ReadOnly opens for reading alone: nothing is added and every write fails.
    enum class Access { ReadWrite, ReadOnly };
    void open(const QString& path, Access access = Access::ReadWrite, const ServerWaits& waits = ServerWaits::tools());
    bool isOpen() const;
    QString path() const;

    // From now on every operation on a server runs through waits; null runs them on the calling
    // thread, as every operation on a file runs.
    void setOperationWaits(OperationWaits* waits) { m_waits = waits; }
    // Called, on the thread of the operation, each time a lost server connection has been opened
    // again, with the server's name.
    void setReconnected(std::function<void(const QString& server)> reconnected);

    // Creates an empty shop database with its tables and indexes; refuses an existing path.
    // A PostgreSQL URI (see serveraddress.h) names a database on a server that exists and
    // does not hold the shop's tables yet.
    static void createEmpty(const QString& path);
    // A file at the path, or a database on the server with the goods table. Throws Failure
    // for a server that cannot be reached.
    static bool exists(const QString& path);

    // The pending sale: the lines of 临时 of one operator, in the table's order (that of
    // their row identities), then the operator's scale labels' lines of 称重临时 in theirs.
    // The count and the deletion take both; the deletion takes the sale's discount too.
    QList<PendingLine> pendingLines(const QString& operatorName);
    int pendingLineCount(const QString& operatorName);
    void deletePendingLines(const QString& operatorName);
    // The operator's first pending line of this goods number: on a shared database another
    // till's line is another customer's sale.
    std::optional<RowId> findPendingLine(double goodsNumber, const QString& operatorName);
    void insertPendingLine(double goodsNumber, const QString& operatorName, int quantity = 1);
    void countUpPendingLine(RowId line, int by = 1);
    // A line of 临时 given a new quantity; a line of either table taken off the sale.
    void setPendingQuantity(RowId line, int quantity);
    void deletePendingLine(PendingLineId line);

    // The scale labels' pending lines 称重临时 (weighedlines.cpp): each label is a line of its
    // own, with its weight (kilograms, to the gram) when it has one and its amount.
    bool weighedLinesOn() const { return m_weighed != TablesState::Off; }
    void insertWeighedLine(double goodsNumber, const QString& operatorName, const Weighing& weighing);

    // The tenders and discounts (payments.cpp): 销售付款 beside the journal, the pending
    // sale's discount 临时优惠 beside 临时, one per operator, and a held sale's 挂单优惠.
    bool paymentsOn() const { return m_payments != TablesState::Off; }
    std::optional<Discount> pendingDiscount(const QString& operatorName);
    // One transaction: the operator's discount replaced, or taken away (none).
    void setPendingDiscount(const QString& operatorName, const std::optional<Discount>& discount);

    // The goods catalogue. A number names the first article stored with it.
    std::optional<Article> findArticle(double goodsNumber);
    void insertArticle(const Article& article);
    // False when no article has the number.
    bool updateArticle(double goodsNumber, const QString& name, double price);
    void deleteArticles(double goodsNumber);
    // Articles whose name matches a LIKE pattern ("%" any run, "_" one character), in table
    // order; found through the index of the names where the database has one.
    QList<Article> articlesNamedLike(const QString& pattern);
    // The same search, giving the articles' row identities alone, for a list that reads its
    // rows as it shows them (articlesOfRows, at most articlesPerPage at a time).
    QList<RowId> articleRowsNamedLike(const QString& pattern);
    static constexpr int articlesPerPage = 64;
    // The articles of these rows, in table order; a row whose article is gone is left out.
    QList<std::pair<RowId, Article>> articlesOfRows(const QList<RowId>& rows);
    // The database has the index of the names: made with it, or given it when opened for
    // writing (a one-time step, after the verified copy). Without it the search reads every name.
    bool hasNameIndex() const { return m_nameIndex; }

    // The goods tool's work on the whole catalogue. Reads go in short statements of a few
    // thousand rows each, so that a till's commit never waits long behind them.
    qint64 articleCount();
    // Every article, in table order.
    void forEachArticle(const std::function<void(const Article&)>& visit);
    // Those of the goods numbers (sorted, distinct) that name an article, sorted.
    std::vector<double> existingGoodsNumbers(const std::vector<double>& sortedNumbers);

    // An import: one write transaction, so that the till sees all of it or nothing.
    // replaceArticle changes the first article with the number; false when there is none.
    void beginImport();
    void addImportedArticle(const Article& article);
    bool replaceImportedArticle(const Article& article);
    void commitImport();
    // Leaves the table as it was before beginImport; does nothing when no import is open.
    void rollbackImport();

    // Daily takings of 业绩, keyed by "yyyymmdd". addTakings adds to the day's first row,
    // creating it when absent, in one statement and under a lock on the day, so that tills
    // adding at the same moment lose nothing; returns once the change is on disk.
    void addTakings(const QString& dayKey, double amount);
    // The takings of the rows whose day key matches a LIKE pattern, summed in table order.
    double takingsSumLike(const QString& pattern);
    // The takings of the first row with this day key.
    std::optional<double> firstTakingsOf(const QString& dayKey);
    double takingsSumAll();
    // The takings of every row, summed by day key.
    QMap<QString, double> takingsByDay();

    // The sales journal 销售单 and 销售明细 (journal.cpp), numbered from 1 without gaps.
    JournalState journalState() const { return m_journal; }
    bool journalOn() const { return m_journal != JournalState::Off; }
    // Writes the sale as being printed under the next sale number, with its lines, in one
    // transaction, and returns the number. Its amounts are kept rounded to the cent; its job
    // reference is what is known of its job before it is sent; its number, state and remark
    // are not read. When the server connection is lost before the answer came, the sale may
    // have been written all the same; the next beginSale drops it first (no receipt can be out
    // without its number).
    int beginSale(const SaleRecord& sale);
    // One transaction: the sale's goods total added to the takings of its day, the sale
    // settled with its job reference and remark, its operator's pending lines deleted. A held
    // sale that waits on it goes in the same transaction: its lines were the sale's, paid now,
    // and the operator's pending lines are then another customer's, left as they are.
    void settleSale(int number, const QString& jobReference, const QString& remark);
    // One transaction: the sale dropped; a held sale that waits on it is an ordinary one now.
    void dropSale(int number, const QString& remark);
    // The operator's sales still being printed: another till's may be printing right now.
    QList<SaleRecord> salesBeingPrinted(const QString& operatorName);
    // A sale with its lines.
    std::optional<SaleRecord> sale(int number);
    std::optional<int> lastSettledSaleNumber();
    // The sales of the days from one key to another, both included, in number order,
    // each with its lines and its time as stored (timeText; time is left unset).
    QList<SaleRecord> salesOfDays(const QString& fromDayKey, const QString& toDayKey);
    // The earliest day in the journal; none while it holds no sale.
    std::optional<QString> firstJournalDay();

    // What a restore carries from the file it replaces, which may be damaged, into the copy it
    // puts in place. On a damaged page a read stops with a Failure.
    // The highest sale number, whatever the sale's state; none while the journal is empty.
    std::optional<int> lastSaleNumber();
    // The numbers of every operator's sales still being printed.
    QList<int> saleNumbersBeingPrinted();
    // The sale numbers above `after`, from the lowest up or the highest down, each visited as
    // it is read, so that those before a damaged page are seen before its Failure.
    enum class NumberOrder { Ascending, Descending };
    void forEachSaleNumberAfter(int after, NumberOrder order, const std::function<void(int)>& visit);
    // A sale's row without its lines.
    std::optional<SaleRecord> saleWithoutLines(int number);
    // One transaction: each sale written under its own number with its state and lines, or,
    // where the journal holds that number as being printed, given its state; the goods total
    // of each that becomes settled so added to the takings of its day.
    // The returns likewise, in the same transaction: inserted with their lines, or the outcome
    // of one the copy holds as being printed; a settled one's refund off its day's takings.
    // The shifts and cash movements likewise: a shift inserted as it stands, or, where the copy
    // holds it unfinished, given its row as it stands; a movement inserted, or the outcome of one
    // the copy holds as being printed; each finished one chained.
    void carryOverSales(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns = {},
                        const QList<Shift>& shifts = {}, const QList<CashMovement>& movements = {});

    // The journal's chain 校验链 (chain.cpp): every sale settled or dropped, in the order of
    // the commits that finished it (on a server under the lock that numbers the sales), with
    // the hash of the record before it and its own content (chainform.h), written in the
    // transaction that finishes it. A database given the chain when it already held finished
    // sales starts the chain with a record (起点) naming the highest of them.
    bool chainOn() const { return m_chain != TablesState::Off; }
    // The chain's start: each kind of record with the highest number of it finished before the
    // chain began; none while the chain holds nothing.
    std::optional<QList<std::pair<QString, qint64>>> chainStart();
    std::optional<ChainLink> chainLink(qint64 position);
    // The places of the first and the last chained record whose day lies between the keys, both
    // included; none when there is none.
    std::optional<std::pair<qint64, qint64>> chainPositionsOfDays(const QString& fromDayKey, const QString& toDayKey);
    // The links from one place to another in their order, each with its record as the journal
    // holds it now (none when the record is gone), read a few thousand at a time.
    void forEachChainLink(qint64 from, qint64 to,
                          const std::function<void(const ChainLink&, const std::optional<ChainEntry>&)>& visit);
    // The finished records of the days that the chain does not hold, in kind and number order.
    QList<UnchainedRecord> unchainedRecords(const QString& fromDayKey, const QString& toDayKey);
    ChainDay chainOfDay(const QString& dayKey);

    // Held sales 挂单 and 挂单明细 (heldsales.cpp), seen by every till of the database; a held
    // sale's scale labels' lines are kept in 挂单称重.
    bool heldSalesOn() const { return m_heldSales != TablesState::Off; }
    // One transaction: the operator's pending lines, in their order, moved into a new held
    // sale, whose number is returned; none when the operator has no pending line. waitsOnSale
    // names the sale being printed whose lines they are (see HeldSale), kept in 挂单待定, which
    // must then be on.
    std::optional<int> holdPendingSale(const QString& operatorName, const QDateTime& time, double total,
                                       const QString& remark = QString(),
                                       std::optional<int> waitsOnSale = std::nullopt);
    // Every held sale, in number order.
    QList<HeldSale> heldSales();
    // One transaction: the held sale's lines, in their order, added to the operator's pending
    // sale and the held sale deleted. False when there is no such held sale (any more): of
    // two tills recalling one at once, one gets it; false too while it waits on a sale.
    bool recallHeldSale(int number, const QString& operatorName);
    // 挂单待定: which held sales wait on a sale still being printed. Without it a start-up
    // holds no lines of a sale being printed.
    bool waitingHeldSalesOn() const { return m_heldWaiting != TablesState::Off; }

    // Returns 退货单 and 退货明细 (returns.cpp), numbered from 1 without gaps, seen by every till.
    // They stand only beside the journal.
    bool returnsOn() const { return m_returns != TablesState::Off; }
    // What a return gave back to each tender is kept one by one in 退货付款 (payments.cpp).
    bool returnTendersOn() const { return m_returnTenders != TablesState::Off; }
    // A sale of the journal with its lines and what its returns have taken of it; none when
    // there is no such sale.
    std::optional<SaleReturns> saleReturns(int saleNumber);
    // Writes the return as being printed under the next return number, with its lines, in one
    // transaction, and returns the number: only while its sale is settled and what its returns
    // have taken is still what seen says (a return on another till meanwhile changes that);
    // otherwise none, and nothing is written. The record's number, state and remark are not
    // read; its job reference is what is known of the job before it is sent.
    std::optional<int> beginReturn(const ReturnRecord& record, const ReturnsSoFar& seen);
    // One transaction: the return settled with its job reference and remark, and its refund
    // taken off the takings of its own day.
    void settleReturn(int number, const QString& jobReference, const QString& remark);
    void dropReturn(int number, const QString& remark);
    // The operator's returns still being printed: another till's may be printing right now.
    QList<ReturnRecord> returnsBeingPrinted(const QString& operatorName);
    std::optional<ReturnRecord> returnRecord(int number);
    std::optional<int> lastSettledReturnNumber();
    // For a restore's carry-over: the highest return number of any state, the numbers of those
    // being printed, and the numbers after one.
    std::optional<int> lastReturnNumber();
    QList<int> returnNumbersBeingPrinted();
    QList<int> returnNumbersAfter(int number);
    // The returns of the days from one key to another, both included, in number order.
    QList<ReturnRecord> returnsOfDays(const QString& fromDayKey, const QString& toDayKey);

    // Shifts 班次 and the drawer's cash movements 存取款 (shifts.cpp), beside the journal, whose
    // sales and returns a shift counts.
    bool shiftsOn() const { return m_shifts != TablesState::Off; }
    // The operator's shift that is open or whose handover is being printed; none when neither.
    std::optional<Shift> currentShift(const QString& operatorName);
    std::optional<Shift> shift(int number);
    // One transaction: a new open shift of the operator with its float, numbered from 1 without
    // gaps, returning its number; none when the operator has a shift open or being handed over
    // already (another run of the same operator), and then nothing is written.
    std::optional<int> openShift(const QString& operatorName, const QDateTime& start, double openingFloat);
    // The shift's settled sales, returns and cash movements: while it is open, those so far.
    ShiftRecords shiftRecords(const Shift& shift);
    // One transaction: the open shift given its end, day, figures and job reference as handover
    // says, and the highest sale and return numbers now as its last, marked as being printed;
    // false when it is not open (any more), and then nothing is written.
    bool beginHandover(const Shift& handover);
    // One transaction: the handover being printed settled and chained.
    void settleHandover(int number, const QString& jobReference, const QString& remark);
    // One transaction: the handover being printed undone, the shift open again with the remark.
    void dropHandover(int number, const QString& remark);
    QList<Shift> shiftsBeingPrinted(const QString& operatorName);
    std::optional<int> lastHandedOverShiftNumber();
    // The shifts opened or handed over on the days from one to the other, in number order.
    QList<Shift> shiftsOfDays(const QDate& from, const QDate& to);
    // Writes the movement as being printed under the next number, in one transaction, and
    // returns the number; only while its shift is open, otherwise none and nothing is written.
    // Its number, state and remark are not read.
    std::optional<int> beginCashMovement(const CashMovement& movement);
    // One transaction each: the movement settled, or dropped, and chained.
    void settleCashMovement(int number, const QString& jobReference, const QString& remark);
    void dropCashMovement(int number, const QString& remark);
    QList<CashMovement> cashMovementsBeingPrinted(const QString& operatorName);
    std::optional<CashMovement> cashMovement(int number);
    QList<CashMovement> cashMovementsOfDays(const QString& fromDayKey, const QString& toDayKey);
    QList<CashMovement> cashMovementsOfShift(int shiftNumber);
    // What a restore carries: the shifts and movements numbered above a number, the shifts not
    // handed over and the movements being printed.
    std::optional<int> lastShiftNumber();
    QList<Shift> shiftsAfter(int number);
    QList<Shift> shiftsNotHandedOver();
    std::optional<int> lastCashMovementNumber();
    QList<CashMovement> cashMovementsAfter(int number);
    QList<CashMovement> cashMovementsStillPrinted();

private:
    // Runs one operation on the connection: reopened first when it was lost, run again once when
    // rerun allows it, bounded by the watch on the server's answers. A nested call runs inside
    // its caller's operation.
    enum class Rerun { Reads, WritesNotBegun, Never };
    void operation(const QString& name, Rerun rerun, const std::function<void()>& work);
    void attempt(const QString& name, Rerun rerun, const std::function<void()>& work);
    void prepareStatements();
    void dropStatements();
    QSqlDatabase db() const;

    void beginNumberedSale(const SaleRecord& sale, int& number);
    // Drops the operator's sales still being printed, without a print job, that were written at
    // the time and with the goods total of this sale.
    void dropUnprintedSales(const SaleRecord& sale, const QString& remark);
    // Inside the transaction that decides a sale: the held sales that wait on it deleted when
    // it is settled, made ordinary ones when it is dropped. True when one waited on it.
    bool heldSalesFollow(int saleNumber, SaleState decided);
    void openAddedTables(Access access);
    void openNameIndex(Access access);
    void keepCopyBeforeSchemaChange();
    QString gramsMatch(const QString& pattern);
    ReturnsSoFar returnsSoFar(const SaleRecord& sale);
    std::optional<int> beginCheckedReturn(const ReturnRecord& record, const ReturnsSoFar& seen);
    void settleBegunReturn(int number, const QString& jobReference, const QString& remark);
    QList<ReturnRecord> returnsWhere(const QString& condition, const QVariantList& values);
    QList<ReturnRecord> readReturnsWhere(const QString& condition, const QVariantList& values);
    QList<int> returnNumbersWhere(const QString& condition, const QVariantList& values);
    void carryOverReturnsInTransaction(const QList<ReturnRecord>& returns);
    void carryOverShiftsInTransaction(const QList<Shift>& shifts, const QList<CashMovement>& movements);
    void addTakingsInTransaction(const QString& dayKey, double amount);
    bool addToFirstTakings(const QString& dayKey, double amount);
    QList<SaleRecord> salesWhere(const QString& condition, const QVariantList& values);
    void chainRecord(const ChainEntry& entry);
    ChainEntry saleChainEntry(int number);
    SaleRecord finishedSale(int number);
    ChainEntry returnChainEntry(int number);
    ChainEntry shiftChainEntry(int number);
    ChainEntry movementChainEntry(int number);
    QList<Shift> shiftsWhere(const QString& condition, const QVariantList& values);
    QList<CashMovement> movementsWhere(const QString& condition, const QVariantList& values);
    void finishCashMovement(int number, SaleState state, const QString& jobReference, const QString& remark);
    bool holdsTableOf(const QString& chainKind) const;
    QList<std::pair<QString, qint64>> finishedBeforeChain(const ChainEntry& first);

    struct Statements;
    struct ImportStatements;
    std::vector<double> numbersAmongAll(const std::vector<double>& sortedNumbers);
    std::vector<double> numbersLookedUp(const std::vector<double>& sortedNumbers);
    std::vector<double> allGoodsNumbers();
    void forEachArticleOnServer(const std::function<void(const Article&)>& visit);

    std::unique_ptr<sql::ShopConnection> m_link;
    OperationWaits* m_waits = nullptr;
    BeforeSchemaChange m_beforeSchemaChange;
    QString m_path;
    std::unique_ptr<Statements> m_statements;
    std::unique_ptr<struct JournalStatements> m_journalStatements;
    std::unique_ptr<struct ChainStatements> m_chainStatements;
    JournalState m_journal = JournalState::Off;
    TablesState m_heldSales = TablesState::Off;
    TablesState m_weighed = TablesState::Off;
    TablesState m_payments = TablesState::Off;
    TablesState m_chain = TablesState::Off;
    TablesState m_heldWaiting = TablesState::Off;
    TablesState m_returns = TablesState::Off;
    TablesState m_returnTenders = TablesState::Off;
    TablesState m_shifts = TablesState::Off;
    bool m_nameIndex = false;
    // The copy before a change of the shape has been kept in this opening.
    bool m_copyKept = false;
    // A sale whose numbering lost its connection before the answer came: it may have been
    // written, though no receipt can have been printed for it without its number.
    std::optional<SaleRecord> m_unansweredSale;
    std::unique_ptr<ImportStatements> m_import;
};
