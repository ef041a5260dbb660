/*
 * Finds and loads the sync library on the first request for its service, then answers later
 * requests from one record kept for the whole process. That record holds the path, the outcome and
 * the error text, so a path must be set before the first request to have an effect on loading.
 */
#include "syncmodule.h"

#include "appinfo.h"
#include "syncservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SyncModule", text);
}

struct Loaded
{
    QString filePath;
    bool tried = false;
    SyncService *service = nullptr;
    QString error;
};

Loaded &loaded()
{
    static Loaded module;
    return module;
}

} // namespace

QString SyncModule::filePath()
{
    const Loaded &module = loaded();
    return module.filePath.isEmpty()
               ? AppInfo::moduleDirectory(QCoreApplication::applicationDirPath()) + u'/' + FileName
               : module.filePath;
}

void SyncModule::setFilePath(const QString &path)
{
    loaded().filePath = path;
}

SyncService *SyncModule::service(QString *error)
{
    Loaded &module = loaded();
    if (!module.tried) {
        // Set before the attempt, so a failure is final too: later calls return null with the same
        // error text.
        module.tried = true;
        const QString path = filePath();
        if (!QFileInfo(path).isFile()) {
            module.error = tr("Sync is not available: its module %1 is missing").arg(path);
        } else {
            // Never unloaded: the objects it made may outlive any owner here.
            QPluginLoader loader(path);
            QObject *instance = loader.instance();
            module.service = qobject_cast<SyncService *>(instance);
            // The cast also gives null for a null instance, so a failed load is told apart first
            // from a library of another type.
            if (!instance)
                module.error = tr("Sync is not available: its module could not be loaded: %1").arg(loader.errorString());
            else if (!module.service)
                module.error = tr("Sync is not available: %1 is not this program's sync module").arg(path);
        }
    }
    if (error)
        *error = module.error;
    return module.service;
}
