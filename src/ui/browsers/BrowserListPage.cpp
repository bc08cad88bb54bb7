/*
 * Assembles a browser tab's list page and runs its search. Each change of the field's text goes
 * through applySearch, which hands the text to the filter function, shows the count it answers,
 * toggles the clear button and emits shownRowsChanged. A stacked layout holds the list page and at
 * most one detail page; showDetail and showList switch between them, and an old detail page is
 * deleted later. Strips are placed above the divider and the empty state below the list, both in
 * the list page's column layout.
 */
#include "ui/browsers/BrowserListPage.h"

#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

BrowserListPage::BrowserListPage(const QString &placeholder, const QString &countSuffix,
                                 QAbstractItemModel *model, QAbstractItemDelegate *delegate,
                                 std::function<int(const QString &)> applyFilter, QWidget *parent)
    : QWidget(parent), m_countSuffix(countSuffix), m_applyFilter(std::move(applyFilter))
{
    m_listPage = new QWidget(this);
    auto *column = bareColumn(m_listPage, 0);
    column->addWidget(buildHeader(placeholder));
    m_divider = new Divider(m_listPage);
    // The divider's position in the column is where addStrip inserts.
    column->addWidget(m_divider);

    m_list = new QListView(m_listPage);
    m_list->setObjectName(QStringLiteral("browserList"));
    m_list->setModel(model);
    m_list->setItemDelegate(delegate);
    // The view takes all rows to have the first row's size, which lets it lay out long lists
    // without asking each row.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->viewport()->setAutoFillBackground(false);
    // The pointing hand shows only over a row, not over the empty space below the last one.
    PointingHand::applyWhere(m_list->viewport(),
                             [this](const QPoint &pos) { return m_list->indexAt(pos).isValid(); });
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT rowPicked(index.row()); });
    // Scrolling brings rows into view or takes them out, so it is reported as a change of the
    // shown rows.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &BrowserListPage::shownRowsChanged);
    column->addWidget(m_list, 1);

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_listPage);
    // The first search runs once the header exists, because applySearch reads the field, the clear
    // button and the count. It sets the count and hides the clear button for the empty text before
    // any typing.
    applySearch();
}

QWidget *BrowserListPage::buildHeader(const QString &placeholder)
{
    auto *header = new QWidget(m_listPage);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    auto *glass = new SymbolLabel(QStringLiteral("magnifyingglass"), TextStyle::Body, header);
    glass->setColor(SystemColor::Tertiary);
    row->addWidget(glass);

    m_field = new QLineEdit(header);
    m_field->setObjectName(QStringLiteral("browserSearch"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    connect(m_field, &QLineEdit::textChanged, this, &BrowserListPage::applySearch);
    row->addWidget(m_field, 1);

    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Body, header);
    m_clear->setObjectName(QStringLiteral("browserClear"));
    m_clear->setColor(SystemColor::Tertiary);
    m_clear->setToolTip(tr("Clear"));
    // Clearing the field fires textChanged, so the search runs again and applySearch hides the
    // button.
    connect(m_clear, &QAbstractButton::clicked, m_field, &QLineEdit::clear);
    row->addWidget(m_clear);

    m_count = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Tertiary, header);
    m_count->setObjectName(QStringLiteral("browserCount"));
    row->addWidget(m_count);

    m_spinner = new ActivitySpinner(header);
    m_spinner->hide();
    row->addWidget(m_spinner);
    m_busy = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Tertiary, header);
    m_busy->setObjectName(QStringLiteral("browserBusy"));
    m_busy->hide();
    row->addWidget(m_busy);
    return header;
}

QString BrowserListPage::searchText() const
{
    return m_field->text();
}

void BrowserListPage::setSearchText(const QString &text)
{
    m_field->setText(text);
}

void BrowserListPage::refilter()
{
    applySearch();
}

void BrowserListPage::applySearch()
{
    const QString text = m_field->text();
    m_clear->setVisible(!text.isEmpty());
    // Without a filter function the count reads 0.
    const int shown = m_applyFilter ? m_applyFilter(text) : 0;
    m_count->setText(QString::number(shown) + m_countSuffix);
    Q_EMIT shownRowsChanged();
}

void BrowserListPage::setBusyText(const QString &text)
{
    m_busy->setText(text);
    m_busy->setVisible(!text.isEmpty());
    m_spinner->setVisible(!text.isEmpty());
    // The count and the busy text share one place, and only one of them shows at a time.
    m_count->setVisible(text.isEmpty());
}

void BrowserListPage::addStrip(QWidget *strip)
{
    auto *column = static_cast<QVBoxLayout *>(m_listPage->layout());
    // Each strip goes right above the divider, which puts it below any strips added before it.
    column->insertWidget(column->indexOf(m_divider), strip);
}

void BrowserListPage::setEmptyState(QWidget *emptyState)
{
    // An earlier empty state is deleted. The new one starts hidden and takes the same stretch as
    // the list.
    delete m_emptyState;
    m_emptyState = emptyState;
    m_emptyState->hide();
    static_cast<QVBoxLayout *>(m_listPage->layout())->addWidget(m_emptyState, 1);
}

void BrowserListPage::setEmptyStateShown(bool shown)
{
    if (m_emptyState)
        m_emptyState->setVisible(shown);
    // The list hides only while the empty state is shown and one exists; without an empty state
    // the list stays visible.
    m_list->setVisible(!shown || !m_emptyState);
}

void BrowserListPage::showDetail(QWidget *page)
{
    // The earlier page is deleted on a later pass of the event loop rather than at once, and
    // m_detail then tracks the new page.
    if (m_detail)
        m_detail->deleteLater();
    m_detail = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    Q_EMIT shownRowsChanged(); // the list went out of view
}

void BrowserListPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Another tab took the list's place: its rows are out of view until it comes back.
    Q_EMIT shownRowsChanged();
}

void BrowserListPage::showList()
{
    // The list page is made current before the detail page is removed, so the stack switches
    // straight back to the list.
    m_stack->setCurrentWidget(m_listPage);
    if (m_detail) {
        m_stack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    Q_EMIT shownRowsChanged();
}
