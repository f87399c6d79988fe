// Form3: "Extract Lines Containing These Text Sets". Holds the text set
// (stored joined by !!!TWINE!!! after every add, remove and clear) and runs
// the text-set extraction into the main window's ResultList.
#pragma once

#include <QStringList>

#include <functional>

#include "app/secondary_window.h"
#include "extract/run.h"

class QComboBox;

namespace plinthor::app {

class Form3 : public SecondaryWindow {
    Q_OBJECT
public:
    Form3(platform::CommandContext& context, std::function<RunOptions()> options);
    QComboBox* Combo1() const { return combo1_; }
    QStringList Items() const;

public slots:
    void PushButton2_Click();   // Add Item
    void PushButton1_Click();   // Remove Selected Item
    void PushButton5_Click();   // Clear All Items
    void PushButton3_Click();   // Load Multiple Items From Text File
    void PushButton4_Click();   // Start Extracting
    void PushButton11_Click();  // Help

private:
    void SaveTextSetItems();
    void AddComboItemsFromFile(const QString& path);
    void AppendItem(const QString& item);

    std::function<RunOptions()> options_;
    QComboBox* combo1_ = nullptr;
};

}  // namespace plinthor::app
