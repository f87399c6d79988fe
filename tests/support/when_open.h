// Looking at a real modal box while it is open: a test that opens one
// through QtDialogs (or any exec()) first asks to be called back with it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace plinthor::testing {

// Runs `look` on the next modal box once it is open, then closes it with
// `close` (a reject unless given).
inline void WhenOpen(const std::function<void(QWidget*)>& look, const std::function<void(QWidget*)>& close = {}) {
    QTimer::singleShot(0, [look, close] {
        QWidget* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; }, 10000));
        if (!box) return;
        look(box);
        if (close) close(box);
        else if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    });
}

}  // namespace plinthor::testing
