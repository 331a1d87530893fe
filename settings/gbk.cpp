#include "settings/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The length of the bytes without a lone lead byte at their end.
qsizetype completeLength(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype step = isGbkLeadByte(bytes[i]) ? 2 : 1;
        if (i + step > bytes.size())
            return i;
        i += step;
    }
    return bytes.size();
}

} // namespace

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString fromGbk(QByteArrayView bytes) {
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes.first(completeLength(bytes)));
}
