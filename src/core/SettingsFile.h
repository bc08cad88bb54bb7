#pragma once

#include <QString>
#include <QVariant>

// The preferences file that QSettings keeps ("$XDG_CONFIG_HOME/Quenlark/Quenlark.conf"), which holds the
// settings and the smart playlists, in Qt's INI format: the text that QSettings::IniFormat reads and writes,
// through Qt's own codec.
//
// QSettings would replace the file by itself with a new file renamed over it, made under a name of the form
// "Quenlark.conf.XXXXXX": a write killed at its rename leaves that file behind, under a name that a user's
// own copy of the preferences ("Quenlark.conf.backup") can have, so it could never be told apart and
// removed. The file is therefore written the way the program writes its other files (AtomicFile), whose
// temporary files have names only this program uses and are told from a running write by a lock; QSettings'
// own new file is discarded unnamed. QSettings still takes its lock "<file>.lock" around every write. As
// QSettings takes its own write for failed, it writes the values set in this run again with each later
// write (the same values), and they win over a change made to them in the file from outside meanwhile. For
// the same reason QSettings::status() reads QSettings::AccessError after any write of the file, whether the
// file was written or not.
//
// The program reads and writes its preferences through value(), setValue() and remove(), which look at the
// names QSettings opens before each use (see install()), since QSettings' lock would wait for ever on an odd
// entry there, or remove it; and every write that fails is reported, wherever it fails: in QSettings (the
// file could not be opened, its lock not made) or here.
//
// The text of a write comes from a QSettings(IniFormat) of a scratch file, made, read and removed again in
// the file's work folder beside it (AtomicFile::WorkFolder): a write needs no folder but the file's own, and
// the next write removes what a killed one left there. The text of a read is read by a QSettings(IniFormat)
// of a copy in memory. A line that does not read is passed over, as Qt passes it over, and so is a key that
// QSettings cannot ask for (an empty one, or one with an empty part, "a//b"), which a later write leaves out.
// While the file cannot be read (no copy of it could be made), it is not written either.
namespace SettingsFile {

// Makes every QSettings made with the default format from now on read and write the preferences file as
// described above. Called once, once the application's names are set and before the first QSettings is
// made. When something other than a regular file has the preferences file's name, or anything but a lock
// a killed write of this user's left has its lock's name ("<file>.lock", or "<file>.lock.rmlock", which
// QLockFile uses while it removes a stale lock), these are left alone and the run passes the file over:
// its preferences are kept only as long as it lasts, in a temporary folder of its own, starting from a copy
// of the file. So is a preferences file this user may not read, which would otherwise read as no preferences
// at all. The same look is taken before each use of the file through the functions below, and what is found
// then passes the file over the same way, the copy starting with the changes made through them in this run.
void install();

// The preference under key, as QSettings().value() reads it.
QVariant value(const QString &key, const QVariant &fallback = {});

// Sets, or removes, the preference under key, and writes the preferences file at once.
void setValue(const QString &key, const QVariant &value);
void remove(const QString &key);

// The file that QSettings reads the preferences from (the run's own copy once the file is passed over).
QString fileName();

// Whether the run passed its preferences file over, and keeps its changes for as long as it lasts only.
bool keptForThisRunOnly();

// Why this run's preferences are not saved, in words for the user: the reason of the first write of a
// preferences file that failed, or why the file was passed over; empty while nothing failed. The
// same reason is posted once, as AppNotifications::preferencesNotSaved. Safe from any thread.
QString saveProblem();

// Removes what killed writes of the preferences file left: its temporary files, its work folder and its lock
// (which the next write of the file removes as well). Never touches any other file, nor anything but a
// regular file of this user's under those names (and the work folder's own). Called once at start.
void removeInterruptedWrites();

} // namespace SettingsFile
