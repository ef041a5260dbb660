#pragma once

#include <QString>
#include <QUrl>

// What a calendar server's address may be, decided without the network library, so that the
// program can tell a wrong address before it loads the sync module.
namespace SyncAddress {

// Why this address may not be used, or nothing when it may: https:// anywhere, plain http://
// to this machine only (localhost, 127.0.0.0/8, ::1), since it carries the password; never with
// a user name or password written in it.
QString refusalOf(const QUrl &url);

// localhost or a loopback address, IPv4 or IPv6 (also IPv4 in IPv6).
bool isLoopback(const QString &host);

} // namespace SyncAddress
