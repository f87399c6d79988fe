// DocumentWindow: a look at a result inside its document. It shows the whole
// converted text of the result's file (converted afresh, on a thread of its
// own, so the window never waits for it), scrolled to the result's line with
// that line marked and every hit of the run's match highlighted. F3 and
// Shift+F3 go to the next and previous hit; "Copy" puts the selected lines
// (or the marked line) on the clipboard; "Open Document" hands the file to
// the desktop's program for RTF documents (through the shell seam: the path
// goes to the program as one argument, never through a shell).
//
// It holds one document's text at a time: opening another lets the shown one
// go before the next is converted, and a conversion still running for an
// earlier request is told to stop and its text is never kept.
#pragma once

#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "extract/document_text.h"
#include "extract/matcher.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

class QLabel;
class QPushButton;

namespace plinthor::app {

class DocumentView;

class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        platform::Dialogs& dialogs;
        platform::Clipboard& clipboard;
        platform::Shell& shell;
        QString appTitle;
    };
    explicit DocumentWindow(Services services);
    ~DocumentWindow() override;

    // Shows `path` from its text converted afresh, at the 1-based `line`,
    // with every hit of `matchers` highlighted.
    void Open(const QString& path, qsizetype line, std::vector<Matcher> matchers);
    bool Loading() const { return current_ != nullptr; }
    const QString& Path() const { return path_; }
    DocumentView* View() const { return view_; }
    QString Status() const;

    // What "Open Document" asks the desktop for.
    static inline const QString kRtfMimeType = QStringLiteral("application/rtf");
    static inline const QStringList kRtfPrograms{QStringLiteral("libreoffice"), QStringLiteral("lowriter"),
                                                 QStringLiteral("soffice"), QStringLiteral("abiword")};

public slots:
    void NextHit();
    void PreviousHit();
    void CopyText();
    void OpenDocument();

signals:
    // The document asked for is shown (or its failure is).
    void Loaded();

private:
    struct Load {
        std::atomic<bool> cancelled{false};
        std::thread thread;
    };
    void Delivered(Load* load, std::optional<DocumentText> document);
    void ShowStatus();
    // From the current hit (or the marked line, when none is) on.
    void StepHit(bool forward);

    Services s_;
    DocumentView* view_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QString path_;
    qsizetype line_ = 0;
    QString failure_;
    // Every conversion not yet delivered; `current_` is the one asked for
    // (none once it is shown).
    std::vector<std::unique_ptr<Load>> loads_;
    Load* current_ = nullptr;
};

}  // namespace plinthor::app
