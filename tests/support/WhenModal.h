#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `answer` on the next modal dialog once it is open, so that a command that shows one
// returns; a dialog that never opens fails the test instead of hanging it.
template <typename Dialog> void WhenModal(std::function<void(Dialog &)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, attempts] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*attempts > 200) {
                poll->deleteLater();
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                QFAIL("the dialog did not open");
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
        // An answer that did not close it must not hang the test.
        QTimer::singleShot(2000, dialog, [dialog] {
            if (dialog->isVisible()) {
                dialog->reject();
                QFAIL("the dialog stayed open");
            }
        });
    });
    poll->start();
}
