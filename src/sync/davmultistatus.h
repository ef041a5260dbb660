#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A WebDAV multistatus answer (RFC 4918), as PROPFIND and REPORT give it: per resource its
// href and the properties found (propstat 200). Property names are "namespace name", e.g.
// "DAV: getetag" or "urn:ietf:params:xml:ns:caldav calendar-data".
class DavMultiStatus
{
public:
    struct Property
    {
        QString text;          // the text content (an ETag, a display name, calendar data)
        QStringList hrefs;     // the href children (principal, home set)
        QStringList children;  // names of the child elements (resource types)
        QStringList compNames; // the name attribute of comp children (component set)
    };
    struct Response
    {
        QString href;
        int status = 0; // the response's own status line, when it has one (404 for a removed member)
        QHash<QString, Property> properties;

        bool has(const QString &name) const { return properties.contains(name); }
        Property property(const QString &name) const { return properties.value(name); }
    };

    // Parses; ok() is false for anything that is not a well-formed multistatus.
    static DavMultiStatus parse(const QByteArray &xml);

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    const QList<Response> &responses() const { return m_responses; }
    QString syncToken() const { return m_syncToken; }

private:
    bool m_ok = false;
    QString m_error;
    QList<Response> m_responses;
    QString m_syncToken;
};

namespace Dav {
inline const QString Ns = QStringLiteral("DAV:");
inline const QString CalDavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline QString name(const QString &ns, const QString &local) { return ns + QLatin1Char(' ') + local; }
} // namespace Dav
