#include "support/testshop.h"

#include <QProcess>
#include <QTest>

class DurabilityTest : public QObject {
    Q_OBJECT
private slots:
    void killedAtAnyMomentLosesNoSettledTakings();
};

// Each round starts a till that settles sales of 1.00 in a loop and kills it (SIGKILL) after
// a varying number of settlements, while it is somewhere inside the next sale. Every
// settlement it reported must be in the day's takings, and the file must stay sound.
void DurabilityTest::killedAtAnyMomentLosesNoSettledTakings() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    const QString till = QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop");
    int reported = 0;
    for (int round = 1; round <= 12; ++round) {
        QProcess child;
        child.start(till, {shop.folder()});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        const int wanted = 1 + round % 4;
        QByteArray output;
        const bool enough = QTest::qWaitFor(
            [&] {
                output += child.readAllStandardOutput();
                return output.count("settled\n") >= wanted || child.state() == QProcess::NotRunning;
            },
            30000);
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        QVERIFY2(enough && output.count("settled\n") >= wanted,
                 qPrintable(QString::fromLocal8Bit(output + child.readAllStandardError())));
        reported += int(output.count("settled\n"));

        QCOMPARE(shop.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 1);
        const double takings = shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = '20260105'")).toDouble();
        // At most one settlement per kill can be on disk without having been reported.
        QVERIFY2(takings >= reported && takings <= reported + round,
                 qPrintable(QStringLiteral("round %1: takings %2, reported %3").arg(round).arg(takings).arg(reported)));
    }
}

QTEST_GUILESS_MAIN(DurabilityTest)
#include "tst_durability.moc"
