/*
 * Asks for a folder through a modal directory dialog, unless setReplacement has installed a
 * function, which then answers every call instead. That function is kept in one static until it is
 * set again.
 */
#include "ui/setup/FolderChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace FolderChooser {

namespace {

Function &replacement()
{
    static Function function;
    return function;
}

} // namespace

std::optional<QString> choose(QWidget *parent, const QString &prompt, const QString &message,
                              const QString &startFolder)
{
    // A non-empty replacement receives parent, prompt and message, but never startFolder.
    if (replacement())
        return replacement()(parent, prompt, message);
    const bool usable = QDir::isAbsolutePath(startFolder) && QFileInfo(startFolder).isDir();
    QFileDialog dialog(parent, message.isEmpty() ? prompt : message, usable ? startFolder : QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // A dialog closed without accepting, or accepted with nothing selected, gives none.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

void setReplacement(Function function)
{
    replacement() = std::move(function);
}

} // namespace FolderChooser
