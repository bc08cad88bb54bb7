#pragma once

#include <QWidget>

class ProminentButton;

// What the browse area shows while the library holds no album: a large house-and-note symbol and the
// "Load library" button.
class LibraryPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPlaceholder(QWidget *parent = nullptr);

    ProminentButton *loadButton() const { return m_load; }

Q_SIGNALS:
    void loadRequested();

private:
    ProminentButton *m_load;
};
