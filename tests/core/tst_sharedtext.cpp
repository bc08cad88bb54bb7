#include "core/SharedText.h"

#include "support/TestEnvironment.h"

#include <QFuture>
#include <QList>

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <string>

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

    // The table keeps characters of its own, which copies of a text share until they are changed: a change
    // to a copy, whatever it is, leaves the text and its neighbours in the table as they were, and a copy
    // reads with its end mark as any text does.
    void copiesOfATextChangeOnlyThemselves()
    {
        QString made = QStringLiteral("Made then changed");
        const SharedText text(made);
        const SharedText neighbour(QStringLiteral("Made right after"));
        QVERIFY(text.text().constData() != made.constData());
        made[0] = u'W';
        QCOMPARE(text.text(), QStringLiteral("Made then changed"));

        const QString kept = text.text();
        const qsizetype size = kept.size();
        QCOMPARE(std::char_traits<char16_t>::length(reinterpret_cast<const char16_t *>(kept.utf16())),
                 size_t(size));
        const QList<std::function<void(QString &)>> changes{
            [](QString &copy) { copy.append(u'!'); },
            [](QString &copy) { copy.prepend(u'!'); },
            [](QString &copy) { copy[0] = u'!'; },
            [](QString &copy) { copy.resize(copy.size() + 40, u'!'); },
            [](QString &copy) { copy.truncate(2); },
            [](QString &copy) {
                copy.squeeze();
                copy.append(u'!');
            },
            [](QString &copy) {
                copy.reserve(1000);
                copy.append(u'!');
            },
            [](QString &copy) { copy.replace(u'a', u'!'); },
            [](QString &copy) { copy.data()[1] = u'!'; },
        };
        for (const auto &change : changes) {
            QString copy = text.text();
            change(copy);
            QVERIFY(copy != text.text());
            QCOMPARE(text.text(), QStringLiteral("Made then changed"));
            QCOMPARE(neighbour.text(), QStringLiteral("Made right after"));
            QCOMPARE(SharedText(QStringLiteral("Made then changed")), text);
        }
    }

    // A text longer than the table packs with others, and many texts that fill several of its blocks, read
    // back as made, each with its end mark.
    void longAndManyTextsReadBackAsMade()
    {
        const QString longText = QString(70000, u'é') + QStringLiteral(" end");
        const SharedText long1(longText);
        QCOMPARE(long1.text(), longText);
        QCOMPARE(SharedText(QString(longText)), long1);
        QList<std::pair<QString, SharedText>> made;
        for (int n = 0; n < 5000; ++n) {
            const QString text = QStringLiteral("packed text number %1 ").arg(n).repeated(1 + n % 7);
            made.append({text, SharedText(text)});
        }
        for (const auto &[text, shared] : std::as_const(made)) {
            QCOMPARE(shared.text(), text);
            QCOMPARE(shared.text().utf16()[text.size()], u'\0');
        }
    }
};

QUENLARK_TEST_MAIN(SharedTextTest)
#include "tst_sharedtext.moc"
