#pragma once

#include "subcommand.h"

#include <QString>
#include <QStringList>

#include <span>

// The subcommands of the program (qx-vantle add, list, ...): they read and change the item
// files from a terminal or a script and never open a window.
namespace Subcommands {

using Run = int (*)(const SubcommandContext &context, const QStringList &arguments);

struct Entry
{
    const char *name;
    Run run;          // null: not available in this build
    const char *summary; // one line for the program's --help
};

std::span<const Entry> table();
// The entry of that name; null for any other word.
const Entry *find(const QString &name);

// The lines of the program's --help that list the subcommands.
QString helpSection();

// Runs a subcommand as the whole process: a QCoreApplication (no display), the data folder
// (dataDirectory, or the default one when empty) prepared, the standard streams. Returns the
// exit status.
int main(int argc, char **argv, const Entry &entry, const QString &dataDirectory, const QStringList &arguments);

} // namespace Subcommands

int runAdd(const SubcommandContext &context, const QStringList &arguments);
int runList(const SubcommandContext &context, const QStringList &arguments);
int runRemove(const SubcommandContext &context, const QStringList &arguments);
