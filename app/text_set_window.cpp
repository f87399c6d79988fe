/*
 * The text-set window: it builds its combo and buttons, then fills the combo from the stored text
 * set. Add, Remove and Clear each change the combo in one trap step and then rewrite the whole set
 * to the settings in another. Loading from files only appends items, which are stored with the
 * next add, remove or clear. StartExtracting hands Items() to a launched run and closes the window
 * if that run reports it finished.
 */
#include "app/text_set_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "extract/help_texts.h"
#include "extract/modes.h"
#include "extract/run.h"
#include "filelist/commands.h"
#include "platform/error_trap.h"
#include "platform/text_file.h"

namespace plinthor::app {

using platform::ErrorTrap;
using platform::Setting;

namespace {

constexpr int kClientHeightTwips = 3000;

// Error-box labels of the window's handlers.
namespace load_step {
constexpr int kFaceColour = 100;
constexpr int kItems = 108;
}  // namespace load_step
// Labels are shared between handlers; each trap is named after its own handler, so the same number
// in two handlers still tells them apart.
constexpr int kChangeItems = 100;  // add, remove, clear
constexpr int kSaveAfterAddOrRemove = 104;
constexpr int kSaveAfterClear = 102;
constexpr int kChooseItemFiles = 100;
constexpr int kReadOneItemFile = 108;
constexpr int kReadItemFiles = 112;

}  // namespace

TextSetWindow::TextSetWindow(SecondaryServices services)
    : SecondaryWindow(std::move(services), QStringLiteral("Form3"),
                      QStringLiteral("Extract Lines Containing These Text Sets"), kClientHeightTwips) {
    auto* help = AddButton("PushButton11", "Help", 120, 120, 7800, 405);
    auto* frame = new QGroupBox(QStringLiteral("Containing Text"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    frame->setGeometry(Twips(120, 570, 7800, 800));
    WatchBackground(frame);
    // Child of the frame, so its Twips rectangle is relative to the frame.
    items_ = new QComboBox(frame);
    items_->setObjectName(QStringLiteral("Combo1"));
    items_->setEditable(true);
    // Typing is not adding: only "Add Item" puts a text into the set.
    items_->setInsertPolicy(QComboBox::NoInsert);
    items_->setGeometry(Twips(240, 300, 7320, 345));
    auto* add = AddButton("PushButton2", "Add Item", 120, 1485, 3840, 405);
    auto* remove = AddButton("PushButton1", "Remove Selected Item", 4080, 1485, 3840, 405);
    auto* clear = AddButton("PushButton5", "Clear All Items", 120, 1985, 3840, 405);
    auto* load = AddButton("PushButton3", "Load Multiple Items From Text File", 4080, 1980, 3840, 405);
    auto* start = AddButton("PushButton4", "Start Extracting", 120, 2485, 7800, 405);
    connect(help, &QPushButton::clicked, this, &TextSetWindow::ShowTextSetHelp);
    connect(add, &QPushButton::clicked, this, &TextSetWindow::AddItem);
    connect(remove, &QPushButton::clicked, this, &TextSetWindow::RemoveSelectedItem);
    connect(clear, &QPushButton::clicked, this, &TextSetWindow::ClearAllItems);
    connect(load, &QPushButton::clicked, this, &TextSetWindow::LoadItemsFromTextFiles);
    connect(start, &QPushButton::clicked, this, &TextSetWindow::StartExtracting);

    ErrorTrap trap(*dialogs_, QStringLiteral("Form3.Form_Load"));
    trap.Run(load_step::kFaceColour, [this] { SetFormFaceColor(this); });
    trap.Run(load_step::kItems, [this] {
        // Stored items go through AppendItem, so restoring them selects nothing.
        for (const QString& item : SplitTextSet(s_.settings.Read(Setting::TextSet))) AppendItem(item);
    });
}

// Only the listed items, in combo order; text typed but not added is left out.
QStringList TextSetWindow::Items() const {
    QStringList items;
    items.reserve(items_->count());
    for (int i = 0; i < items_->count(); ++i) items << items_->itemText(i);
    return items;
}

// If an empty combo would make its first new item current, that item's text would replace what the
// user typed. Resetting the index to -1 and restoring the typed text undoes both, while an
// existing selection is kept.
void TextSetWindow::AppendItem(const QString& item) {
    // Adding an item selects nothing: "Remove Selected Item" must not hit
    // an item the user never picked.
    const int selected = items_->currentIndex();
    const QString typed = items_->currentText();
    items_->addItem(item);
    if (selected < 0) {
        items_->setCurrentIndex(-1);
        items_->setEditText(typed);
    }
}

// The whole list is written each time, so the stored set always matches the combo.
void TextSetWindow::SaveTextSetItems() { s_.settings.Write(Setting::TextSet, JoinTextSet(Items())); }

void TextSetWindow::AddItem() {
    ErrorTrap trap(*dialogs_, QStringLiteral("Form3.PushButton2_Click"));
    trap.Run(kChangeItems, [this] {
        const QString answer = dialogs_->InputBox(QStringLiteral("Enter text:"), s_.appTitle);
        // An empty answer adds nothing, but the save step below still runs.
        if (!answer.isEmpty()) AppendItem(answer);
    });
    trap.Run(kSaveAfterAddOrRemove, [this] { SaveTextSetItems(); });
}

void TextSetWindow::RemoveSelectedItem() {
    ErrorTrap trap(*dialogs_, QStringLiteral("Form3.PushButton1_Click"));
    trap.Run(kChangeItems, [this] {
        const int selected = items_->currentIndex();
        if (selected != -1) {
            items_->removeItem(selected);
            // Clearing the selection means a second click does not remove the next item.
            items_->setCurrentIndex(-1);
        }
    });
    trap.Run(kSaveAfterAddOrRemove, [this] { SaveTextSetItems(); });
}

void TextSetWindow::ClearAllItems() {
    ErrorTrap trap(*dialogs_, QStringLiteral("Form3.PushButton5_Click"));
    trap.Run(kChangeItems, [this] { items_->clear(); });
    trap.Run(kSaveAfterClear, [this] { SaveTextSetItems(); });
}

void TextSetWindow::AddItemsFromFile(const QString& path) {
    if (!platform::FileIsPresent(path)) {
        dialogs_->ShowMessage(QStringLiteral("File not found"), s_.appTitle);
        return;
    }
    // Each line of the file is turned into items by TextSetItemsFromLines and appended without
    // selecting anything.
    for (const QString& item : TextSetItemsFromLines(platform::ReadTextFileLines(path))) AppendItem(item);
}

void TextSetWindow::LoadItemsFromTextFiles() {
    ErrorTrap trap(*dialogs_, QStringLiteral("Form3.PushButton3_Click"));
    const QStringList chosen = filelist::ChooseFilesToAdd(*dialogs_, QStringLiteral("All Files (*.*)|*.*|"),
                                                          s_.appTitle, trap, kChooseItemFiles);
    // Each file on its own: a file that cannot be read is reported and the
    // next one is still read. The items are stored with the next change.
    const int line = chosen.size() == 1 ? kReadOneItemFile : kReadItemFiles;
    for (const QString& path : chosen) trap.Run(line, [&] { AddItemsFromFile(path); });
}

void TextSetWindow::StartExtracting() {
    // finished is read after Launch returns, so it only reflects a run that Launch carried out
    // before returning.
    bool finished = false;
    Launch(
        "PushButton4_Click",
        [this, &finished](const RunParts& parts, const RunOptions& options) {
            // Items is read again through the callback, not from the list given to Launch.
            finished = RunTextSet(parts, options, [this] { return Items(); });
        },
        Items());
    // Skipped while the main window is closing.
    if (finished && !s_.mainWindow.Closing()) close();
}

void TextSetWindow::ShowTextSetHelp() { ShowHelp("PushButton11_Click", TextSetHelpText()); }

}  // namespace plinthor::app
