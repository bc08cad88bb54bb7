// The table of shared texts, driven by a sequence of steps read from the input: texts made (from pieces of
// UTF-16 that include lone surrogates, zeros and texts too long to pack), made again from a part of a text
// the table holds, and copies of them changed in every way a QString changes. Each is checked against a plain
// QString of its own: a text reads back as made with its end mark, equal texts are one entry, and a change to
// a copy leaves the table's texts as they were.
//
// The texts come from a fixed set of pieces, so that the table, which keeps every text to the end of the
// run, holds a bounded number of them however long the fuzzing runs.

#include "FuzzTarget.h"

#include "core/SharedText.h"

#include <QList>

#include <array>
#include <utility>

QUENLARK_FUZZ_SET_UP

namespace {

// Reads the input a byte at a time; 0 once it is used up.
class Steps {
public:
    Steps(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

const QList<QString> &pieces()
{
    static const QList<QString> all = [] {
        QList<QString> list{
            QStringLiteral("a"), QStringLiteral("Miles Davis"), QStringLiteral("é"),
            QStringLiteral("e\u0301"),
            QString(QChar(0xD800)),                   // a lone high surrogate
            QString(QChar(0xDC00)),                   // a lone low surrogate
            QStringLiteral("\U0001F3B5"),             // a pair
            QString(1, QChar(0)),                     // a zero inside a text
            QStringLiteral(" "), QString(1000, u'x'), // a sixteenth of a block: texts of several
                                                      // fill one
            QString(2047, u'y'),                      // the longest that packs, once an end mark is added
            QString(2049, u'z'),                      // one too long to pack
            QString(20000, u'w'),                     // longer than a block
        };
        return list;
    }();
    return all;
}

QString makeText(Steps &steps)
{
    QString text;
    const int count = steps.next() % 4;
    for (int n = 0; n < count; ++n)
        text += pieces()[steps.next() % pieces().size()];
    return text;
}

// A change to a copy, made the same way to the copy and to its plain model.
void change(QString &text, uint8_t kind, uint8_t argument)
{
    const qsizetype at = text.isEmpty() ? 0 : argument % text.size();
    switch (kind % 14) {
    case 0:
        text.append(QChar(u'!'));
        break;
    case 1:
        text.prepend(QChar(u'!'));
        break;
    case 2:
        if (!text.isEmpty())
            text[at] = u'!';
        break;
    case 3:
        text.resize(text.size() + argument, u'!');
        break;
    case 4:
        text.truncate(at);
        break;
    case 5:
        text.squeeze();
        text.append(QChar(u'!'));
        break;
    case 6:
        text.reserve(text.size() + argument * 100);
        text.append(QChar(u'!'));
        break;
    case 7:
        text.replace(QChar(u'a'), QChar(u'!'));
        break;
    case 8:
        if (!text.isEmpty())
            text.data()[at] = u'!';
        break;
    case 9:
        text.insert(at, QStringLiteral("!!"));
        break;
    case 10:
        text.remove(at, argument);
        break;
    case 11:
        text.chop(argument);
        break;
    case 12:
        text = std::move(text).toUpper();
        break;
    case 13:
        text.fill(u'!');
        break;
    }
}

void check(bool condition)
{
    if (!condition)
        abort();
}

// The text reads as its model, with the end mark after its characters.
void checkReadsAs(const SharedText &shared, const QString &model)
{
    const QString &text = shared.text();
    check(text == model);
    check(text.size() == model.size());
    check(text.utf16()[text.size()] == 0);
    check(shared.isEmpty() == model.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Steps steps(data, size);
    QList<std::pair<SharedText, QString>> made;
    for (int step = 0; !steps.done() && step < 64; ++step) {
        const uint8_t kind = steps.next() % 3;
        if (kind == 0 || made.isEmpty()) {
            const QString text = makeText(steps);
            made.append({SharedText(text), text});
        } else if (kind == 1) {
            // A text made from part of one the table holds: its characters lie in the table's own block.
            const auto &[shared, model] = made[steps.next() % made.size()];
            const qsizetype from = model.isEmpty() ? 0 : steps.next() % (model.size() + 1);
            const qsizetype length = steps.next() % (model.size() - from + 1);
            made.append(
                {SharedText(QStringView(shared.text()).sliced(from, length)), model.sliced(from, length)});
        } else {
            const auto &[shared, model] = made[steps.next() % made.size()];
            QString copy = shared.text();
            QString plain(model.constData(), model.size());
            const uint8_t how = steps.next();
            const uint8_t argument = steps.next();
            change(copy, how, argument);
            change(plain, how, argument);
            check(copy == plain);
            for (const auto &[text, itsModel] : std::as_const(made))
                checkReadsAs(text, itsModel);
            continue;
        }
        checkReadsAs(made.last().first, made.last().second);
    }
    for (const auto &[shared, model] : std::as_const(made)) {
        for (const auto &[other, otherModel] : std::as_const(made))
            check((shared == other) == (model == otherModel));
        check(SharedText(model) == shared);
    }
    return 0;
}
