// BetweenWindow: "Extract Between X and Y (Repeatedly)". Keeps X and Y
// (stored at every change) and runs the between-X-and-Y extraction into the
// main window's ResultList.
#pragma once

#include "app/secondary_window.h"

class QLineEdit;

namespace plinthor::app {

class BetweenWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit BetweenWindow(SecondaryServices services);
    QLineEdit* StartWithBox() const { return startWith_; }
    QLineEdit* EndWithBox() const { return endWith_; }

public slots:
    void StartExtracting();
    void ShowBetweenHelp();
    void CloseWindow() { close(); }

private:
    QLineEdit* startWith_ = nullptr;
    QLineEdit* endWith_ = nullptr;
};

}  // namespace plinthor::app
