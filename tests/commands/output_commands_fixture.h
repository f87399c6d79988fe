// What the output command tests share: the commands as the main window
// makes them, over two lists, scripted dialogs, fake clipboard and desktop,
// and a status that records what the commands showed.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <utility>
#include <vector>

#include "commands/output_commands.h"
#include "gui/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/fake_platform.h"

namespace plinthor::commands {

using plinthor::testing::FakeDialogs;
using Kind = FakeDialogs::Kind;

inline const QString kTitle = u"Plinthor"_qs;

// The window's status as the commands set it: the busy pointer's changes,
// and the progress bar's (a text-only change shows as position -1).
class RecordingStatus : public gui::WindowStatus {
public:
    bool busy = false;
    std::vector<bool> busyChanges;
    std::vector<std::pair<int, QString>> progress;
    bool Busy() const override { return busy; }
    void SetBusy(bool b) override {
        busy = b;
        busyChanges.push_back(b);
    }
    void SetProgress(int p, const QString& t) override { progress.emplace_back(p, t); }
    void SetProgressText(const QString& t) override { progress.emplace_back(-1, t); }
    void SetIdle() override { progress.emplace_back(0, gui::kIdleProgressText); }
    bool Closing() const override { return false; }
};

class OutputCommandsTest : public ::testing::Test {
protected:
    OutputCommandsTest() : settings_(dir_.filePath(u"settings.conf"_qs)) {}

    OutputCommands Commands() {
        return OutputCommands({files_, results_, dialogs_, settings_, clipboard_, shell_, status_, kTitle});
    }

    void Plain(const QStringList& results) {
        results_.SetColumns({{u"Results"_qs, 7000}});
        for (const QString& r : results) results_.AddRow(r);
    }
    void WithSource(const std::vector<std::pair<QString, QString>>& rows) {
        results_.SetColumns({{u"Source Filename"_qs, 3000}, {u"Extraction Results"_qs, 4400}});
        for (const auto& [path, text] : rows) {
            results_.AddRow(path);
            results_.SetLastSubItem(text);
        }
    }
    static QStringList Rows(const gui::ListModel& m) {
        QStringList out;
        for (qsizetype i = 0; i < m.Count(); ++i)
            out << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
        return out;
    }
    // The texts of the boxes shown, in order, each with its kind.
    std::vector<std::pair<Kind, QString>> Shown() const {
        std::vector<std::pair<Kind, QString>> s;
        for (const auto& box : dialogs_.shown) s.emplace_back(box.kind, box.text);
        return s;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    FakeDialogs dialogs_;
    gui::SettingsStore settings_;
    plinthor::testing::FakeClipboard clipboard_;
    plinthor::testing::FakeShell shell_;
    gui::ListModel files_;
    gui::ListModel results_;
    RecordingStatus status_;
    std::vector<bool>& busyChanges_ = status_.busyChanges;
    std::vector<std::pair<int, QString>>& progress_ = status_.progress;
};

}  // namespace plinthor::commands
