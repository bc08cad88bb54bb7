#include "core/PackedTexts.h"
#include "core/SongPath.h"

#include "support/TestEnvironment.h"

#include <QList>

// Texts packed in shared blocks read back as made, whatever their length, share their blocks, change alone,
// and outlive their maker and each other.
class PackedTextsTest : public QObject {
    Q_OBJECT

private slots:
    void textsReadBackAsMadeAndOutliveTheirMaker()
    {
        const QList<QString> made{
            QString(),
            QStringLiteral("a"),
            QStringLiteral("Björk"),
            QStringLiteral("坂本龍一 𝄞"),
            QString(100, QLatin1Char('x')), // over an eighth of a block: a block of its own
            QStringLiteral("after the long one")};
        QList<QString> texts;
        {
            PackedTexts maker(64);
            for (const QString &text : made)
                texts.append(maker.add(text));
        }
        QCOMPARE(texts, made);
        for (const QString &text : std::as_const(texts))
            QCOMPARE(text.constData()[text.size()], QChar(u'\0'));
        QCOMPARE(texts[2].data_ptr().d_ptr(), texts[1].data_ptr().d_ptr());
        QVERIFY(texts[4].data_ptr().d_ptr() != texts[3].data_ptr().d_ptr());
        // The last text of a block outlives the others.
        const QString last = texts[3];
        texts.clear();
        QCOMPARE(last, QStringLiteral("坂本龍一 𝄞"));
    }

    void aChangedTextChangesOnlyItself()
    {
        PackedTexts maker(64);
        QString first = maker.add(u"one");
        const QString second = maker.add(u"two");
        const QString copy = first;
        first.append(QStringLiteral(" and more"));
        first[0] = QLatin1Char('O');
        QCOMPARE(first, QStringLiteral("One and more"));
        QCOMPARE(copy, QStringLiteral("one"));
        QCOMPARE(second, QStringLiteral("two"));
    }

    // Many texts fill many blocks, each text where the block had room.
    void manyTextsFillBlocksInTurn()
    {
        QList<QString> texts;
        {
            PackedTexts maker(32);
            for (int n = 0; n < 1000; ++n)
                texts.append(maker.add(QString::number(n)));
        }
        for (int n = 0; n < 1000; ++n)
            QCOMPARE(texts[n], QString::number(n));
    }

    // A reader's paths keep their names in its blocks: they read as made once the reader and the other paths
    // have gone, and their copies with them.
    void pathsWithPackedNamesOutliveTheirReader()
    {
        const auto directory = [](QByteArrayView bytes) { return SharedText(QString::fromUtf8(bytes)); };
        QList<SongPath> paths;
        {
            PackedTexts names(64);
            for (const QByteArray &path :
                 {QByteArray("A/1.flac"), QByteArray("song.flac"), QByteArray("B/" + QByteArray(200, 'n')),
                  QByteArray("Björk/Jóga.flac"), QByteArray("C/")})
                paths.append(SongPath(QByteArrayView(path), directory, &names));
        }
        const SongPath copy = paths[3];
        paths.removeAt(3);
        QCOMPARE(copy.text(), QStringLiteral("Björk/Jóga.flac"));
        QVERIFY(copy == SongPath("Björk/Jóga.flac"));
        QCOMPARE(paths[0].text(), QStringLiteral("A/1.flac"));
        QCOMPARE(paths[1].text(), QStringLiteral("song.flac"));
        QCOMPARE(paths[2].text(), QStringLiteral("B/") + QString(200, QLatin1Char('n')));
        QCOMPARE(paths[3].text(), QStringLiteral("C/"));
        paths.clear();
        QCOMPARE(copy.text(), QStringLiteral("Björk/Jóga.flac"));
    }

    // A path read out takes the room of its characters, wherever its directory's text lies in the table's
    // blocks: the paths of a whole library are read at once (the listening figures key their maps by them).
    void aPathReadOutTakesTheRoomOfItsCharacters()
    {
        QList<SharedText> before; // the texts that come before its directory's in the table's blocks
        for (int n = 0; n < 400; ++n)
            before.append(SharedText(QStringLiteral("Artist %1/2001 - Album %1 (Édition)").arg(n)));
        const SongPath path(QByteArrayView("Zoë Keating/2010 - Into the Trees/01 - Escape Artist.flac"));
        const QString text = path.text();
        QCOMPARE(text, QStringLiteral("Zoë Keating/2010 - Into the Trees/01 - Escape Artist.flac"));
        QVERIFY2(text.capacity() < 2 * text.size(), qPrintable(QString::number(text.capacity())));
        // And a copy grown by the reader keeps to its own size too.
        QString grown = text;
        grown.append(u'!');
        QVERIFY2(grown.capacity() < 4 * grown.size(), qPrintable(QString::number(grown.capacity())));
    }
};

QUENLARK_TEST_MAIN(PackedTextsTest)
#include "tst_packedtexts.moc"
