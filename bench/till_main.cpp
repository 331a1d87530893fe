// corvane-bench-till FOLDER [SCANS ARTICLES]: the program's start as corvane's main does it,
// with FOLDER as the program folder; ends once the terminal window has been painted.
// With SCANS, it then scans that many different articles of a generated shop of ARTICLES
// articles into Text1 (digits and Enter, as a scanner types them) and writes its peak
// resident set before it ends.
#include "childprocess.h"
#include "firstpaint.h"
#include "shopdata.h"

#include "app/program.h"
#include "app/realplatform.h"
#include "platform/translations.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

void scan(QLineEdit* box, const QString& digits) {
    QTest::keyClicks(box, digits);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 && args.size() != 3) {
        std::fprintf(stderr, "usage: corvane-bench-till FOLDER [SCANS ARTICLES]\n");
        return 2;
    }
    installChineseTranslations(app, args.at(0));
    RealPlatform seams(args.at(0));
    Program program(seams.platform, args.at(0));
    if (!program.start())
        return 1;
    if (!waitUntilPainted(&program.main()))
        return 1;
    if (args.size() == 3) {
        const int scans = args.at(1).toInt();
        const qint64 articles = args.at(2).toLongLong();
        auto* goodsNumberBox = program.main().findChild<QLineEdit*>(QStringLiteral("Text1"));
        for (int line = 0; line < scans; ++line)
            scan(goodsNumberBox, shopdata::goodsNumberDigits(shopdata::pendingArticle(articles, scans, line)));
        writePeakRss();
    }
    return seams.exit.requestedStatus();
}
