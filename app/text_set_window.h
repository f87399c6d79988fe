// TextSetWindow: "Extract Lines Containing These Text Sets". Holds the text
// set (stored joined by !!!TWINE!!! after every add, remove and clear) and
// runs the text-set extraction into the main window's ResultList.
#pragma once

#include <QStringList>

#include "app/secondary_window.h"

class QComboBox;

namespace plinthor::app {

class TextSetWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit TextSetWindow(SecondaryServices services);
    QComboBox* ItemBox() const { return items_; }
    QStringList Items() const;

public slots:
    void AddItem();
    void RemoveSelectedItem();
    void ClearAllItems();
    void LoadItemsFromTextFiles();
    void StartExtracting();
    void ShowTextSetHelp();

private:
    void SaveTextSetItems();
    void AddItemsFromFile(const QString& path);
    void AppendItem(const QString& item);

    QComboBox* items_ = nullptr;
};

}  // namespace plinthor::app
