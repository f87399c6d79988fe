// The window for the end-to-end tests: the program itself, which after every
// run writes ResultList's rows to the file named by PLINTHOR_TEST_DUMP_RESULTS
// (one row per line, the sub-item after a tab), so the scripts can read what
// the window shows.
#include <QHeaderView>
#include <QSaveFile>

#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    return plinthor::app::RunPlinthor(argc, argv, [](plinthor::app::MainWindow& window) {
        QObject::connect(&window, &plinthor::app::MainWindow::RunEnded, &window, [&window] {
            QSaveFile out(qEnvironmentVariable("PLINTHOR_TEST_DUMP_RESULTS"));
            if (!out.open(QIODevice::WriteOnly)) return;
            const plinthor::platform::ListModel& results = window.ResultList();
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
    });
}
