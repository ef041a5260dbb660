/*
 * Decides from the text of an address alone whether it may be used; no host name is looked up.
 * refusalOf gives a message for the user, or an empty string when the address is accepted, and
 * relies on isLoopback for plain http.
 */
#include "syncaddress.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cstring>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SyncAddress", text);
}

} // namespace

bool SyncAddress::isLoopback(const QString &host)
{
    const QByteArray name = host.toLower().toLatin1();
    if (name == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.constData(), &v6) != 1)
        return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.s6_addr, loopback, 16) == 0)
        return true;
    return std::memcmp(v6.s6_addr, mappedPrefix, 12) == 0 && v6.s6_addr[12] == 127;
}

QString SyncAddress::refusalOf(const QUrl &url)
{
    // An address typed without a scheme, such as example.com/dav, has no host and ends here.
    if (!url.isValid() || url.host().isEmpty())
        return tr("%1 is not a server address").arg(url.toDisplayString(QUrl::RemoveUserInfo));
    // It would be kept in the settings in clear, and shown wherever the address is.
    if (!url.userInfo().isEmpty())
        return tr("%1: give no user name or password in the address; give the user name on its own "
                  "(--user) and the password when asked")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http")) {
        if (isLoopback(url.host()))
            return {};
        return tr("%1 would send the password unencrypted: use https://").arg(url.toDisplayString());
    }
    return tr("%1 is not an http:// or https:// address").arg(url.toDisplayString());
}
