#include "core/FreedMemory.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// What the process holds in memory, from the kernel's accounting.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

class FreedMemoryTest : public QObject {
    Q_OBJECT

private slots:
    // A thread's heap that many small blocks were made in, as a library's are, goes back to the system once
    // they are freed, even after a large block was freed, which has the C library raise its thresholds (a
    // listing's pages are such blocks).
    void aThreadsHeapGoesBackOnceItsBlocksAreFreed()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("the C library's heaps are what is checked");
#endif
        {
            std::vector<char> page(30 * kMiB, 'x');
            QCOMPARE(page.back(), 'x');
        }
        FreedMemory::keepHeapsTrimmed();
        constexpr qint64 kBytes = 40 * kMiB;
        constexpr qint64 kBlock = 480;
        qint64 before = 0;
        qint64 held = 0;
        qint64 after = 0;
        std::thread([&] {
            before = residentBytes();
            std::vector<std::unique_ptr<char[]>> blocks;
            blocks.reserve(size_t(kBytes / kBlock));
            for (qint64 made = 0; made < kBytes; made += kBlock) {
                blocks.push_back(std::make_unique<char[]>(size_t(kBlock)));
                blocks.back()[0] = 'x';
            }
            held = residentBytes();
            while (!blocks.empty())
                blocks.pop_back();
            blocks.shrink_to_fit();
            FreedMemory::giveBack();
            after = residentBytes();
        }).join();
        QVERIFY2(held - before > kBytes / 2, qPrintable(QString::number(held - before)));
        QVERIFY2(after - before < kBytes / 4, qPrintable(QStringLiteral("%1 MiB still held of %2 MiB")
                                                             .arg((after - before) / kMiB)
                                                             .arg((held - before) / kMiB)));
    }
};

QUENLARK_TEST_MAIN(FreedMemoryTest)
#include "tst_freedmemory.moc"
