#pragma once

#include "books/BookReader.h"
#include "books/ImportProgress.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Opens a document on a thread of its own, so that the window stays usable meanwhile; one at
// a time. finished() comes on the thread the job belongs to, also after a cancel, which is
// final: a cancelled import reports Cancelled even when its reading had ended.
class BookImportJob : public QObject
{
    Q_OBJECT
public:
    explicit BookImportJob(QObject *parent = nullptr);
    // Cancels a running import and waits for its thread.
    ~BookImportJob() override;

    // A running import is cancelled first.
    void start(const QString &path);
    void cancel();
    bool running() const { return m_thread != nullptr; }
    QString path() const { return m_path; }
    // 0 to 1000.
    int permille() const { return m_state ? m_state->progress.permille() : 0; }

Q_SIGNALS:
    void finished(const QString &path, const ImportResult &result);

private:
    struct State {
        ImportProgress progress;
        ImportResult result;
    };
    void stop();

    QThread *m_thread = nullptr;
    std::shared_ptr<State> m_state;
    QString m_path;
};
