#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace creavelt {

// A name that is not valid UTF-8 (a folder copied from an old system) does not survive the
// trip through a QString: Qt decodes the bad bytes as replacement characters and then looks
// for a file of that decoded name, which does not exist.
bool survivesAsText(const QByteArray& rawPath);

// A path, usable through Qt, that reaches what `rawPath` names (with `folderOfFile`, the folder
// holding it when it is a file). A path that does not survive as text is reached through a
// symbolic link in a private folder that lasts as long as the program; the link bears the
// name with replacement characters, so that messages show the name as well as it can be
// shown. Empty when the path does not exist or the link cannot be made.
QString reachablePath(const QByteArray& rawPath, bool folderOfFile);

// `creavelt-cli ... run TYPE ... --file PATH`: when PATH's bytes (from argv, as the program
// received them) do not survive as text, its decoded value in `args` is replaced with a
// reachable path: the folder holding the file for the types that read a whole folder.
void reachRawFileArgument(QStringList& args, int argc, char** argv);

}  // namespace creavelt
