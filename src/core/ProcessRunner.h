#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The one way Quenlark runs an outside program (ffmpeg, ffprobe, mpd, ...).
//
// Contract:
// - The program is started directly from the absolute path given, with the argument list given: no
//   shell, no search of PATH (a relative name fails to start), the parent's environment. AppSettings
//   finds the programs' paths.
// - Standard input is empty (the null device); standard error is discarded unless the run asks for it
//   to be merged into standard output; standard output arrives through a pipe. Nothing is written to a
//   temporary file.
// - Every run has a time limit. A program still running when it expires is killed and waited for, and
//   the run reports TimedOut.
// - Both calls block until the program has ended (or has been stopped and reaped). They need no event
//   loop and may be called from any thread, thread-pool threads included; keep them off the GUI thread.
//   The output handler runs on the calling thread.
// - Memory: run() hands standard output over in chunks as it arrives (at most a pipe's worth at a time)
//   and keeps none of it; capture() keeps at most maxBytes.
namespace ProcessRunner {

enum class Status {
    Exited,         // started and ended on its own; see exitCode
    FailedToStart,  // missing, not executable, or could not be forked
    Crashed,        // ended by a signal
    TimedOut,       // killed at the time limit
    Stopped,        // killed because the output handler asked for it
    OutputTooLarge, // capture(): killed once the output passed maxBytes
};

struct Result {
    Status status = Status::FailedToStart;
    int exitCode = -1; // meaningful only for Status::Exited

    // Ended on its own with exit code 0.
    bool succeeded() const { return status == Status::Exited && exitCode == 0; }
};

// Receives one chunk of standard output; return false to stop the program (the run ends as Stopped).
using OutputHandler = std::function<bool(QByteArrayView chunk)>;

// What becomes of the program's standard error.
enum class ErrorOutput { Discard, MergeIntoOutput };

Result run(const QString &program, const QStringList &arguments, const OutputHandler &onOutput,
           std::chrono::milliseconds timeLimit, ErrorOutput errors = ErrorOutput::Discard);

// Collects the whole standard output into *output (cleared first).
Result capture(const QString &program, const QStringList &arguments, QByteArray *output,
               std::chrono::milliseconds timeLimit, qsizetype maxBytes = 16 * 1024 * 1024);

} // namespace ProcessRunner
