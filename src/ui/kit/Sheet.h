#pragma once

#include <QDialog>

// A window-modal dialog over one window, for a flow the user finishes before going on with that
// window (other windows stay usable). A sheet that may only close through its own flow ignores
// Escape and the window's close button; its owner calls dismiss() when the flow is done.
class Sheet : public QDialog {
    Q_OBJECT

public:
    enum class Dismissal { Interactive, OnlyByCode };

    // Shows `content` in a new sheet over `window`'s window and returns at once. The sheet owns the
    // content and deletes itself once closed.
    static Sheet *present(QWidget *window, QWidget *content, Dismissal dismissal = Dismissal::Interactive);

    Sheet(QWidget *window, QWidget *content, Dismissal dismissal = Dismissal::Interactive);

    Dismissal dismissal() const { return m_dismissal; }

    // Closes the sheet whatever its dismissal.
    void dismiss();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Dismissal m_dismissal;
    bool m_dismissing = false;
};
