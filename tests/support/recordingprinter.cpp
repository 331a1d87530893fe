/*
 * Keeps each delivered document in memory instead of printing it, and answers what became of a
 * job. deliver() hands out references made of a fixed prefix and a running number, and jobFate()
 * knows them by that prefix. A job without such a reference is looked up by name, in the documents
 * and then in the spool file, which can outlast this object.
 */
#include "support/recordingprinter.h"

#include "core/failure.h"

#include <QFile>

namespace {

const auto recordedPrefix = QStringLiteral("recorded/");

} // namespace

QStringList RecordingPrinter::textLines(const PrintedDocument& document) {
    QStringList lines;
    for (const PrintedLine& line : document.lines) {
        QString text;
        int cells = 0;
        for (const PrintedPiece& piece : line) {
            // Columns count from 1. A piece at column 5 after 2 filled cells gets two spaces; one
            // whose column is already passed follows directly.
            if (piece.column - 1 > cells) {
                text += QString(piece.column - 1 - cells, u' ');
                cells = piece.column - 1;
            }
            text += piece.text;
            cells += textCells(piece.text);
        }
        lines.append(text);
    }
    return lines;
}

QStringList RecordingPrinter::lastDocumentLines() const {
    return documents.isEmpty() ? QStringList() : textLines(documents.last());
}

JobFate RecordingPrinter::jobFate(const QString& reference, const QString& jobName) {
    // The order matters: a no-record reference wins even over a scripted fateAnswer, which in turn
    // wins over the lookups below.
    if (isNoRecordReference(reference))
        return JobFate::NoRecord;
    if (fateAnswer)
        return *fateAnswer;
    if (reference.startsWith(recordedPrefix))
        return JobFate::Reached;
    if (jobName.isEmpty())
        return JobFate::Lost;
    for (const PrintedDocument& document : documents) {
        if (document.jobName == jobName)
            return JobFate::Reached;
    }
    return spooled(jobName) ? JobFate::Reached : JobFate::Lost;
}

QString RecordingPrinter::referenceBeforeSending() {
    return noRecordPrinter.isEmpty() ? QString() : noRecordReference(noRecordPrinter);
}

QString RecordingPrinter::deliver(const PrintedDocument& document) {
    if (failing)
        throw Failure(QStringLiteral("打印失败: 打印机出错"));
    if (!spoolPath.isEmpty()) {
        QFile spool(spoolPath);
        // One job name per line, flushed before the document is recorded, so a failed write leaves
        // `documents` unchanged.
        if (!spool.open(QIODevice::Append) || spool.write(document.jobName.toUtf8() + '\n') < 0 || !spool.flush())
            throw Failure(QStringLiteral("打印失败: 无法写入 ") + spoolPath);
    }
    documents.append(document);
    // The callback already finds the document recorded, while the caller does not have its
    // reference yet.
    if (delivered)
        delivered();
    return recordedPrefix + QString::number(++m_delivered);
}

bool RecordingPrinter::spooled(const QString& jobName) const {
    QFile spool(spoolPath);
    if (spoolPath.isEmpty() || !spool.open(QIODevice::ReadOnly))
        return false;
    // Whole lines are compared, so job 12 is not found in a line reading 112.
    return QString::fromUtf8(spool.readAll()).split(u'\n').contains(jobName);
}
