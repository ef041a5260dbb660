#include "syncrunthread.h"

#include "caldavclient.h"
#include "icaleventmapping.h"
#include "syncrun.h"

#include <QThread>

namespace {

// Lives on the run's thread and owns what the run uses there; deleted there when the thread
// ends, the run before the client and the mapping it points to.
class RunHolder : public QObject
{
public:
    ~RunHolder() override
    {
        delete run;
        delete client;
    }

    IcalEventMapping mapping;
    CalDavClient *client = nullptr;
    SyncRun *run = nullptr;
};

} // namespace

SyncRunThread::SyncRunThread(const QString &dataDirectory, const QUrl &calendar, QObject *parent)
    : QObject(parent), m_dataDirectory(dataDirectory), m_calendar(calendar)
{
}

SyncRunThread::~SyncRunThread()
{
    if (!m_thread)
        return;
    // The run goes step by step through its thread's event loop, so it stops between two
    // steps, each of which kept its state.
    m_thread->quit();
    m_thread->wait();
}

void SyncRunThread::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void SyncRunThread::start()
{
    if (m_thread)
        return;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("sync"));
    auto *holder = new RunHolder;
    holder->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, holder, &QObject::deleteLater);
    // Everything below runs on the new thread: objects made there belong to it.
    QMetaObject::invokeMethod(holder, [this, holder, dataDirectory = m_dataDirectory, calendar = m_calendar,
                                       user = m_user, password = m_password, accept = m_acceptDeletions,
                                       setup = m_clientSetup] {
        holder->client = new CalDavClient;
        holder->client->setCredentials(user, password);
        if (setup)
            setup(*holder->client);
        holder->run = new SyncRun(dataDirectory, calendar, holder->client, &holder->mapping);
        holder->run->setAcceptDeletions(accept);
        // Queued to this object's thread; dropped once it is gone.
        connect(holder->run, &SyncRun::progressed, this, &SyncRunThread::progressed);
        connect(holder->run, &SyncRun::finished, this, &SyncRunThread::runFinished);
        holder->run->start();
    });
    m_thread->start();
}

void SyncRunThread::runFinished(const SyncResult &result)
{
    m_thread->quit();
    emit finished(result);
}
