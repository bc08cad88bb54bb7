#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QLineEdit;
class QListView;
class QStackedLayout;
class SymbolButton;
class TextLabel;

// The frame of a browser tab (artists, composers, labels, producers): a search header (magnifying
// glass, the search field, a clear button while the field holds text, and the count of rows shown), a
// divider, and the list, one row per entry drawn by the given delegate; and, stacked in the same place,
// the detail page of a picked row.
//
// The list draws only the rows in view. Typing hands the text to `applyFilter`, which narrows the
// model and answers the number of rows it shows; the count reads that number and `countSuffix`
// ("12 artists", "1 artists"). While a detail page is shown the list and its header are gone, and the
// search text stays for when the list comes back.
//
// A browser that works for a while before its rows are complete may show a busy text with a spinner in
// the count's place, a strip under the header, and an empty state in the list's place.
class BrowserListPage : public QWidget {
    Q_OBJECT

public:
    BrowserListPage(const QString &placeholder, const QString &countSuffix, QAbstractItemModel *model,
                    QAbstractItemDelegate *delegate, std::function<int(const QString &)> applyFilter,
                    QWidget *parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString &text);
    // Applies the search text again, after the model's rows changed.
    void refilter();

    QListView *list() const { return m_list; }

    // While `text` is not empty the header shows a spinner and the text in place of the count.
    void setBusyText(const QString &text);
    // Puts `strip` (owned from now on) between the header and the divider.
    void addStrip(QWidget *strip);
    // The widget shown in the list's place while setEmptyStateShown(true) (owned from now on).
    void setEmptyState(QWidget *emptyState);
    void setEmptyStateShown(bool shown);

    // Shows `page` in the list's place (the page is owned from now on; an earlier one is deleted).
    void showDetail(QWidget *page);
    // Deletes the detail page and shows the list again.
    void showList();
    QWidget *detail() const { return m_detail; }

Q_SIGNALS:
    // A click on the row (in the model's rows as filtered).
    void rowPicked(int row);
    // The list scrolled or was resized, filtered, hidden or shown again: rows came into view or went out
    // of it.
    void shownRowsChanged();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader(const QString &placeholder);
    void applySearch();

    QString m_countSuffix;
    std::function<int(const QString &)> m_applyFilter;
    QLineEdit *m_field = nullptr;
    SymbolButton *m_clear = nullptr;
    TextLabel *m_count = nullptr;
    QWidget *m_spinner = nullptr;
    TextLabel *m_busy = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_emptyState = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_listPage = nullptr;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_detail;
};
