/*
 * Turns the XML of a multistatus answer into a list of responses, in one forward pass over a
 * single stream reader. parse walks the top level and hands each propstat to readPropstat, which
 * hands each property to readProperty. They share the reader's position, so each must consume its
 * element up to the end tag before it returns. An XML error met on the way fails the whole parse.
 */
#include "davmultistatus.h"

#include <QXmlStreamReader>

namespace {

bool isDav(const QXmlStreamReader &xml, QLatin1StringView local)
{
    return xml.namespaceUri() == Dav::Ns && xml.name() == local;
}

// "HTTP/1.1 404 Not Found" gives 404; anything else 0.
int statusCode(const QString &line)
{
    // Trimming and folding white space keeps the code at index 1 even when the status text is
    // indented or wrapped.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Entered on the property's start tag, left on its end tag. Hrefs and comp names are taken at any
// depth, child names only directly below the property.
DavMultiStatus::Property readProperty(QXmlStreamReader &xml)
{
    DavMultiStatus::Property property;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                property.children.append(Dav::name(xml.namespaceUri().toString(), xml.name().toString()));
            if (isDav(xml, QLatin1StringView("href"))) {
                property.hrefs.append(xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
                // readElementText has already consumed the end tag, so depth must drop here;
                // otherwise the property's own end tag would not stop the loop.
                --depth;
            } else if (xml.name() == QLatin1StringView("comp") && xml.namespaceUri() == Dav::CalDavNs) {
                property.compNames.append(xml.attributes().value(QStringLiteral("name")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth == 0) {
            property.text += xml.text();
        }
    }
    property.text = property.text.trimmed();
    return property;
}

// The properties of one propstat, kept only when its status is 200.
void readPropstat(QXmlStreamReader &xml, DavMultiStatus::Response &response)
{
    // Held back because the status may come after the properties it applies to.
    QHash<QString, DavMultiStatus::Property> found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1StringView("prop"))) {
            while (xml.readNextStartElement()) {
                const QString key = Dav::name(xml.namespaceUri().toString(), xml.name().toString());
                found.insert(key, readProperty(xml));
            }
        } else if (isDav(xml, QLatin1StringView("status"))) {
            status = statusCode(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    // Integer division accepts any 2xx: 204 gives 2, 404 gives 4. Without a status line it stays 0
    // and the properties are dropped.
    if (status / 100 == 2)
        response.properties.insert(found);
}

} // namespace

DavMultiStatus DavMultiStatus::parse(const QByteArray &bytes)
{
    DavMultiStatus result;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || !isDav(xml, QLatin1StringView("multistatus"))) {
        result.m_error = xml.hasError() ? xml.errorString() : QStringLiteral("not a multistatus answer");
        return result;
    }
    while (xml.readNextStartElement()) {
        if (isDav(xml, QLatin1StringView("response"))) {
            Response response;
            while (xml.readNextStartElement()) {
                if (isDav(xml, QLatin1StringView("href")))
                    response.href = xml.readElementText().trimmed();
                else if (isDav(xml, QLatin1StringView("status")))
                    response.status = statusCode(xml.readElementText());
                else if (isDav(xml, QLatin1StringView("propstat")))
                    readPropstat(xml, response);
                else
                    xml.skipCurrentElement();
            }
            if (!response.href.isEmpty())
                result.m_responses.append(response);
        } else if (isDav(xml, QLatin1StringView("sync-token"))) {
            result.m_syncToken = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loops above also stop on an error, so this check tells a truncated answer from a whole
    // one. A partial list must not pass for a complete one.
    if (xml.hasError()) {
        result.m_error = xml.errorString();
        result.m_responses.clear();
        return result;
    }
    result.m_ok = true;
    return result;
}
