/*
 * Takes a PostgreSQL connection URI apart into the values a libpq connection needs, and refuses
 * what it cannot carry over. The text for messages is made before the first check, because each
 * refusal shows it. Host, user, database and options are stored percent-decoded, so a value has to
 * go through quotedConnectionValue before it stands in a connection string.
 */
#include "store/serveraddress.h"

#include "core/failure.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

[[noreturn]] void refuse(const QString& shown, const QString& reason) {
    throw Failure(QStringLiteral("无法打开数据库服务器: ") + shown + QStringLiteral("\n") + reason);
}

// Compared decoded: "pass%77ord" is libpq's password too.
bool isPasswordKey(const QString& key) {
    return key.trimmed() == QStringLiteral("password");
}

// The URI with its password, if any, left out, so that no message ever shows one. A URI
// that cannot be read keeps only what follows its user part.
QString withoutPassword(const QString& text, const QUrl& url) {
    if (url.isValid()) {
        QUrl shown = url;
        QUrlQuery kept;
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            if (!isPasswordKey(key))
                kept.addQueryItem(key, value);
        shown.setQuery(kept);
        // RemovePassword covers the user part only; the loop above has dropped a password given as
        // an option.
        return shown.toString(QUrl::RemovePassword);
    }
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return text;
    return text.left(text.indexOf(QStringLiteral("://")) + 3) + QStringLiteral("…") + text.mid(at);
}

} // namespace

bool isServerUri(const QString& text) {
    return text.startsWith(QStringLiteral("postgresql://")) || text.startsWith(QStringLiteral("postgres://"));
}

ServerAddress parseServerUri(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString shown = withoutPassword(text, url);
    if (!url.isValid())
        refuse(shown, QStringLiteral("数据库路径不是有效的 PostgreSQL 地址: ") + url.errorString());
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    const bool passwordOption =
        std::any_of(items.begin(), items.end(), [](const auto& item) { return isPasswordKey(item.first); });
    if (!url.password().isEmpty() || passwordOption)
        refuse(shown, QStringLiteral("数据库路径中不能写密码 (Config.ini 是明文文件): 请把密码写进 ~/.pgpass "
                                     "或服务文件, 或使用本机的 peer 认证"));
    ServerAddress address;
    address.uri = shown;
    address.host = url.host(QUrl::FullyDecoded);
    // -1 stands for a URI that names no port.
    address.port = url.port(-1);
    address.user = url.userName(QUrl::FullyDecoded);
    // The path "/shop" gives the database "shop"; a URI without a path leaves the name empty.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.contains(u'/'))
        refuse(shown, QStringLiteral("数据库名中不能有 \"/\": ") + path);
    address.database = path;
    for (const auto& [key, value] : items) {
        // Qt joins the options with ";", so that one inside a value would split it.
        if (key.isEmpty() || value.contains(u';') || key.contains(u';') || key.contains(u'=') || key.contains(u' '))
            refuse(shown, QStringLiteral("无法读取的连接选项: ") + key);
        address.options.append({key, value});
    }
    return address;
}

// Backslashes are doubled first; in the other order the backslash put before a quote would itself
// be doubled. The value it's becomes 'it\'s'.
QString quotedConnectionValue(const QString& value) {
    return u'\'' + QString(value).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
}
