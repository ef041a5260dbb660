#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Tells when item files that matter now (today's, the selected day's) were changed by anything
// else: a subcommand, another program, a synchronised folder. A rewrite is several events (the
// temporary file made, written, renamed over the old one), so they are taken together once the
// folder has been quiet a moment; then the files are compared with what was last seen, and only
// a real difference is told. The program's own changes are taken in by acknowledge(), so that
// their events tell nothing.
class DataFolderWatcher : public QObject
{
    Q_OBJECT

public:
    // Events closer than this make one check.
    static constexpr int SettleMs = 250;

    // interest gives the bare names of the files that matter, asked at every check.
    DataFolderWatcher(const QString &dataDirectory, std::function<QStringList()> interest,
                      QObject *parent = nullptr);

    // The files as they stand count as seen: the program has just changed them and read them.
    void acknowledge();
    // The files that matter may be others now: watches them from here on, keeping what was seen
    // of those that still matter, so that a change not yet told is still told.
    void retarget();

signals:
    // A file that matters differs from what was last seen.
    void changed();

private:
    struct Signature
    {
        bool exists = false;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // ns
        qint64 changed = 0;  // ns: a rename or a change of mode shows here

        friend bool operator==(const Signature &, const Signature &) = default;
    };

    void schedule();
    void check();
    // Watches the folder (files made, removed, renamed over) and the files that exist (changes
    // written in place, as an editor may). Afresh after the events were taken in: a file
    // replaced by a rename needs its watch anew. Otherwise only what is missing is added, so
    // that events still on their way are not dropped.
    void watch(const QStringList &names, bool afresh);
    Signature signatureOf(const QString &name) const;

    QString m_dataDirectory;
    std::function<QStringList()> m_interest;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QHash<QString, Signature> m_seen;
};
