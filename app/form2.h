// Form2: "Extract Between X and Y (Repeatedly)". Keeps X and Y (stored at
// every change) and runs the between-X-and-Y extraction into the main
// window's ResultList.
#pragma once

#include <functional>

#include "app/secondary_window.h"
#include "extract/run.h"

class QLineEdit;

namespace plinthor::app {

class Form2 : public SecondaryWindow {
    Q_OBJECT
public:
    Form2(platform::CommandContext& context, std::function<RunOptions()> options);
    QLineEdit* Text3() const { return text3_; }
    QLineEdit* Text4() const { return text4_; }

public slots:
    void PushButton4_Click();   // Start Extracting
    void PushButton11_Click();  // Help
    void PushButton1_Click();   // Close This Window

private:
    std::function<RunOptions()> options_;
    QLineEdit* text3_ = nullptr;
    QLineEdit* text4_ = nullptr;
};

}  // namespace plinthor::app
