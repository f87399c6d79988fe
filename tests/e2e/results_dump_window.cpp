// The window for the end-to-end tests: the program itself, which after every
// run writes ResultList's rows to the file named by PLINTHOR_TEST_DUMP_RESULTS
// (one row per line, the sub-item after a tab), so the scripts can read what
// the window shows; and, whenever the document window shows something new,
// what it shows to that name followed by ".document" (key=value lines). With
// PLINTHOR_TEST_DUMP_LAYOUT it also writes, once it is shown, where on the
// screen each named button's middle is ("objectName x y"), for a script to
// click whatever the window's size.
#include <QAbstractButton>
#include <QHeaderView>
#include <QSaveFile>
#include <QTimer>

#include "app/application.h"
#include "app/document_view.h"
#include "app/document_window.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    return plinthor::app::RunPlinthor(argc, argv, [](plinthor::app::MainWindow& window) {
        if (qEnvironmentVariableIsSet("PLINTHOR_TEST_DUMP_LAYOUT")) {
            QTimer::singleShot(500, &window, [&window] {
                QSaveFile layout(qEnvironmentVariable("PLINTHOR_TEST_DUMP_LAYOUT"));
                if (!layout.open(QIODevice::WriteOnly)) return;
                for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
                    if (button->objectName().isEmpty() || !button->isVisible()) continue;
                    const QPoint middle = button->mapToGlobal(button->rect().center());
                    layout.write(button->objectName().toUtf8() + ' ' + QByteArray::number(middle.x()) + ' ' +
                                 QByteArray::number(middle.y()) + '\n');
                }
                layout.commit();
            });
        }
        QObject::connect(&window, &plinthor::app::MainWindow::RunEnded, &window, [&window] {
            QSaveFile out(qEnvironmentVariable("PLINTHOR_TEST_DUMP_RESULTS"));
            if (!out.open(QIODevice::WriteOnly)) return;
            const plinthor::gui::ListModel& results = window.ResultList();
            for (qsizetype i = 0; i < results.Count(); ++i) {
                QString row = results.Text(i);
                if (results.Columns().size() > 1) row += u'\t' + results.SubItem(i);
                out.write(row.toUtf8() + '\n');
            }
            out.commit();
            // And how wide the last column is next to the list's width.
            QSaveFile widths(qEnvironmentVariable("PLINTHOR_TEST_DUMP_RESULTS") + QStringLiteral(".width"));
            if (!widths.open(QIODevice::WriteOnly)) return;
            const QHeaderView* header = window.ResultListView()->horizontalHeader();
            widths.write(QByteArray::number(header->sectionSize(header->count() - 1)) + ' ' +
                         QByteArray::number(window.ResultListView()->viewport()->width()) + '\n');
            widths.commit();
        });
        auto* watch = new QTimer(&window);
        QObject::connect(watch, &QTimer::timeout, &window, [&window, last = QByteArray()]() mutable {
            const plinthor::app::DocumentWindow* w = window.Document();
            if (!w || w->Loading() || !w->View()->Document()) return;
            const plinthor::app::DocumentView& view = *w->View();
            QByteArray state;
            state += "path=" + w->Path().toUtf8() + '\n';
            state += "marked=" + QByteArray::number(view.MarkedLine()) + '\n';
            state += "in_sight=" + QByteArray::number(view.LineInSight(view.MarkedLine()) ? 1 : 0) + '\n';
            state += "first_visible=" + QByteArray::number(view.FirstVisibleLine()) + '\n';
            state += "marked_text=" + view.Document()->Line(view.MarkedLine()).toUtf8() + '\n';
            state += "hits=" + QByteArray::number(static_cast<qsizetype>(view.Document()->hits.size())) + '\n';
            state += "current_hit=" + QByteArray::number(view.CurrentHit()) + '\n';
            state += "visible=" + QByteArray::number(w->isVisible() ? 1 : 0) + '\n';
            if (state == last) return;
            last = state;
            QSaveFile out(qEnvironmentVariable("PLINTHOR_TEST_DUMP_RESULTS") + QStringLiteral(".document"));
            if (!out.open(QIODevice::WriteOnly)) return;
            out.write(state);
            out.commit();
        });
        watch->start(100);
    });
}
