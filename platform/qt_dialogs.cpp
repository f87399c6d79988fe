#include "platform/qt_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QSpacerItem>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/yield.h"

namespace plinthor::platform {
namespace {

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Critical: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Message texts use CR (and CR LF) as line breaks; Qt's boxes break at LF.
QString ForDisplay(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}  // namespace

void FitTitle(QMessageBox& box) {
    // The title bar's font is the desktop's; the application's font with room
    // for the bar's buttons is a close enough guess.
    const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void QtDialogs::ShowMessage(const QString& text, const QString& title, MessageIcon icon) {
    // Rows added by a run before the box are on the screen while it is open.
    FlushAll();
    QMessageBox box(ToQt(icon), title, ForDisplay(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    FitTitle(box);
    box.exec();
}

bool QtDialogs::ShowMessageWithCheckBox(const QString& text, const QString& title, MessageIcon icon,
                                        const QString& checkBox) {
    FlushAll();
    QMessageBox box(ToQt(icon), title, ForDisplay(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    auto* tick = new QCheckBox(checkBox, &box);
    box.setCheckBox(tick);
    FitTitle(box);
    box.exec();
    return tick->isChecked();
}

void QtDialogs::ShowMessageWithCopy(const QString& text, const QString& title, MessageIcon icon,
                                    const QString& copyText) {
    FlushAll();
    QMessageBox box(ToQt(icon), title, ForDisplay(text), QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* copy = box.addButton(QStringLiteral("Copy List"), QMessageBox::ActionRole);
    // The button copies and leaves the box open.
    copy->disconnect();
    QObject::connect(copy, &QPushButton::clicked, &box, [copyText] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(copyText);
    });
    FitTitle(box);
    box.exec();
}

bool QtDialogs::AskYesNo(const QString& text, const QString& title, MessageIcon icon) {
    FlushAll();
    QMessageBox box(ToQt(icon), title, ForDisplay(text), QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    FitTitle(box);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::InputBox(const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, title, ForDisplay(prompt), QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

QStringList QtDialogs::OpenFiles(const OpenFileRequest& request) {
    const QString filter = QtNameFilters(request.filter).join(QStringLiteral(";;"));
    // The captions alone, as written: "All Files (*.*)" matches files without an extension.
    const QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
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
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString QtDialogs::PickFolder(const QString& instruction, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent_, instruction, startFolder, QFileDialog::ShowDirsOnly);
}

}  // namespace plinthor::platform
