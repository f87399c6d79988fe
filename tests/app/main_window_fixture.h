// The main window offscreen as its tests drive it: the harness, started in
// a temporary folder, with helpers to click its buttons and read its lists.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "app/main_window.h"
#include "support/main_window_harness.h"

namespace plinthor::testing {

// Base for the main-window tests: the harness with its settings file at "settings/Plinthor.conf",
// plus lookups by object name.
class MainWindowTest : public MainWindowHarness {
protected:
    MainWindowTest() : MainWindowHarness(QStringLiteral("settings/Plinthor.conf"), QStringLiteral("program")) {}

    // Unlike a fresh start, the settings object and file stay, so the new window sees what the old
    // one stored.
    void Restart() {
        form_.reset();
        Start();
    }
    // A failed open fails the test, yet the path is still returned.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QPushButton* Button(const char* name) { return form_->findChild<QPushButton*>(QString::fromLatin1(name)); }
    template <class W>
    W* Child(const char* name) {
        return form_->findChild<W*>(QString::fromLatin1(name));
    }
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    // One string per row; with more than one column it is "text|subitem", such as
    // "/tmp/a.rtf|one".
    QStringList Rows(gui::ListModel& m) {
        QStringList rows;
        for (qsizetype i = 0; i < m.Count(); ++i)
            rows << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
        return rows;
    }
    // The settings file as text, or an empty string when it cannot be opened.
    QString RawSettings() {
        QFile f(settingsFile_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace plinthor::testing
