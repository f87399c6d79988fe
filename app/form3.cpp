/*
 * Keeps a set of texts in an editable combo box, filled from the settings at load and written back
 * after each add, remove and clear. Items come one at a time from an input box or in bulk from one
 * or more text files. Start Extracting hands the set to RunTextSet as a function, so the items are
 * read when the run asks for them, and closes the window afterwards when RunTextSet returns true.
 * Every handler but the run wraps its steps in an ErrorTrap whose numbers label the step in any
 * error box.
 */
#include "app/form3.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include "app/window_run_host.h"
#include "extract/help_texts.h"
#include "extract/modes.h"
#include "filelist/paths.h"
#include "platform/error_trap.h"
#include "platform/text_file.h"

namespace plinthor::app {

Form3::Form3(platform::CommandContext& context, std::function<RunOptions()> options)
    : SecondaryWindow(context, QStringLiteral("Form3"), QStringLiteral("Extract Lines Containing These Text Sets"),
                      3000),
      options_(std::move(options)) {
    auto* help = AddButton("PushButton11", "Help", 120, 120, 7800, 405);
    auto* frame = new QGroupBox(QStringLiteral("Containing Text"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    frame->setGeometry(Twips(120, 570, 7800, 800));
    WatchBackground(frame);
    combo1_ = new QComboBox(frame);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setEditable(true);
    // Typing is not adding: only "Add Item" puts a text into the set.
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    combo1_->setGeometry(Twips(240, 300, 7320, 345));
    auto* add = AddButton("PushButton2", "Add Item", 120, 1485, 3840, 405);
    auto* remove = AddButton("PushButton1", "Remove Selected Item", 4080, 1485, 3840, 405);
    auto* clear = AddButton("PushButton5", "Clear All Items", 120, 1985, 3840, 405);
    auto* load = AddButton("PushButton3", "Load Multiple Items From Text File", 4080, 1980, 3840, 405);
    auto* start = AddButton("PushButton4", "Start Extracting", 120, 2485, 7800, 405);
    connect(help, &QPushButton::clicked, this, &Form3::PushButton11_Click);
    connect(add, &QPushButton::clicked, this, &Form3::PushButton2_Click);
    connect(remove, &QPushButton::clicked, this, &Form3::PushButton1_Click);
    connect(clear, &QPushButton::clicked, this, &Form3::PushButton5_Click);
    connect(load, &QPushButton::clicked, this, &Form3::PushButton3_Click);
    connect(start, &QPushButton::clicked, this, &Form3::PushButton4_Click);

    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.Form_Load"));
    trap.Run(100, [this] { SetFormFaceColor(this); });
    trap.Run(108, [this] {
        // SplitTextSet turns the stored joined text back into items; each goes through AppendItem,
        // so loading leaves nothing selected.
        for (const QString& item : SplitTextSet(context_.settings.Read(QStringLiteral("Combo1")))) AppendItem(item);
    });
}

// Items come out in combo order, which is the order they were appended.
QStringList Form3::Items() const {
    QStringList items;
    items.reserve(combo1_->count());
    for (int i = 0; i < combo1_->count(); ++i) items << combo1_->itemText(i);
    return items;
}

void Form3::AppendItem(const QString& item) {
    // Adding an item selects nothing: "Remove Selected Item" must not hit
    // an item the user never picked.
    const int selected = combo1_->currentIndex();
    const QString typed = combo1_->currentText();
    combo1_->addItem(item);
    // Qt makes index 0 current when the first item goes into an empty box and shows its text; this
    // undoes that. Example: empty box with "abc" typed, adding "x": Qt would show "x" at index 0,
    // the code sets the index back to -1 and puts "abc" back. With an item already selected
    // nothing is reset.
    if (selected < 0) {
        combo1_->setCurrentIndex(-1);
        combo1_->setEditText(typed);
    }
}

void Form3::SaveTextSetItems() { context_.settings.Write(QStringLiteral("Combo1"), JoinTextSet(Items())); }

void Form3::PushButton2_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.PushButton2_Click"));
    trap.Run(100, [this] {
        const QString answer = context_.dialogs.InputBox(QStringLiteral("Enter text:"), context_.appTitle);
        // An empty answer adds nothing, but the next step still saves the set.
        if (!answer.isEmpty()) AppendItem(answer);
    });
    trap.Run(104, [this] { SaveTextSetItems(); });
}

void Form3::PushButton1_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.PushButton1_Click"));
    trap.Run(100, [this] {
        const int selected = combo1_->currentIndex();
        // After a removal Qt makes a neighbouring item current; setting -1 keeps a second click
        // from removing that item, which the user never picked.
        if (selected != -1) {
            combo1_->removeItem(selected);
            combo1_->setCurrentIndex(-1);
        }
    });
    trap.Run(104, [this] { SaveTextSetItems(); });
}

void Form3::PushButton5_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.PushButton5_Click"));
    trap.Run(100, [this] { combo1_->clear(); });
    trap.Run(102, [this] { SaveTextSetItems(); });
}

void Form3::AddComboItemsFromFile(const QString& path) {
    // A missing file gets its own message and adds nothing.
    if (!platform::FileIsPresent(path)) {
        context_.dialogs.ShowMessage(QStringLiteral("File not found"), context_.appTitle);
        return;
    }
    // TextSetItemsFromLines decides which lines become items; each is appended in file order.
    for (const QString& item : TextSetItemsFromLines(platform::ReadTextFileLines(path))) AppendItem(item);
}

void Form3::PushButton3_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.PushButton3_Click"));
    platform::OpenFileRequest request;
    request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    request.filter = QStringLiteral("All Files (*.*)|*.*|");
    request.multiSelect = true;
    QString chosen;
    try {
        chosen = context_.dialogs.OpenFiles(request);
    } catch (const platform::DialogError& e) {
        if (e.Number() == platform::kErrorBufferTooSmall)
            context_.dialogs.ShowMessage(QStringLiteral("You've selected too many files to add.\r\rPlease try adding "
                                                        "via the \"Add All\" button."),
                                         context_.appTitle);
        else
            trap.Report(QString::fromUtf8(e.what()), 100);
        return;
    }
    if (chosen.isEmpty()) return;
    // With multiSelect the answer is split at NUL characters: one part is a full path; several
    // parts are a folder followed by file names. Example: folder, a.txt, b.txt gives two paths,
    // the folder joined to each name with kPathSeparator and normalised.
    const QStringList parts = chosen.split(QChar(u'\0'));
    if (parts.size() == 1) {
        trap.Run(108, [&] { AddComboItemsFromFile(chosen); });
        return;
    }
    // Each file on its own: a file that cannot be read is reported and the
    // next one is still read.
    for (qsizetype i = 1; i < parts.size(); ++i)
        trap.Run(112, [&] { AddComboItemsFromFile(NormalizePath(parts[0] + QChar(kPathSeparator) + parts[i])); });
}

void Form3::PushButton4_Click() {
    // A false answer means no run may start now, and nothing else happens.
    if (!context_.beginRun()) return;
    bool hide = false;
    {
        WindowRunHost host(
            context_, QStringLiteral("Form3.PushButton4_Click"),
            [this](bool busy) { SetPointer(busy ? Pointer::Hourglass : Pointer::Default); },
            [this](bool enabled) { context_.setResultsEnabled(enabled); });
        // Items is passed as a function, so the set is read when RunTextSet calls it; a true
        // return asks for the window to be closed.
        hide = RunTextSet(host, context_.resultList, options_(), [this] { return Items(); });
    }
    context_.resultList.Flush();
    context_.endRun();
    // The window is not closed while the program itself is closing.
    if (hide && !context_.closing()) close();
}

void Form3::PushButton11_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form3.PushButton11_Click"));
    trap.Run(100, [this] { context_.dialogs.ShowMessage(TextSetHelpText(), context_.appTitle); });
}

}  // namespace plinthor::app
