/*
 * Ties the stored account to a schedule and to the runs of the sync. follow() builds the schedule
 * while an account is set; its due signal leads to runDue(), which hands the work to the starter,
 * and the starter's done callback leads through runEnded() back to the schedule and the status. A
 * generation number, raised by each follow(), separates runs of the present account from those of
 * an earlier one.
 */
#include "synccontroller.h"

#include "syncmodule.h"
#include "syncschedule.h"
#include "syncservice.h"

#include <QTimer>

#include <utility>

namespace {

void runSession(const QString &dataDirectory, const SyncAccount &account, bool acceptDeletions, QObject *owner,
                std::function<void(const SyncResult &)> done)
{
    QString error;
    SyncService *service = SyncModule::service(&error);
    if (!service) {
        // Told as the run's failure, from the event loop as a real run's end would be.
        SyncResult result;
        result.error = error;
        QTimer::singleShot(0, owner, [result, done] { done(result); });
        return;
    }
    service->startSession(dataDirectory, account, acceptDeletions, owner, std::move(done));
}

} // namespace

SyncController::SyncController(const QString &dataDirectory, const QString &settingsFile, QObject *parent)
    : SyncController(dataDirectory, settingsFile, runSession, parent)
{
}

SyncController::SyncController(const QString &dataDirectory, const QString &settingsFile, RunStarter starter,
                               QObject *parent)
    : QObject(parent)
    , m_dataDirectory(dataDirectory)
    , m_settingsFile(settingsFile)
    , m_starter(std::move(starter))
{
}

SyncController::~SyncController() = default;

void SyncController::start()
{
    follow(SyncAccount::load(m_settingsFile));
}

void SyncController::accountChanged()
{
    follow(SyncAccount::load(m_settingsFile));
}

void SyncController::follow(const SyncAccount &account)
{
    const bool wasOn = isOn();
    m_account = account;
    // A run under way goes on to its end (it loses nothing), but tells nothing.
    ++m_generation;
    // The run under way will not reach runEnded() any more, so its flag is cleared here.
    m_running = false;
    m_schedule.reset();
    m_unheld.clear();
    m_deletionsHeld = 0;
    m_acceptNext = false;
    if (isOn()) {
        m_schedule = std::make_unique<SyncSchedule>();
        connect(m_schedule.get(), &SyncSchedule::due, this, &SyncController::runDue);
        m_schedule->start();
    }
    setStatus(QString());
    // Changing from one account to another leaves sync on and emits nothing here.
    if (wasOn != isOn())
        emit availabilityChanged(isOn());
}

void SyncController::itemsChanged()
{
    if (m_schedule)
        m_schedule->itemsChanged();
}

void SyncController::syncNow()
{
    if (m_schedule)
        m_schedule->syncNow();
}

void SyncController::acceptDeletions()
{
    if (!m_schedule || m_deletionsHeld == 0)
        return;
    // Set before syncNow(), so that it holds even if the schedule calls for the run at once.
    m_acceptNext = true;
    m_schedule->syncNow();
}

std::optional<std::chrono::milliseconds> SyncController::nextIn() const
{
    return m_schedule ? m_schedule->nextIn() : std::nullopt;
}

void SyncController::runDue()
{
    m_running = true;
    m_deletionsHeld = 0;
    // The consent counts for one run: it is taken and cleared in one step.
    const bool acceptDeletions = std::exchange(m_acceptNext, false);
    setStatus(tr("Syncing..."));
    const int generation = m_generation;
    // A run started at generation 1 that ends after accountChanged() raised it to 2 is dropped.
    // Equal numbers also mean that m_schedule is still the one that started the run, which
    // runEnded() relies on.
    m_starter(m_dataDirectory, m_account, acceptDeletions, this, [this, generation](const SyncResult &result) {
        if (generation == m_generation)
            runEnded(result);
    });
}

void SyncController::runEnded(const SyncResult &result)
{
    m_running = false;
    // A failed run keeps the list of the last successful one.
    if (result.ok)
        m_unheld = result.unheld;
    m_deletionsHeld = result.ok ? 0 : result.deletionsHeld;
    m_schedule->runFinished(result);
    setStatus(m_schedule->status());
}

void SyncController::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(m_status);
}
