#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The one way the setup asks the user for a folder: a modal directory dialog over `parent` whose
// accept button reads `prompt` and whose title is `message` (the prompt when empty). It opens in
// `startFolder` when that is a full path to an existing folder, else in the home folder (never in the
// program's working folder). Gives the chosen folder's absolute path, or none when cancelled. Tests replace
// the dialog with a function of their own (setReplacement), restored to the dialog by an empty function.
namespace FolderChooser {

using Function =
    std::function<std::optional<QString>(QWidget *parent, const QString &prompt, const QString &message)>;

std::optional<QString> choose(QWidget *parent, const QString &prompt, const QString &message = {},
                              const QString &startFolder = {});
void setReplacement(Function function);

} // namespace FolderChooser
