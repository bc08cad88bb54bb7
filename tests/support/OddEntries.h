#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

namespace test {

// Things a user or another program may leave under a name the program uses for a file of its own.
enum class OddEntry { Folder, Pipe, Link };

// Makes the entry at path (a link points at a file that does not exist); false when the system refuses.
bool makeOddEntry(const QString &path, OddEntry kind);

// Adds a column "kind" to the test's data and a row for each kind given (all of them when none is).
void addOddEntryRows(QList<OddEntry> kinds = {OddEntry::Folder, OddEntry::Pipe, OddEntry::Link});

// Whether path still holds an entry of that kind.
bool isOddEntry(const QString &path, OddEntry kind);

// Opens both ends of the named pipe at path without waiting, and closes them again: a reader or writer
// stuck opening the pipe goes on (and a reader then finds it empty). Lets a test that failed end.
void releasePipe(const QString &path);

// Runs work on a thread of its own and gives its result once it ends; `ended` says whether it ended by
// itself. Work still stuck after a minute (opening the named pipe at `pipe`) is released from here, as
// often as it takes, so that a failing test ends instead of hanging.
template <typename Work> auto runBesidePipe(Work work, const QString &pipe, bool &ended)
{
    auto running = QtConcurrent::run(std::move(work));
    const auto finished = [&running] { return running.isFinished(); };
    ended = QTest::qWaitFor(finished, 60000);
    while (!finished()) {
        releasePipe(pipe);
        (void)QTest::qWaitFor(finished, 1000);
    }
    return running.result();
}

} // namespace test

Q_DECLARE_METATYPE(test::OddEntry)
