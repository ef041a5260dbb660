#include "alertsound.h"

#include "appinfo.h"

#include <QAtomicInt>
#include <QLibrary>
#include <QThread>

#include <canberra.h>

namespace {

using ContextCreate = int (*)(ca_context **);
using ContextDestroy = int (*)(ca_context *);
using ContextChangeProps = int (*)(ca_context *, ...);
using ContextPlay = int (*)(ca_context *, uint32_t, ...);

constexpr unsigned long StopWaitMs = 2000;

// A sound thread still waiting on its server when its owner went.
QThread *volatile abandonedSoundThread = nullptr;

// What the desktop says of event sounds where it keeps it in GSettings (GNOME and those that
// follow it): whether they are wanted, and the sound theme. Read anew for each sound, so that
// a change applies at once; without the library or the schema, sounds are on in the default
// theme.
struct DesktopSoundChoice
{
    bool on = true;
    QByteArray theme;
};

DesktopSoundChoice desktopSoundChoice()
{
    using SourceDefault = void *(*)();
    using SourceLookup = void *(*)(void *, const char *, int);
    using SchemaUnref = void (*)(void *);
    using SettingsNew = void *(*)(const char *);
    using GetBoolean = int (*)(void *, const char *);
    using GetString = char *(*)(void *, const char *);
    using Free = void (*)(void *);

    static const char Schema[] = "org.gnome.desktop.sound";
    DesktopSoundChoice choice;
    QLibrary gio(QStringLiteral("gio-2.0"), 0);
    if (!gio.load())
        return choice;
    const auto sourceDefault = reinterpret_cast<SourceDefault>(gio.resolve("g_settings_schema_source_get_default"));
    const auto sourceLookup = reinterpret_cast<SourceLookup>(gio.resolve("g_settings_schema_source_lookup"));
    const auto schemaUnref = reinterpret_cast<SchemaUnref>(gio.resolve("g_settings_schema_unref"));
    const auto settingsNew = reinterpret_cast<SettingsNew>(gio.resolve("g_settings_new"));
    const auto getBoolean = reinterpret_cast<GetBoolean>(gio.resolve("g_settings_get_boolean"));
    const auto getString = reinterpret_cast<GetString>(gio.resolve("g_settings_get_string"));
    const auto free = reinterpret_cast<Free>(gio.resolve("g_free"));
    const auto unref = reinterpret_cast<Free>(gio.resolve("g_object_unref"));
    if (!sourceDefault || !sourceLookup || !schemaUnref || !settingsNew || !getBoolean || !getString || !free
        || !unref)
        return choice;
    // g_settings_new aborts the process on a schema that is not installed: look first.
    void *source = sourceDefault();
    void *schema = source ? sourceLookup(source, Schema, 1) : nullptr;
    if (!schema)
        return choice;
    schemaUnref(schema);
    void *settings = settingsNew(Schema);
    choice.on = getBoolean(settings, "event-sounds") != 0;
    char *theme = getString(settings, "theme-name");
    choice.theme = theme;
    free(theme);
    unref(settings);
    return choice;
}

} // namespace

// Lives on the sound's thread; everything of the libraries is touched there only.
class SoundPlayer : public QObject
{
public:
    explicit SoundPlayer(AlertSound *owner) : m_owner(owner) {}

    ~SoundPlayer() override
    {
        if (m_context)
            m_destroy(m_context);
    }

    // Set from the user-interface thread, cleared here when the play has started.
    QAtomicInt pending;
    // Set when the owner goes away while this thread still waits on the sound server.
    QAtomicInt ownerGone;

    void play()
    {
        const int result = start();
        pending.storeRelease(0);
        if (!ownerGone.loadAcquire())
            emit m_owner->attempted(result);
    }

private:
    int start()
    {
        const DesktopSoundChoice desktop = desktopSoundChoice();
        if (!desktop.on)
            return CA_ERROR_DISABLED;
        if (!m_context && !open())
            return AlertSound::NoLibrary;
        const QByteArray description = QObject::tr("Reminder").toUtf8();
        // The theme property ends the list where the desktop names none.
        const char *themeKey = desktop.theme.isEmpty() ? nullptr : CA_PROP_CANBERRA_XDG_THEME_NAME;
        int result = m_play(m_context, 0, CA_PROP_EVENT_ID, "alarm-clock-elapsed", CA_PROP_EVENT_DESCRIPTION,
                            description.constData(), themeKey, desktop.theme.constData(), nullptr);
        // A theme without the alarm's sound: the bell every theme has.
        if (result == CA_ERROR_NOTFOUND)
            result = m_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                            description.constData(), themeKey, desktop.theme.constData(), nullptr);
        return result;
    }

    bool open()
    {
        if (!m_library.isLoaded()) {
            m_library.setFileNameAndVersion(QStringLiteral("canberra"), 0);
            if (!m_library.load())
                return false;
            m_create = reinterpret_cast<ContextCreate>(m_library.resolve("ca_context_create"));
            m_destroy = reinterpret_cast<ContextDestroy>(m_library.resolve("ca_context_destroy"));
            m_changeProps = reinterpret_cast<ContextChangeProps>(m_library.resolve("ca_context_change_props"));
            m_play = reinterpret_cast<ContextPlay>(m_library.resolve("ca_context_play"));
            if (!m_create || !m_destroy || !m_changeProps || !m_play) {
                m_library.unload();
                return false;
            }
        }
        if (m_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        const QByteArray name = AppInfo::AppTitle.toUtf8();
        const QByteArray id = AppInfo::DesktopId.toUtf8();
        m_changeProps(m_context, CA_PROP_APPLICATION_NAME, name.constData(), CA_PROP_APPLICATION_ID,
                      id.constData(), CA_PROP_APPLICATION_ICON_NAME, id.constData(), nullptr);
        return true;
    }

    AlertSound *m_owner;
    QLibrary m_library;
    ContextCreate m_create = nullptr;
    ContextDestroy m_destroy = nullptr;
    ContextChangeProps m_changeProps = nullptr;
    ContextPlay m_play = nullptr;
    ca_context *m_context = nullptr;
};

AlertSound::AlertSound(QObject *parent)
    : QObject(parent)
{
}

AlertSound::~AlertSound()
{
    if (!m_thread)
        return;
    m_player->ownerGone.storeRelease(1);
    // The library's context goes on the thread that made it, after any play still queued.
    QMetaObject::invokeMethod(m_player, [player = m_player] {
        delete player;
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    if (m_thread->wait(StopWaitMs)) {
        delete m_thread;
        return;
    }
    // The thread waits on the sound server: deleting it now would abort the program, and the
    // process ends soon anyway. It is still running, so it stays reachable.
    abandonedSoundThread = m_thread;
}

void AlertSound::play()
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("AlertSound"));
        m_player = new SoundPlayer(this);
        m_player->moveToThread(m_thread);
        m_thread->start();
    }
    if (!m_player->pending.testAndSetAcquire(0, 1))
        return;
    QMetaObject::invokeMethod(m_player, [player = m_player] { player->play(); }, Qt::QueuedConnection);
}
