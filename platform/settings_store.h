// SettingsStore: the per-user texts the program keeps between runs, in the
// section "Plinthor" of the application "Tarnwick". Every write reaches the
// disk at once: the program may end abruptly and saves nothing at shutdown.
//
// Every value has one entry in the key table below: what it holds, the key
// it is stored under (the window designer's control names, which stored
// files already use) and the default a missing key reads as.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace plinthor::platform {

enum class Setting {
    RemoveDuplicates,   // "Remove duplicate results": "0" or "1"
    ShowSource,         // "Show source filename next to extracted text": "0" or "1"
    ContainingText,     // the text of the containing mode
    NotContainingText,  // the text of the not-containing mode
    LineNumbers,        // the comma-separated line numbers
    StartWith,          // X of the between-X-and-Y window
    EndWith,            // Y of the between-X-and-Y window
    TextSet,            // the text-set items joined by !!!TWINE!!!
    LastFolder,         // the folder picked last for a folder scan
    SampleRecord,       // the scrambled list of sample files
    MainWindowSize,     // the main window's inside as the user left it: "width,height" in pixels
    MatchCase,          // "Match case": "0" or "1"
    MatchKind,          // "Match:" 0 plain text, 1 whole words, 2 regular expression
};

struct SettingKey {
    Setting setting;
    const char* key;
    const char* defaultValue;
};

inline constexpr SettingKey kSettingKeys[] = {
    {Setting::RemoveDuplicates, "Check1", "0"},
    {Setting::ShowSource, "Check14", "0"},
    {Setting::ContainingText, "Text1", ""},
    {Setting::NotContainingText, "Text2", ""},
    {Setting::LineNumbers, "Text5", ""},
    {Setting::StartWith, "StartWith", ""},
    {Setting::EndWith, "EndWith", ""},
    {Setting::TextSet, "Combo1", ""},
    {Setting::LastFolder, "LastFolder", ""},
    {Setting::SampleRecord, "Snapshot", ""},
    {Setting::MainWindowSize, "Form1Size", ""},
    {Setting::MatchCase, "Check15", "0"},
    {Setting::MatchKind, "Combo2", "0"},
};

// What the window says when its settings cannot be kept in `file`.
inline QString SettingsNotKeptMessage(const QString& file) {
    return QStringLiteral("The settings cannot be kept: %1 cannot be written (a read-only disk or folder?).\r\r"
                          "Options and texts changed now are lost when Plinthor closes.")
        .arg(file);
}

// The key `setting` is stored under.
QString KeyOf(Setting setting);

class SettingsStore {
public:
    SettingsStore();  // the user's store (tests point XDG_CONFIG_HOME elsewhere)
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    // The stored text, or the table's default when the key is missing.
    QString Read(Setting setting) const;
    // The stored text, or `missing` when the key is missing.
    QString Read(Setting setting, const QString& missing) const;
    // Stores the text; false when the store could not be written (a read-
    // only disk, a folder in the file's place), in which case the text is
    // kept only until the program ends.
    bool Write(Setting setting, const QString& value);

    // Where the texts are stored.
    QString FileName() const;
    // Called once, at the first write that fails, with FileName(): the
    // settings cannot be kept, and the user should hear it once.
    void OnFirstWriteFailure(std::function<void(const QString& file)> onFailure);

private:
    std::unique_ptr<QSettings> settings_;
    std::function<void(const QString&)> onFailure_;
    bool failed_ = false;
};

}  // namespace plinthor::platform
