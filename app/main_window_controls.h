// The main window's controls as the window designer placed them: each
// command button and control with its designer name (the widget's
// objectName, which tests and style sheets find it by), caption, place in
// twips, tab index, how it grows with the window, and the setting it keeps.
// Shared by the window's layout and its start-up; nothing else includes it.
#pragma once

#include <QCheckBox>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/main_window.h"
#include "gui/settings_store.h"

namespace plinthor::app::controls {

using gui::Setting;

inline constexpr int kClientHeightTwips = 11520;
// The lowest a list may get when the window is made smaller than designed:
// its header and two rows.
inline constexpr int kShortestListTwips = 900;

inline const QString kFileListTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal "
    "full names.");
inline const QString kResultListTip = QStringLiteral(
    "Double-click item to remove it. Move | line to right and out of window to reveal full names.\n"
    "Enter, or right-click and Show in Document, shows the result in its document.");

// How a control follows a window made bigger than designed: the share of
// the extra width it moves by and grows by, and the same for the height.
// Extra height goes to the two lists, half each; what lies between them
// moves by the first half, what lies below the results list by all of it.
struct Grow {
    double x, width, y, height;
};
inline constexpr Grow kFileListGrow{0, 1, 0, 0.5};
inline constexpr Grow kResultListGrow{0, 1, 0.5, 0.5};
inline constexpr Grow kWideBetweenLists{0, 1, 0.5, 0};  // options frame, text boxes, progress bar

// Buttons of the left half keep their place and take half of any extra
// width; those of the right half move by that half; the long ones take it
// all and the small ones nothing. Each moves down with what lies above it.
enum class Half { Left, Right, Whole, Fixed };
inline Grow ButtonGrow(Half half, int topTwips) {
    const double y = topTwips < 1665 ? 0 : topTwips < 9915 ? 0.5 : 1;  // FileList's and ResultList's bottom edges
    switch (half) {
    case Half::Left: return {0, 0.5, y, 0};
    case Half::Right: return {0.5, 0.5, y, 0};
    case Half::Whole: return {0, 1, y, 0};
    case Half::Fixed: break;
    }
    return {0, 0, y, 0};
}

// The command buttons: designer name (the widget's objectName, which tests
// and style sheets find it by), caption, place in twips, tab index, how it
// grows, and the handler of its click.
struct ButtonSpec {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
    Half half;
    void (MainWindow::*handler)();
};

inline constexpr ButtonSpec kButtons[] = {
    {"PushButton1", "Add RTF Files", 120, 1740, 3840, 405, 1, Half::Left, &MainWindow::AddRtfFiles},
    {"PushButton5", "Add All RTF Files In Folder", 4080, 1740, 3840, 405, 2, Half::Right,
     &MainWindow::AddAllRtfFilesInFolder},
    {"PushButton21", "Load List Of Files From Text File", 120, 2240, 3840, 405, 3, Half::Left,
     &MainWindow::LoadListOfFiles},
    {"PushButton14", "Clear List", 4080, 2240, 3840, 405, 4, Half::Right, &MainWindow::ClearFileList},
    {"PushButton3", "Remove Filenames Containing X", 120, 2740, 3840, 405, 5, Half::Left,
     &MainWindow::RemoveFilesContaining},
    {"PushButton11", "Remove Filenames Not Cont. X", 4080, 2740, 3840, 405, 6, Half::Right,
     &MainWindow::RemoveFilesNotContaining},
    {"PushButton22", "Help", 120, 3250, 3840, 405, 30, Half::Left, &MainWindow::ShowContactHelp},
    {"PushButton23", "Load Sample/Example Files", 4080, 3250, 3840, 405, 31, Half::Right, &MainWindow::LoadSampleFiles},
    {"PushButton13", "Extract All Lines", 120, 4830, 7800, 405, 9, Half::Whole, &MainWindow::ExtractAllLines},
    {"PushButton2", "Extract All Lines Containing This Text:", 120, 5325, 4320, 405, 10, Half::Fixed,
     &MainWindow::ExtractLinesContaining},
    {"PushButton8", "Extract All Lines Not Contain. This Text:", 120, 5835, 4320, 405, 12, Half::Fixed,
     &MainWindow::ExtractLinesNotContaining},
    {"PushButton10", "Help >", 120, 6330, 960, 405, 14, Half::Fixed, &MainWindow::ShowLineNumberHelp},
    {"PushButton7", "Extract Lines By Number:", 1200, 6330, 3240, 405, 15, Half::Fixed,
     &MainWindow::ExtractLinesByNumber},
    {"PushButton16", "Help >", 120, 6825, 960, 405, 17, Half::Fixed, &MainWindow::ShowBetweenHelp},
    {"PushButton4", "Extract Between X and Y (Repeatedly)", 1200, 6825, 6720, 405, 18, Half::Whole,
     &MainWindow::OpenBetweenWindow},
    {"PushButton17", "Help >", 120, 7335, 960, 405, 19, Half::Fixed, &MainWindow::ShowTextSetHelp},
    {"PushButton15", "Extract Lines Containing These Text Sets", 1200, 7335, 6720, 405, 20, Half::Whole,
     &MainWindow::OpenTextSetWindow},
    {"PushButton6", "Save Results As Text File", 120, 9990, 3840, 405, 22, Half::Left,
     &MainWindow::SaveResultsAsTextFile},
    {"PushButton12", "Save Results As Excel File", 4080, 9990, 3840, 405, 23, Half::Right,
     &MainWindow::ExportResultsToSpreadsheet},
    {"PushButton18", "Copy Results To Clipboard", 120, 10485, 3840, 405, 24, Half::Left,
     &MainWindow::CopyResultsToClipboard},
    {"PushButton9", "Clear List", 4080, 10485, 3840, 405, 25, Half::Right, &MainWindow::ClearResults},
    {"PushButton19", "Remove Results Containing X", 120, 10995, 3840, 405, 26, Half::Left,
     &MainWindow::RemoveResultsContaining},
    {"PushButton20", "Remove Results Not Containing X", 4080, 10995, 3840, 405, 27, Half::Right,
     &MainWindow::RemoveResultsNotContaining},
};

// The other controls: designer name, caption, place in twips (the check
// boxes' within their frame), tab index, and the setting a box keeps.
struct ControlSpec {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
    std::optional<Setting> setting;
};
inline constexpr ControlSpec kFileListSpec{"ListView1", "RTF File(s)", 120, 90, 7800, 1575, 0, {}};
inline constexpr ControlSpec kOptionsFrameSpec{"Frame2", "Extraction Options", 120, 3705, 7800, 1020, 28, {}};
inline constexpr ControlSpec kShowSourceSpec{"Check14", "Show source filename next to extracted text", 240, 300, 4335, 255,
                                      7, Setting::ShowSource};
inline constexpr ControlSpec kRemoveDuplicatesSpec{"Check1", "Remove duplicate results", 240, 650, 3735, 255, 8,
                                            Setting::RemoveDuplicates};
// In the frame's free right half, beside the two check boxes; in the tab
// order they follow "Remove duplicate results" (Check1).
inline constexpr ControlSpec kMatchCaseSpec{"Check15", "Match case", 4800, 300, 2880, 255, 8, Setting::MatchCase};
inline constexpr ControlSpec kMatchLabelSpec{"Label1", "Match:", 4800, 650, 705, 255, 8, {}};
inline constexpr ControlSpec kMatchKindSpec{"Combo2", "", 5520, 600, 2160, 330, 8, Setting::MatchKind};
// The choices of "Match:", in the order of MatchKind.
inline const QStringList kMatchKinds{QStringLiteral("Plain text"), QStringLiteral("Whole words"),
                              QStringLiteral("Regular expression")};
inline const QString kMatchCaseTip = QStringLiteral(
    "Letter case counts: \"Apple\" does not find \"apple\". For the texts of every extraction mode and for "
    "Remove Results Containing X / Not Containing X. (Y of Extract Between X and Y always counts case.)");
inline const QString kMatchKindTip = QStringLiteral(
    "How the texts of the extraction modes and of Remove Results Containing X / Not Containing X are found:\n"
    "Plain text: as typed, anywhere in a line.\n"
    "Whole words: only where no letter, digit or underscore touches the text on either side.\n"
    "Regular expression: the text is a pattern (RE2 syntax), e.g. \\d{4}-\\d{2} finds 2024-03; "
    "with Extract Between X and Y, Y is a pattern too.");

inline constexpr ControlSpec kContainingSpec{"Text1", "", 4560, 5325, 3360, 400, 11, Setting::ContainingText};
inline constexpr ControlSpec kNotContainingSpec{"Text2", "", 4560, 5835, 3360, 400, 13, Setting::NotContainingText};
inline constexpr ControlSpec kLineNumbersSpec{"Text5", "", 4560, 6330, 3360, 400, 16, Setting::LineNumbers};
inline constexpr ControlSpec kProgressSpec{"ProgressBar1", "Progress Bar", 120, 7845, 7800, 405, 29, {}};
inline constexpr ControlSpec kResultListSpec{"ListView2", "Results", 120, 8340, 7800, 1575, 21, {}};

// A check box's value as the settings keep it (0, 1, or 2 for greyed).
inline int ValueOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return 0;
}

}  // namespace plinthor::app::controls
