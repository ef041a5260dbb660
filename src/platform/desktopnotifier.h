#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

// One notification as the desktop's notification server takes it, in the order of its
// Notify call.
struct NotificationFields
{
    QString appName;
    quint32 replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 expireTimeout = 0;
    // Sent as the "image-data" hint, so that the icon shows where no icon theme holds it.
    QImage image;

    QVariantList arguments() const;
};

// Announces reminders through the desktop's notification server (org.freedesktop.Notifications
// on the session bus), where a window cannot promise to stay on top. Where no server is on the
// bus, nothing is shown and nothing fails. No call waits for the server, so that a hung server
// never holds up the windows. Each notification offers Snooze and OK, which the server reports
// as actionInvoked.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // The keys of the notification's actions.
    static inline const QString SnoozeAction = QStringLiteral("snooze");
    static inline const QString OkAction = QStringLiteral("ok");

    explicit DesktopNotifier(const QIcon &icon, QObject *parent = nullptr);
    DesktopNotifier(const QIcon &icon, const QDBusConnection &bus, QObject *parent = nullptr);
    // Waits briefly for the withdrawals still under way, so that none is lost when the program
    // ends next.
    ~DesktopNotifier() override;

    // A reminder's notification: critical, never expiring, the message as typed, with the
    // actions Snooze (for that many minutes) and OK. Where the server reads markup in the body,
    // the message is escaped so that none of it is read so.
    static NotificationFields reminderFields(const QString &message, const QString &desktopEntry,
                                             const QImage &image, bool bodyMarkup, int snoozeMinutes);

    // Shows one notification for the message; returns at once.
    void notify(const QString &message, int snoozeMinutes);
    // Takes back every notification shown so far, also those the server has not answered yet;
    // returns at once.
    void withdrawAll();

    // Notifications the server shows for this notifier and has not closed.
    int shownCount() const { return int(m_shown.size()); }

signals:
    // The server has answered a Notify call with the notification's id.
    void notificationShown(quint32 id);
    // The user chose an action (SnoozeAction, OkAction, or the server's "default" for a click
    // on the notification itself) on one of this notifier's notifications.
    void actionInvoked(quint32 id, const QString &action);

private slots:
    void onNotificationClosed(uint id, uint reason);
    void onActionInvoked(uint id, const QString &action);

private:
    void send(const QString &message, int snoozeMinutes, bool bodyMarkup, quint64 batch);
    void close(quint32 id, const QString &server);

    QDBusConnection m_bus;
    QImage m_image;
    // Id -> the unique bus name of the server that gave it: a server started anew counts its
    // ids afresh, and must never be asked to close another program's notification.
    QHash<quint32, QString> m_shown;
    QSet<QDBusPendingCallWatcher *> m_closing;
    // Counts calls of withdrawAll: an answer that arrives for an earlier batch is withdrawn
    // on arrival.
    quint64 m_batch = 0;
};
