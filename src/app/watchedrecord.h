#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The last moment the program watched for reminders, kept in the data folder (Watched.pdt, one
// local date-time in ISO 8601) so that a later start can tell what fell due while it did not.
// Up to that moment every item has been announced or passed over.
class WatchedRecord
{
public:
    static inline const QString FileName = QStringLiteral("Watched.pdt");

    explicit WatchedRecord(const QString &dataDirectory);

    QString filePath() const { return m_path; }

    // The recorded moment; empty when there is none. A file that is there but does not read as
    // a date-time also gives none, with the reason in problem.
    std::optional<QDateTime> read(QString *problem = nullptr) const;

    // Keeps the moment, whole or not at all: a temporary file of its own is flushed and renamed
    // over the record. Within one run the record never goes back (a clock set back must not
    // turn items already announced into missed ones). False, with a warning the first time,
    // when the folder refuses.
    bool write(const QDateTime &moment);

    // The last moment written in this run; invalid before the first write.
    QDateTime lastWritten() const { return m_lastWritten; }

private:
    QString m_path;
    QDateTime m_lastWritten;
    bool m_warned = false;
};
