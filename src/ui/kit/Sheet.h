#pragma once

#include <QDialog>
#include <QPointer>

// A dialog over one window for a flow the user finishes before going on with that window's content
// (other windows stay usable). While it shows, the content it covers is disabled; the window's frame
// and menus stay live, so the window can still be closed and the application quit.
//
// The sheet stands above its window: it is the window's transient, it opens only once the window is
// on screen, and it is raised again whenever the window comes forward.
//
// A sheet that may only close through its own flow ignores Escape; a close request (its close button,
// Alt+F4, closing all windows) closes its window instead, and the sheet goes with it. Its owner calls
// dismiss() when the flow is done.
class Sheet : public QDialog {
    Q_OBJECT

public:
    enum class Dismissal { Interactive, OnlyByCode };

    // Shows `content` in a new sheet over `covered`'s window, disabling `covered` meanwhile, and returns
    // at once. The sheet owns the content and deletes itself once closed.
    static Sheet *present(QWidget *covered, QWidget *content, Dismissal dismissal = Dismissal::Interactive);

    Sheet(QWidget *covered, QWidget *content, Dismissal dismissal = Dismissal::Interactive);
    ~Sheet() override;

    Dismissal dismissal() const { return m_dismissal; }

    // Closes the sheet whatever its dismissal.
    void dismiss();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The Tab key goes round the sheet's controls in the order they are drawn.
    bool focusNextPrevChild(bool next) override;

private:
    void openWhenOwnerShows();
    void cover(bool covering);

    Dismissal m_dismissal;
    QPointer<QWidget> m_covered;
    bool m_dismissing = false;
    bool m_waitingForOwner = false;
};
