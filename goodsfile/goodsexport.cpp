#include "goodsfile/goodsexport.h"

#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"
#include "store/store.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace {

constexpr qsizetype flushBytes = 256 * 1024;

QString csvField(const QString& text) {
    const bool plain = !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r') &&
                       !text.contains(u';') && !text.contains(u'\t') && text.trimmed().size() == text.size();
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

class CsvOut {
public:
    CsvOut(const QString& path, TextEncoding encoding) : m_file(path), m_encoder(converterName(encoding)) {
        if (!m_file.open(QIODevice::WriteOnly))
            throw Failure(QStringLiteral("无法写入文件: ") + path + QStringLiteral("\n") + m_file.errorString());
        if (encoding == TextEncoding::Utf8)
            m_bytes = QByteArray("\xEF\xBB\xBF");
    }

    void line(const QString& text) {
        m_bytes += m_encoder(text);
        m_bytes += "\r\n";
        if (m_bytes.size() >= flushBytes)
            flush();
    }

    void commit() {
        flush();
        if (m_encoder.hasError())
            throw Failure(QStringLiteral("有商品名无法用所选的编码写出: ") + m_file.fileName());
        if (!m_file.commit())
            throw Failure(QStringLiteral("无法写入文件: ") + m_file.fileName() + QStringLiteral("\n") +
                          m_file.errorString());
    }

private:
    void flush() {
        if (m_file.write(m_bytes) != m_bytes.size())
            throw Failure(QStringLiteral("无法写入文件: ") + m_file.fileName() + QStringLiteral("\n") +
                          m_file.errorString());
        m_bytes.clear();
    }

    QSaveFile m_file;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
};

} // namespace

ExportReport exportGoods(Store& store, const QString& path, TextEncoding encoding, const ExportProgress& progress) {
    if (encoding != TextEncoding::Utf8 && encoding != TextEncoding::Gb18030)
        throw Failure(QStringLiteral("导出只能用 UTF-8 或 GB18030 编码。"));
    CsvOut out(path, encoding);
    out.line(QStringLiteral("商品编号,商品名,单价"));
    ExportReport report;
    const qint64 total = progress ? store.articleCount() : 0;
    store.forEachArticle([&](const Article& article) {
        const QString number = goodsNumberText(article.number);
        // goodsNumberText writes at most 15 digits: only a sign or an exponent stops the import.
        if (number.startsWith(u'-') || number.contains(u'E'))
            ++report.notReimportable;
        out.line(number + u',' + csvField(article.name) + u',' + moneyText(article.price));
        if (++report.articles % 4096 == 0 && progress)
            progress(report.articles, total);
    });
    if (progress)
        progress(report.articles, total);
    out.commit();
    return report;
}
