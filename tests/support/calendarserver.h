#pragma once

// The small calendar server of calendarserver.py, for the tests that need answers a real server
// gives only now and then: started on a loopback address at a port it picks itself, bent through
// its control requests, stopped by its PID.

#include "testsupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

class CalendarServer
{
public:
    ~CalendarServer() { stop(); }

    bool start(const QString &host = QStringLiteral("127.0.0.1"))
    {
        m_host = host;
        const QString script = TestSupport::testDataPath(QStringLiteral("../../support/calendarserver.py"));
        m_process.start(QStringLiteral("/usr/bin/python3"), {script, host});
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("port "))
            return false;
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QUrl url(const QString &path = QStringLiteral("/cal/")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(m_host).arg(m_port).arg(path));
    }
    quint16 port() const { return m_port; }

    // Replaces the named bends (see calendarserver.py), e.g. {{"emptyListing", true}}.
    bool bend(const QJsonObject &bends) { return control("POST", "/_bend", QJsonDocument(bends).toJson()).first == 204; }
    bool putEvent(const QString &name, const QByteArray &ics) { return control("PUT", "/_event/" + name, ics).first == 201; }
    QJsonObject events() { return QJsonDocument::fromJson(control("GET", "/_events").second).object(); }
    // {name: iCalendar text}, stored at once.
    bool putEvents(const QJsonObject &events)
    {
        return control("POST", "/_events", QJsonDocument(events).toJson(QJsonDocument::Compact)).first == 204;
    }
    bool clearEvents() { return control("DELETE", "/_events").first == 204; }
    // The calendar requests so far, each {"method", "path", "authorization"}.
    QJsonArray log() { return QJsonDocument::fromJson(control("GET", "/_log").second).array(); }

private:
    QPair<int, QByteArray> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        QNetworkReply *reply = m_network.sendCustomRequest(QNetworkRequest(url(path)), method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QPair<int, QByteArray> answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                            reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    QProcess m_process;
    QNetworkAccessManager m_network;
    QString m_host;
    quint16 m_port = 0;
};
