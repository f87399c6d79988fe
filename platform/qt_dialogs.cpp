/*
 * Implements Dialogs with Qt widgets, each opened modally over parent_, which may be null. Every
 * message box calls FlushAll before it is built and is a MessageBox with its own buttons; input,
 * open, save and folder prompts use QInputDialog and QFileDialog. Request filters become Qt name
 * filters through QtNameFilters, and the open dialogs' choice passes through OpenDialogSelection
 * before it is returned.
 */
#include "platform/qt_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/yield.h"

namespace plinthor::platform {
namespace {

// The label of every single-button box's button.
const QString kOk = QStringLiteral("OK");

}  // namespace

void QtDialogs::ShowMessage(const QString& text, const QString& title, MessageIcon icon) {
    // Rows added by a run before the box are on the screen while it is open.
    FlushAll();
    MessageBox box(parent_, icon, title, text);
    box.AddButton(kOk, QDialog::Accepted, QStyle::SP_DialogOkButton);
    box.exec();
}

bool QtDialogs::ShowMessageWithCheckBox(const QString& text, const QString& title, MessageIcon icon,
                                        const QString& checkBox) {
    FlushAll();
    MessageBox box(parent_, icon, title, text);
    QCheckBox* tick = box.AddCheckBox(checkBox);
    box.AddButton(kOk, QDialog::Accepted, QStyle::SP_DialogOkButton);
    box.exec();
    // Read after exec returns while box still exists; the result of exec is ignored, so the state
    // of the check box is returned however the box was closed.
    return tick->isChecked();
}

void QtDialogs::ShowMessageWithCopy(const QString& text, const QString& title, MessageIcon icon,
                                    const QString& copyText) {
    FlushAll();
    MessageBox box(parent_, icon, title, text);
    // The button copies and leaves the box open.
    QPushButton* copy = box.AddActionButton(QStringLiteral("Copy List"));
    // copyText is captured by value, and box is the connection's context object, so the connection
    // ends with the box.
    QObject::connect(copy, &QPushButton::clicked, &box, [copyText] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(copyText);
    });
    box.AddButton(kOk, QDialog::Accepted, QStyle::SP_DialogOkButton);
    box.exec();
}

bool QtDialogs::AskYesNo(const QString& text, const QString& title, MessageIcon icon) {
    FlushAll();
    MessageBox box(parent_, icon, title, text);
    box.AddButton(QStringLiteral("&Yes"), QDialog::Accepted, QStyle::SP_DialogYesButton);
    box.AddButton(QStringLiteral("&No"), QDialog::Rejected, QStyle::SP_DialogNoButton);
    // Any result but Accepted reads as No.
    return box.exec() == QDialog::Accepted;
}

QString QtDialogs::InputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    QString shown = prompt;
    // CR LF is replaced before lone CRs, so "a\r\nb" becomes one line break, not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QString text = QInputDialog::getText(parent_, title, shown, QLineEdit::Normal, QString(), &ok);
    // A cancelled dialog gives an empty string, the same as an accepted empty entry.
    return ok ? text : QString();
}

QStringList QtDialogs::OpenFiles(const OpenFileRequest& request) {
    const QString filter = QtNameFilters(request.filter).join(QStringLiteral(";;"));
    // The captions alone, as written: "All Files (*.*)" matches files without an extension.
    const QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
    // With a single selection, an empty name means the dialog was cancelled, so an empty list is
    // passed on.
    if (!request.multiSelect) {
        const QString file =
            QFileDialog::getOpenFileName(parent_, request.title, request.initialFolder, filter, nullptr, options);
        return OpenDialogSelection(file.isEmpty() ? QStringList() : QStringList{file});
    }
    return OpenDialogSelection(
        QFileDialog::getOpenFileNames(parent_, request.title, request.initialFolder, filter, nullptr, options));
}

QString QtDialogs::SaveFile(const SaveFileRequest& request) {
    QFileDialog dialog(parent_, request.title, request.initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtNameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    // The program asks about overwriting itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The suggested name is preselected only when one is given.
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString QtDialogs::PickFolder(const QString& instruction, const QString& startFolder) {
    // An empty string when the user cancels.
    return QFileDialog::getExistingDirectory(parent_, instruction, startFolder, QFileDialog::ShowDirsOnly);
}

}  // namespace plinthor::platform
