#include "core/SharedText.h"

#include "support/TestEnvironment.h"

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

class SharedTextTest : public QObject {
    Q_OBJECT

private slots:
    void emptyTextsAreTheDefault()
    {
        QVERIFY(SharedText().isEmpty());
        QVERIFY(SharedText(QString()).isEmpty());
        QVERIFY(SharedText(QStringLiteral("")).isEmpty());
        QCOMPARE(SharedText(QString()), SharedText());
        QCOMPARE(SharedText().text(), QString());
        QVERIFY(!SharedText("a").isEmpty());
    }

    void readsAndComparesAsItsText()
    {
        const SharedText artist(QStringLiteral("Miles Davis"));
        QCOMPARE(artist.text(), QStringLiteral("Miles Davis"));
        QVERIFY(artist == QStringLiteral("Miles Davis"));
        QVERIFY(QStringLiteral("Miles Davis") == artist);
        QVERIFY(artist == "Miles Davis");
        QVERIFY(artist == QLatin1StringView("Miles Davis"));
        QVERIFY(artist != QStringLiteral("Miles Davis "));
        QVERIFY(artist != SharedText("miles davis"));
        const QStringView view = artist;
        QCOMPARE(view, QStringView(u"Miles Davis"));
        // A hash keyed by texts finds the entry of a shared text.
        const QHash<QString, int> counts{{QStringLiteral("Miles Davis"), 3}};
        QCOMPARE(counts.value(artist), 3);
        QCOMPARE(qHash(artist, 7), qHash(QStringLiteral("Miles Davis"), 7));
    }

    // Equal texts made on different threads at once are one entry: one number and one copy of the
    // characters. Many distinct texts each read back as made.
    void equalTextsMadeOnManyThreadsAreOneEntry()
    {
        constexpr int kTexts = 20000;
        const auto make = [](int thread) {
            QList<SharedText> texts;
            for (int n = 0; n < kTexts; ++n)
                texts.append(
                    SharedText(QStringLiteral("text %1 of many").arg((n * 7 + thread * 13) % kTexts)));
            return texts;
        };
        QList<QFuture<QList<SharedText>>> making;
        for (int thread = 0; thread < 4; ++thread)
            making.append(QtConcurrent::run(make, thread));
        QList<QHash<QString, SharedText>> seen;
        for (QFuture<QList<SharedText>> &future : making) {
            QHash<QString, SharedText> byText;
            for (const SharedText &text : future.takeResult())
                byText.insert(text.text(), text);
            QCOMPARE(byText.size(), kTexts);
            seen.append(byText);
        }
        for (int n = 0; n < kTexts; ++n) {
            const QString text = QStringLiteral("text %1 of many").arg(n);
            const SharedText first = seen[0].value(text);
            QCOMPARE(first.text(), text);
            for (const QHash<QString, SharedText> &byText : std::as_const(seen)) {
                QCOMPARE(byText.value(text), first);
                QCOMPARE(byText.value(text).text().constData(), first.text().constData());
            }
        }
    }

    // A text over characters it does not own keeps its own copy: the characters may change or go away.
    void textOverBorrowedCharactersIsCopied()
    {
        QChar characters[] = {u'B', u'o', u'r', u'r', u'o', u'w', u'e', u'd', u' ', u'1'};
        const SharedText text(QString::fromRawData(characters, std::size(characters)));
        characters[9] = u'2';
        QCOMPARE(text.text(), QStringLiteral("Borrowed 1"));
        QCOMPARE(SharedText(QStringLiteral("Borrowed 1")), text);
    }
};

QUENLARK_TEST_MAIN(SharedTextTest)
#include "tst_sharedtext.moc"
