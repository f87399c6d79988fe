// The output commands that act on the lists and the clipboard, as the main
// window runs them: the filters, Clear, Copy. The files they write are in
// output_files_test.cpp.
#include <gtest/gtest.h>

#include "commands/output_commands_fixture.h"

namespace plinthor::commands {
namespace {

// --- filters ---

TEST_F(OutputCommandsTest, FileFiltersAskTheirTextAndTestTheWholePath) {
    // "/old/b.RTF" is in upper case, so the answer "RTF" removing both a.rtf and b.RTF shows that
    // matching ignores case.
    const QStringList paths{u"/docs/a.rtf"_qs, u"/docs/notes.txt"_qs, u"/old/b.RTF"_qs, u"/old/c.doc"_qs};
    // Each case holds a command as a member pointer, the prompt it must show, the scripted answer
    // and the file list expected afterwards.
    const struct {
        void (OutputCommands::*command)();
        QString prompt, x;
        QStringList left;
    } cases[] = {
        {&OutputCommands::RemoveFilesContaining, u"Remove entries containing: "_qs, u"RTF"_qs, {u"/docs/notes.txt"_qs, u"/old/c.doc"_qs}},
        {&OutputCommands::RemoveFilesNotContaining, u"Remove entries not containing: "_qs, u"/old/"_qs, {u"/old/b.RTF"_qs, u"/old/c.doc"_qs}},
        {&OutputCommands::RemoveFilesContaining, u"Remove entries containing: "_qs, u"/OLD/"_qs, {u"/docs/a.rtf"_qs, u"/docs/notes.txt"_qs}},
    };
    for (const auto& c : cases) {
        // The list is rebuilt and the recorded boxes and busy changes are cleared, so each case
        // sees only its own effects.
        files_.Clear();
        for (const QString& p : paths) files_.AddRow(p);
        dialogs_.shown.clear();
        busyChanges_.clear();
        // This queues the one answer the fake input box gives to the command's single prompt.
        dialogs_.inputs.push_back(c.x);
        (Commands().*c.command)();
        EXPECT_EQ(Rows(files_), c.left) << c.x.toStdString();
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].kind, Kind::Input);
        EXPECT_EQ(dialogs_.shown[0].text, c.prompt);
        EXPECT_EQ(dialogs_.shown[0].title, kTitle);
        // A filter that runs sets busy once and then clears it once, in that order.
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

// An empty answer must end the command right after its prompt, with no row removed from either
// list and no busy change.
TEST_F(OutputCommandsTest, AnEmptyAnswerEndsEveryFilterSilently) {
    // All four filters, two for files and two for results, run over the same one-row lists.
    for (auto command : {&OutputCommands::RemoveFilesContaining, &OutputCommands::RemoveFilesNotContaining, &OutputCommands::RemoveResultsContaining,
                          &OutputCommands::RemoveResultsNotContaining}) {
        files_.Clear();
        files_.AddRow(u"/a.rtf"_qs);
        results_.Clear();
        Plain({u"x"_qs});
        dialogs_.shown.clear();
        dialogs_.inputs.push_back(QString());
        (Commands().*command)();
        EXPECT_EQ(dialogs_.shown.size(), 1u) << "only the input box";
        EXPECT_EQ(files_.Count(), 1);
        EXPECT_EQ(results_.Count(), 1);
        EXPECT_TRUE(busyChanges_.empty());
    }
}

TEST_F(OutputCommandsTest, FilteringAnEmptyFileListChangesAndShowsNothing) {
    dialogs_.inputs.push_back(u"x"_qs);
    Commands().RemoveFilesNotContaining();
    // Only the prompt is shown. Unlike the result filters, an empty file list brings no message.
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(files_.Count(), 0);
}

// "ALPHA" removes "alpha", so case is ignored. ".rtf" in the source layout removes nothing,
// because only the sub-item is tested and never the path. "a" keeps "alpha" and "beta" and drops
// the empty text.
TEST_F(OutputCommandsTest, ResultFiltersTestTheExtractedTextInEitherLayout) {
    const struct {
        bool withSource;
        void (OutputCommands::*command)();
        QString prompt, x;
        QStringList left;
    } cases[] = {
        {false, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u"ALPHA"_qs, {u"beta"_qs, QString()}},
        {false, &OutputCommands::RemoveResultsNotContaining, u"Remove results not containing this text: "_qs, u"a"_qs,
         {u"alpha"_qs, u"beta"_qs}},
        {true, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u"alpha"_qs,
         {u"/alpha/1.rtf|beta"_qs, u"/alpha/3.rtf|"_qs}},
        {true, &OutputCommands::RemoveResultsNotContaining, u"Remove results not containing this text: "_qs, u"alpha"_qs,
         {u"/alpha/2.rtf|alpha"_qs}},
        {true, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u".rtf"_qs,
         {u"/alpha/1.rtf|beta"_qs, u"/alpha/2.rtf|alpha"_qs, u"/alpha/3.rtf|"_qs}},
    };
    for (const auto& c : cases) {
        results_.Clear();
        if (c.withSource)
            WithSource({{u"/alpha/1.rtf"_qs, u"beta"_qs}, {u"/alpha/2.rtf"_qs, u"alpha"_qs}, {u"/alpha/3.rtf"_qs, QString()}});
        else
            Plain({u"alpha"_qs, u"beta"_qs, QString()});
        dialogs_.shown.clear();
        busyChanges_.clear();
        dialogs_.inputs.push_back(c.x);
        (Commands().*c.command)();
        // Rows joins the path and the sub-item with "|" in the two-column layout, so a row with an
        // empty result reads "/alpha/3.rtf|".
        EXPECT_EQ(Rows(results_), c.left) << c.x.toStdString();
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text, c.prompt);
        EXPECT_EQ(dialogs_.shown[0].title, kTitle);
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

TEST_F(OutputCommandsTest, ResultFiltersLeaveAListOfMoreThanTwoColumnsAlone) {
    // No single extracted text to test: nothing is removed.
    results_.SetColumns({{u"A"_qs, 1000}, {u"B"_qs, 1000}, {u"C"_qs, 1000}});
    results_.AddRow(u"x"_qs);
    results_.SetLastSubItem(u"x"_qs);
    // Both result filters run against three columns while the one row matches "x". The row must
    // still stay.
    for (auto command : {&OutputCommands::RemoveResultsContaining, &OutputCommands::RemoveResultsNotContaining}) {
        dialogs_.inputs.push_back(u"x"_qs);
        (Commands().*command)();
        EXPECT_EQ(results_.Count(), 1);
    }
    // No message box appears either, so the skipped filter ends without a word.
    EXPECT_EQ(dialogs_.Messages().size(), 0u);
}

TEST_F(OutputCommandsTest, FilteringAnEmptyResultListSaysSoAfterTheText) {
    for (auto command : {&OutputCommands::RemoveResultsContaining, &OutputCommands::RemoveResultsNotContaining}) {
        dialogs_.shown.clear();
        busyChanges_.clear();
        dialogs_.inputs.push_back(u"x"_qs);
        (Commands().*command)();
        // On an empty result list the prompt still comes first, and the "no results" message
        // follows with no icon. Busy is set and cleared around both.
        ASSERT_EQ(dialogs_.shown.size(), 2u);
        EXPECT_EQ(dialogs_.shown[0].kind, Kind::Input);
        EXPECT_EQ(dialogs_.shown[1].kind, Kind::Message);
        EXPECT_EQ(dialogs_.shown[1].text, u"There are no results to remove."_qs);
        EXPECT_EQ(dialogs_.shown[1].title, kTitle);
        EXPECT_EQ(dialogs_.shown[1].icon, gui::MessageIcon::None);
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

TEST_F(OutputCommandsTest, ClearResultsKeepsTheColumnsAndTheFileList) {
    files_.AddRow(u"/a.rtf"_qs);
    WithSource({{u"/a.rtf"_qs, u"x"_qs}});
    // busy is set beforehand to show that ClearResults goes ahead while the status reports busy.
    status_.busy = true;  // clearing does not wait for a run
    Commands().ClearResults();
    EXPECT_EQ(results_.Count(), 0);
    ASSERT_EQ(results_.Columns().size(), 2);
    EXPECT_EQ(results_.Columns()[0].header, u"Source Filename"_qs);
    EXPECT_EQ(files_.Count(), 1);
    // Clearing asks nothing and shows nothing.
    EXPECT_TRUE(dialogs_.shown.empty());
}

// --- clipboard ---

TEST_F(OutputCommandsTest, CopyPutsTheAlignedTextOnTheClipboardAndSaysHowToPaste) {
    Plain({u"alpha"_qs, u"be"_qs});
    Commands().CopyResultsToClipboard();
    // In the one-column layout the clipboard rows carry no header, padding or tab. Each row is
    // just followed by CRLF.
    EXPECT_EQ(clipboard_.text, u"alpha\r\nbe\r\n"_qs);
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The message joins its two sentences with two bare "\r" characters.
    EXPECT_EQ(messages[0].text, u"Results have been copied to the clipboard.\r\rClick a text area where you normally "
                                u"type and press Ctrl+V to paste the clipboard."_qs);
    EXPECT_EQ(messages[0].title, kTitle);
    // Both progress changes are text-only (position -1): first the copying text, then "Progress
    // Bar" again.
    EXPECT_EQ(progress_, (std::vector<std::pair<int, QString>>{{-1, u"Copying text to clipboard.. please wait.."_qs},
                                                               {-1, u"Progress Bar"_qs}}));
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
}

TEST_F(OutputCommandsTest, TheBusyStateLastsUntilTheMessageIsClosed) {
    Plain({u"a"_qs});
    bool busyWhileShown = false;
    QString progressWhileShown;
    // onShow runs while the box is up, so it captures the busy flag and the latest progress text
    // at that moment.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) {
        busyWhileShown = status_.busy;
        progressWhileShown = progress_.back().second;
    };
    Commands().CopyResultsToClipboard();
    EXPECT_TRUE(busyWhileShown);
    EXPECT_EQ(progressWhileShown, u"Copying text to clipboard.. please wait.."_qs);
    EXPECT_FALSE(status_.busy);
}

TEST_F(OutputCommandsTest, CopyingAnEmptyListLeavesTheClipboardAloneAndStillSaysCopied) {
    clipboard_.text = u"what was there"_qs;
    Commands().CopyResultsToClipboard();
    // No clipboard call is made for an empty list, yet the success message is still shown.
    EXPECT_EQ(clipboard_.calls, 0);
    EXPECT_EQ(clipboard_.text, u"what was there"_qs);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(u"Results have been copied"_qs));
}

TEST_F(OutputCommandsTest, ARefusingClipboardIsTriedAThousandTimesAndThenReported) {
    const struct {
        int refusals;
        bool copied;
    } cases[] = {{0, true}, {999, true}, {1000, false}, {5000, false}};
    for (const auto& c : cases) {
        results_.Clear();
        Plain({u"x"_qs});
        dialogs_.shown.clear();
        clipboard_.text = u"before"_qs;
        clipboard_.calls = 0;
        clipboard_.refusals = c.refusals;
        Commands().CopyResultsToClipboard();
        // For example, 0 refusals give 1 call, 999 give 1000 calls with the last one succeeding,
        // and 5000 stop at 1000 calls.
        EXPECT_EQ(clipboard_.calls, std::min(c.refusals + 1, 1000)) << c.refusals;
        EXPECT_EQ(clipboard_.text, c.copied ? u"x\r\n"_qs : u"before"_qs) << c.refusals;
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(dialogs_.Messages()[0].text.startsWith(u"Results have been copied"_qs), c.copied) << c.refusals;
        if (!c.copied) {
            // A failed copy shows kClipboardRefusedMessage instead, and the earlier clipboard text
            // stays.
            EXPECT_EQ(dialogs_.Messages()[0].text, kClipboardRefusedMessage);
        }
    }
}

}  // namespace
}  // namespace plinthor::commands
